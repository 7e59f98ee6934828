#include "platform/Log/plLog_Sim.h"

#include <deque>
#include <mutex>

#include "platform/Log/plLog_Backend.h"

namespace pl
{

namespace
{

struct KeptLog
{
    std::mutex lock;
    std::deque<LogRecord> records;
};

KeptLog& keptLog()
{
    static KeptLog kept;
    return kept;
}

} // namespace

void logBackendWrite(LogLevel level, const char* system, const char* text, std::size_t length)
{
    logWriteToStderr(text, length);
    KeptLog& kept = keptLog();
    const std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.records.size() == LOG_RECORDS_KEPT)
        kept.records.pop_front();
    kept.records.push_back(LogRecord{level, system ? system : "", std::string(text, length)});
}

std::vector<LogRecord> getLogRecords()
{
    KeptLog& kept = keptLog();
    const std::lock_guard<std::mutex> hold(kept.lock);
    return std::vector<LogRecord>(kept.records.begin(), kept.records.end());
}

void clearLogRecords()
{
    KeptLog& kept = keptLog();
    const std::lock_guard<std::mutex> hold(kept.lock);
    kept.records.clear();
}

} // namespace pl
