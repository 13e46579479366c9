// Over the layer: command-line paths are UTF-8, the file functions take
// Windows-1252 and turn it back into UTF-8 for the system.
#include "host.h"

#include "codepage.h"

bool AnsiPath(const char *arg, std::string *ansi)
{
    *ansi = layer::Utf8ToAnsi(arg);
    return layer::AnsiToUtf8(*ansi) == arg;
}

void UseBinaryStdio() {}
