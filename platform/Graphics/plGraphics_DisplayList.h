#pragma once
// The display-list decoder behind gxCallDisplayList, for the callers that
// want its verdict: a list's bytes are read as the processor reads them and
// replayed as the calls that made them (plGraphics_State.h), against the
// current vertex descriptor and formats.
#include <cstdint>
#include <string>

namespace pl
{

// Replays size bytes of data. Answers false at the first fault (an unknown
// command, a register command or primitive cut short, a call of another
// list, a vertex format that cannot be laid out), with what and at which
// byte in *error when error is not null; what came before the fault has
// been replayed.
bool gxReplayDisplayList(const std::uint8_t* data, std::uint32_t size, std::string* error);

} // namespace pl
