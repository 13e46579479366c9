// LAYER_ASSERT: the layer's report of a programmer's misuse (no backend, a
// template the script does not declare, a message for another kind of
// control). In a debug build it prints where and what to standard error and
// aborts; under NDEBUG it is compiled out, and the call goes on to fail as
// Windows fails it. Never for anything a user or a file can cause.
#pragma once

#ifdef NDEBUG

#define LAYER_ASSERT(condition, ...) ((void)sizeof(!(condition)))

#else

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace layer {

[[noreturn]] [[gnu::format(printf, 3, 4)]] inline void MisuseFailed(const char *file, int line, const char *format, ...)
{
    fprintf(stderr, "%s:%d: layer misuse: ", file, line);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    fflush(stderr);
    abort();
}

} // namespace layer

// The message is a printf format and its arguments.
#define LAYER_ASSERT(condition, ...) ((condition) ? (void)0 : layer::MisuseFailed(__FILE__, __LINE__, __VA_ARGS__))

#endif
