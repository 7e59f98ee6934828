#include "platform/Log/plLog_Channel.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Log/plLog_Backend.h"
#include "platform/Log/plLog_WalkGuard.h"

namespace pl
{

namespace
{

std::atomic<LogLevel> g_lowestLogged{LogLevel::Info};

std::mutex& logLock()
{
    static std::mutex lock;
    return lock;
}

// Hands each line of the text to the backend: a line ends at '\n', and a
// final '\n' ends the last line rather than opening an empty one, so a text
// written with or without its line end makes the same lines.
void writeLines(LogLevel level, const char* system, const char* text, std::size_t length)
{
    const std::lock_guard<std::mutex> hold(logLock());
    std::size_t start = 0;
    while (start < length)
    {
        const void* found = std::memchr(text + start, '\n', length - start);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : length;
        logBackendWrite(level, system, text + start, end - start);
        start = end + 1;
    }
}

} // namespace

const char* logLevelName(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Fatal:
        return "fatal";
    }
    return "?";
}

void setLogLevel(LogLevel lowest) { g_lowestLogged.store(lowest, std::memory_order_relaxed); }

LogLevel getLogLevel() { return g_lowestLogged.load(std::memory_order_relaxed); }

void logLine(LogLevel level, const char* system, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logLineV(level, system, format, args);
    va_end(args);
}

void logLineV(LogLevel level, const char* system, const char* format, va_list args)
{
    if (static_cast<int>(level) < static_cast<int>(getLogLevel()))
        return;
    // Reports are made on the way out of memory too: the usual one is
    // formatted on the stack, and a longer one in a block of the C
    // allocator, or cut to the stack's length when there is none.
    char local[1024];
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(local, sizeof local, format, args);
    if (needed < 0)
    {
        va_end(again);
        writeLines(level, system, format, std::strlen(format));
        return;
    }
    std::size_t length = static_cast<std::size_t>(needed);
    char* text = local;
    char* block = nullptr;
    if (length >= sizeof local)
    {
        block = static_cast<char*>(std::malloc(length + 1));
        if (block)
        {
            std::vsnprintf(block, length + 1, format, again);
            text = block;
        }
        else
        {
            length = sizeof local - 1;
        }
    }
    va_end(again);
    writeLines(level, system, text, length);
    std::free(block);
}

void logWriteToStderr(const char* text, std::size_t length)
{
    std::fwrite(text, 1, length, stderr);
    std::fputc('\n', stderr);
}

void assertionFailed(const char* file, int line, const char* condition)
{
    logLine(LogLevel::Fatal, "assert", "%s:%d: assertion failed: %s", file, line, condition);
    std::abort();
}

void walkedAfterChange(const char* containerType, const void* address)
{
    // The name comes as the compiler prints the naming function,
    // "... [CONTAINER = ktArray<int>]": only the type is reported.
    const char* name = containerType;
    std::size_t length = std::strlen(name);
    if (const char* type = std::strstr(containerType, "CONTAINER = "))
    {
        name = type + std::strlen("CONTAINER = ");
        const char* close = std::strrchr(name, ']');
        length = close ? static_cast<std::size_t>(close - name) : std::strlen(name);
    }
    logLine(LogLevel::Fatal, "walk", "%.*s at %p changed during a walk over it", static_cast<int>(length), name,
            address);
    std::abort();
}

} // namespace pl
