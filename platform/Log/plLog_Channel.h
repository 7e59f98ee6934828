#pragma once
// The program's one log channel: every report the engine, framework, game,
// scene graph and UI runtime make goes through here, with a level and the
// name of the system that makes it.
//
// What a backend provides:
//
//   call          host backend            sim backend
//   a line        written to stderr       written to stderr, and kept for the
//                                         test to read (plLog_Sim.h)
//
// A report is written as one line per line of its text, exactly as given:
// tests, tools and players read these lines, so the level and the system
// name are not written into them; they choose which lines are written
// (setLogLevel) and travel with each line to the backend.
//
// QV_ASSERT(condition) states an invariant the code relies on. In a build
// with assertions (any build without NDEBUG, and every sanitizer build) a
// false condition logs "<file>:<line>: assertion failed: <condition>" and
// stops the program; in the optimised build the condition is not evaluated.
#include <cstdarg>
#include <cstddef>

namespace pl
{

enum class LogLevel
{
    Debug,
    Info,
    Warning,
    Error,
    Fatal,
};

// "debug", "info", "warning", "error", "fatal"; "?" for a value outside the
// enumeration.
const char* logLevelName(LogLevel level);

// Reports the formatted text at the level, from the system named.
void logLine(LogLevel level, const char* system, const char* format, ...) __attribute__((format(printf, 3, 4)));
void logLineV(LogLevel level, const char* system, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Lines below the level are not written. Info at start-up: debug lines are
// dropped.
void setLogLevel(LogLevel lowest);
LogLevel getLogLevel();

// Logs where an assertion failed and what it stated, then stops the program.
[[noreturn]] void assertionFailed(const char* file, int line, const char* condition);

} // namespace pl

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define QV_ASSERTIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ASSERTIONS 1
#endif
#endif

#ifdef QV_ASSERTIONS
#define QV_ASSERT(condition)                                                                                 \
    ((condition) ? static_cast<void>(0) : ::pl::assertionFailed(__FILE__, __LINE__, #condition))
#else
// Compiled for its names (no unused-variable warnings in one build only),
// never evaluated.
#define QV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
