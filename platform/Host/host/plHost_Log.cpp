// The host backend of the log channel: each line goes to standard error.
#include "platform/Log/plLog_Backend.h"

namespace pl
{

void logBackendWrite(LogLevel, const char*, const char* text, std::size_t length) { logWriteToStderr(text, length); }

} // namespace pl
