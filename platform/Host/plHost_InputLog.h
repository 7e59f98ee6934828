#pragma once
// The input log: what the keyboard and the game pads held at every frame of
// a run, written by --record-input and played back by --replay-input.
// Frame i is what the controllers held from retrace i on (frame 0: from the
// start of the run to the first retrace); the host reads the devices once a
// frame, right after the window's events, so every read of the game within
// a frame sees that frame's state.
//
// The file, little-endian:
//
//   offset  size  field
//   0       4     "QVIL"
//   4       2     version, 1
//   6       2     size of a run record, 44
//   8       4     frames the log covers (1 to 2^22, over 19 hours)
//   12      4     the frame at which the host pressed POWER to end the run
//                 (0: the game ended the run by itself), at most the count
//   16      4     number of runs
//   20            the runs, each a frame state repeated for some frames:
//     0     4       frames the state lasts (at least 1)
//     4     4       keyboard keys held (HOST_KEY_ bits)
//     8     1       controllers attached (bit p: port p)
//     9     3       zero
//     12    8 x 4   for ports 0 to 3: game pad buttons held (HOST_PAD_ bits,
//                   4 bytes), the left stick's x and y (2 bytes each,
//                   -32767 to 32767 for -1 to 1, up and right positive)
//
// The runs' frames add up to the header's count; nothing follows the last
// run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Input/plInput_HostMap.h"

namespace pl
{

struct HostInputFrame
{
    std::uint32_t keys = 0;
    std::uint8_t attached = 0;
    std::uint32_t buttons[PAD_PORT_COUNT] = {};
    std::int16_t stickX[PAD_PORT_COUNT] = {};
    std::int16_t stickY[PAD_PORT_COUNT] = {};

    bool operator==(const HostInputFrame& other) const;
    bool isAttached(int port) const;
    // The game pad at port as the host's mapping takes it.
    HostPad pad(int port) const;
    // Stores a game pad's state, the stick's axes rounded to the log's steps.
    void setPad(int port, const HostPad& pad);
};

class HostInputLog
{
public:
    static constexpr std::uint16_t VERSION = 1;
    static constexpr std::size_t HEADER_SIZE = 20;
    static constexpr std::size_t RUN_SIZE = 44;

    // Adds the next frame.
    void append(const HostInputFrame& frame);
    // Frame i; a frame past the end is the last one (all zero when empty).
    const HostInputFrame& frame(std::uint64_t i) const;
    std::uint64_t frameCount() const { return m_frames; }
    std::size_t runCount() const { return m_runs.size(); }

    std::uint32_t powerFrame() const { return m_powerFrame; }
    void setPowerFrame(std::uint32_t frame) { m_powerFrame = frame; }

    std::vector<std::uint8_t> encode() const;
    // Replaces the log with the bytes' content; false, the log emptied, with
    // a message naming `name` and the offset of the fault in error.
    bool decode(const std::uint8_t* data, std::size_t size, const std::string& name, std::string& error);

    // The file through the host's file access; false with a message naming
    // the file.
    bool readFile(const std::string& path, std::string& error);
    bool writeFile(const std::string& path, std::string& error) const;

private:
    struct Run
    {
        std::uint64_t first; // the run's first frame
        std::uint32_t length;
        HostInputFrame frame;
    };
    std::vector<Run> m_runs;
    std::uint64_t m_frames = 0;
    std::uint32_t m_powerFrame = 0;
};

} // namespace pl
