#pragma once
// Ogg Vorbis encoding through libvorbisenc, for tests and the demo music:
// interleaved 16-bit samples in, a whole Ogg Vorbis file out.
#include <cstdint>
#include <string>
#include <vector>

namespace oggencode
{

// quality: libvorbisenc's variable-bit-rate quality, -0.1 to 1.0.
// extraComment: a comment of that many bytes added to the headers (0: none),
// to make headers that span several read blocks. False with the reason.
bool encode(const std::vector<std::int16_t>& interleaved, std::uint32_t channels, std::uint32_t rate,
            float quality, std::vector<std::uint8_t>& out, std::string& error, std::size_t extraComment = 0);

// A sine of the given frequency and amplitude (0..1), the same in every
// channel, interleaved.
std::vector<std::int16_t> sine(double hertz, double amplitude, std::uint32_t channels, std::uint32_t rate,
                               std::uint32_t frames);

} // namespace oggencode
