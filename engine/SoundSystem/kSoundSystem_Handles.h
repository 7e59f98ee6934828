#pragma once
// The handles the sound system gives out: a playing sound, a stream, and the
// owner of positional sounds. -1 is the invalid value of each.
#include <cstdint>

using kSoundHandle = std::int32_t;
using kStreamHandle = std::int32_t;
using kOwnerHandle = std::int32_t;

constexpr std::int32_t kInvalidSoundHandle = -1;
