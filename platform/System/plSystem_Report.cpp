/*
 * Formats printf-style messages onto standard error; osPanic adds the place and a newline and then
 * aborts, while osReport leaves the line's end to its caller.
 */
#include "platform/System/plSystem_Report.h"

#include <cstdio>
#include <cstdlib>

namespace pl
{

void osReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void osPanic(const char* file, int line, const char* format, ...)
{
    std::fprintf(stderr, "quorvel: panic in %s:%d: ", file, line);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::abort();
}

} // namespace pl
