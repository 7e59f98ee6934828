#pragma once
// The console's debug report and halt: a report is a line on standard error;
// a panic prints where and why on standard error and stops the program, as
// the console stops.
#include <cstdarg>

namespace pl
{

void osReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void osPanic(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace pl
