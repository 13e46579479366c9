// On Windows the C run-time hands main() its arguments in the ANSI code page
// already, and its text mode would turn "\n" into "\r\n".
#include "host.h"

#include <cstring>
#include <fcntl.h>
#include <io.h>

InputAt LocateInput(const char *arg, std::string *path, FILE **stream)
{
    if (strcmp(arg, "-") == 0) {
        *stream = stdin;
        return InputAt::Stream;
    }
    *path = arg;
    return InputAt::Path;
}

bool LocateOutput(const char *arg, std::string *path, bool *created, std::string *)
{
    *path = arg;
    *created = false;
    return true;
}

void DropCreatedOutput(const char *) {}

FILE *OpenText(const char *arg)
{
    return fopen(arg, "rb");
}

void UseBinaryStdio()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}
