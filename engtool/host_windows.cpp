// On Windows the C run-time hands main() its arguments in the ANSI code page
// already, and its text mode would turn "\n" into "\r\n".
#include "host.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

bool AnsiPath(const char *arg, std::string *ansi)
{
    *ansi = arg;
    return true;
}

void UseBinaryStdio()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}
