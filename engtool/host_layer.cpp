// Over the layer, whose file functions here take names as the system's bytes:
// any name the system can hold reaches them as it came.
#include "host.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system_names.h"

InputAt LocateInput(const char *arg, std::string *path, FILE **stream)
{
    if (strcmp(arg, "-") == 0) {
        *stream = stdin;
        return InputAt::Stream;
    }
    struct stat st;
    if (stat(arg, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? InputAt::Missing : InputAt::NotRegular;
    if (S_ISREG(st.st_mode)) {
        *path = arg;
        return InputAt::Path;
    }
    if (S_ISDIR(st.st_mode))
        return InputAt::NotRegular;
    // A pipe or a device (/dev/stdin from a pipe), read whole as a stream.
    int fd = open(arg, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? InputAt::Missing : InputAt::NotRegular;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || !(*stream = fdopen(fd, "rb"))) {
        close(fd);
        return InputAt::NotRegular;
    }
    return InputAt::Stream;
}

bool LocateOutput(const char *arg, std::string *path, std::string *)
{
    *path = arg;
    return true;
}

FILE *OpenText(const char *arg)
{
    return fopen(arg, "rb");
}

void SetUpHost()
{
    layer::UseSystemBytesForNames();
}
