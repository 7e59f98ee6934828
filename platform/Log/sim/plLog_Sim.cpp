#include "platform/Log/plLog_Sim.h"

#include <cstddef>
#include <cstdint>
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

// A libFuzzer target defines this entry point; no other program does.
extern "C" __attribute__((weak)) int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{

// A fuzz target reads no kept lines, and lines kept from one input to the
// next are memory the input allocated and did not free: the driver would
// take each input for a leak and scan the whole heap after every one.
bool keepsRecords()
{
    static const bool keeps = &LLVMFuzzerTestOneInput == nullptr;
    return keeps;
}

} // namespace

void logBackendWrite(LogLevel level, const char* system, const char* text, std::size_t length)
{
    logWriteToStderr(text, length);
    if (!keepsRecords())
        return;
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
