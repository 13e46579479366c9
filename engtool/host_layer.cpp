// Over the layer: its file functions take names in Windows-1252 and hand the
// system their UTF-8 form. A name the code page cannot hold (any bytes are a
// name here) is reached through a descriptor opened by the name itself, as
// /proc/self/fd/N, a name the file functions can take.
#include "host.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codepage.h"

namespace {

bool HasAnsiName(const char *arg)
{
    return layer::AnsiToUtf8(layer::Utf8ToAnsi(arg)) == arg;
}

std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

InputAt LocateInput(const char *arg, std::string *path, FILE **stream)
{
    if (strcmp(arg, "-") == 0) {
        *stream = stdin;
        return InputAt::Stream;
    }
    struct stat st;
    if (stat(arg, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? InputAt::Missing : InputAt::NotRegular;
    if (S_ISREG(st.st_mode) && HasAnsiName(arg)) {
        *path = layer::Utf8ToAnsi(arg);
        return InputAt::Path;
    }
    if (S_ISDIR(st.st_mode))
        return InputAt::NotRegular;
    // The descriptor stays open for the rest of the run.
    int fd = open(arg, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? InputAt::Missing : InputAt::NotRegular;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        *path = DescriptorPath(fd);
        return InputAt::Path;
    }
    if (S_ISDIR(st.st_mode)) {
        close(fd);
        return InputAt::NotRegular;
    }
    *stream = fdopen(fd, "rb");
    return *stream != nullptr ? InputAt::Stream : InputAt::NotRegular;
}

bool LocateOutput(const char *arg, std::string *path, bool *created, std::string *why)
{
    *created = false;
    if (HasAnsiName(arg)) {
        *path = layer::Utf8ToAnsi(arg);
        return true;
    }
    // Not opened for writing here: the save opens it itself, through the
    // descriptor's name, and refuses what is no regular file.
    int fd = open(arg, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        fd = open(arg, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        *created = fd >= 0;
    }
    if (fd < 0) {
        *why = std::string("cannot be opened: ") + strerror(errno);
        return false;
    }
    *path = DescriptorPath(fd);
    return true;
}

void DropCreatedOutput(const char *arg)
{
    unlink(arg);
}

FILE *OpenText(const char *arg)
{
    return fopen(arg, "rb");
}

void UseBinaryStdio() {}
