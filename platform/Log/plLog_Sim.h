#pragma once
// Test control of the log channel: the sim backend keeps the lines it writes,
// with their level and system, for the test to read (a libFuzzer target
// keeps none: it reads none, and the kept lines would read as leaks).
#include <string>
#include <vector>

#include "platform/Log/plLog_Channel.h"

namespace pl
{

struct LogRecord
{
    LogLevel level;
    std::string system;
    std::string text;
};

// The lines written since the last clear, oldest first: the latest
// LOG_RECORDS_KEPT of them.
std::vector<LogRecord> getLogRecords();
void clearLogRecords();
constexpr std::size_t LOG_RECORDS_KEPT = 4096;

} // namespace pl
