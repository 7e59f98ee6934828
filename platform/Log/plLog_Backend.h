#pragma once
// The log channel's backend: where one line of a report goes. Included by the
// backends only.
#include <cstddef>

#include "platform/Log/plLog_Channel.h"

namespace pl
{

// One line of a report, without its line end (length bytes at text, not
// terminated). Called with the channel's lock held: lines of two reports are
// never mixed.
void logBackendWrite(LogLevel level, const char* system, const char* text, std::size_t length);

// Writes the line and its line end to standard error.
void logWriteToStderr(const char* text, std::size_t length);

} // namespace pl
