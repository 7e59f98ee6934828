/*
 * Keeps a run's input as a run-length coded list of frame states and converts it to and from a
 * little-endian byte format. Frames enter through append, which lengthens the last run while the
 * state repeats, and frame looks them up again by number. encode and writeFile turn the runs into
 * bytes; readFile loads a file and hands it to decode, which checks each field before accepting
 * it. The runs start at frame 0 without gaps and their lengths add up to m_frames, which both the
 * lookup and the format depend on.
 */
#include "platform/Host/plHost_InputLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/Host/plHost_Files.h"

namespace pl
{

namespace
{
// Four characters without a terminating NUL, so it is copied and compared with an explicit length
// of 4 and must not be used as a C string.
const char MAGIC[4] = {'Q', 'V', 'I', 'L'};
// Every key and button the mapping knows; other bits are a damaged file.
constexpr std::uint32_t KNOWN_KEYS = (HOST_KEY_SHIFT << 1) - 1u;
// Doubling a single bit and subtracting one sets that bit and all below it: 0x10 would give 0x1F.
// A button bit above HOST_PAD_RIGHT_TRIGGER would be dropped by setPad and refused by decode until
// this mask grows.
constexpr std::uint32_t KNOWN_BUTTONS = (HOST_PAD_RIGHT_TRIGGER << 1) - 1u;
constexpr std::uint8_t KNOWN_PORTS = (1u << PAD_PORT_COUNT) - 1u;
constexpr int STICK_STEPS = 32767;
// A log longer than this (over 19 hours at 60 frames a second) is taken as
// damaged rather than trusted.
constexpr std::uint32_t MOST_FRAMES = 1u << 22;

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void putLittle16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLittle32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    putLittle16(out, static_cast<std::uint16_t>(v));
    putLittle16(out, static_cast<std::uint16_t>(v >> 16));
}

std::uint16_t getLittle16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The upper half is widened before the shift; as a promoted signed int, a value of 0x8000 or more
// would overflow when shifted by 16.
std::uint32_t getLittle32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(getLittle16(p)) |
           (static_cast<std::uint32_t>(getLittle16(p + 2)) << 16);
}

// Maps -1..1 to -32767..32767, halves rounding away from zero: 0.5 gives 16383.5, stored as 16384.
// The scale is symmetric, so -32768 is never produced and decode can refuse it.
std::int16_t stickStep(float v)
{
    // NaN passes through clamp unchanged and lround has no defined result for it, so it is stored
    // as a centred stick.
    if (!(v == v)) // NaN
        return 0;
    const float clamped = std::clamp(v, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lround(clamped * STICK_STEPS));
}

// Returns false in every case, so that a check can set its message and leave decode in one
// statement. offset is the byte position in the file.
bool fail(std::string& error, const std::string& name, std::size_t offset, const std::string& what)
{
    error = name + ": offset " + std::to_string(offset) + ": " + what;
    return false;
}
} // namespace

// append merges frames that compare equal here, so a field added to the frame must be compared
// too, or its changes would vanish from the log.
bool HostInputFrame::operator==(const HostInputFrame& other) const
{
    return keys == other.keys && attached == other.attached &&
           std::equal(buttons, buttons + PAD_PORT_COUNT, other.buttons) &&
           std::equal(stickX, stickX + PAD_PORT_COUNT, other.stickX) &&
           std::equal(stickY, stickY + PAD_PORT_COUNT, other.stickY);
}

bool HostInputFrame::isAttached(int port) const
{
    // The range is tested before the shift, since shifting by a negative port would be undefined.
    return port >= 0 && port < PAD_PORT_COUNT && (attached & (1u << port)) != 0;
}

// Does not look at the attached bits: a port without a controller gives whatever was stored for
// it. A port out of range gives a default HostPad.
HostPad HostInputFrame::pad(int port) const
{
    HostPad p;
    if (port < 0 || port >= PAD_PORT_COUNT)
        return p;
    p.buttons = buttons[port];
    p.stickX = static_cast<float>(stickX[port]) / STICK_STEPS;
    p.stickY = static_cast<float>(stickY[port]) / STICK_STEPS;
    return p;
}

// Leaves the attached bits alone; the caller sets them separately. Rounding here rather than in
// encode means that the state held in memory is the one a reader of the file gets back.
void HostInputFrame::setPad(int port, const HostPad& pad)
{
    if (port < 0 || port >= PAD_PORT_COUNT)
        return;
    // Unknown bits are masked off because decode refuses a whole file that contains one.
    buttons[port] = pad.buttons & KNOWN_BUTTONS;
    stickX[port] = stickStep(pad.stickX);
    stickY[port] = stickStep(pad.stickY);
}

void HostInputLog::append(const HostInputFrame& frame)
{
    // The length is a 32-bit field in the file, so a full run is closed and an equal one started.
    // For the frames A A B the runs become A from 0 for 2 and B from 2 for 1.
    if (!m_runs.empty() && m_runs.back().frame == frame && m_runs.back().length < UINT32_MAX)
        ++m_runs.back().length;
    else
        m_runs.push_back(Run{m_frames, 1, frame});
    ++m_frames;
}

// The reference points into the run list, so a later append or decode may invalidate it; copy the
// frame to keep it.
const HostInputFrame& HostInputLog::frame(std::uint64_t i) const
{
    static const HostInputFrame none;
    if (m_runs.empty())
        return none;
    if (i >= m_frames)
        return m_runs.back().frame;
    // The last run starting at or before i.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), i,
                                        [](std::uint64_t f, const Run& run) { return f < run.first; });
    // The first run starts at 0, so upper_bound never answers begin() and there is a run to step
    // back to. With runs starting at 0, 2 and 5, frame 4 finds the run at 5 and steps back to the
    // one at 2.
    return std::prev(after)->frame;
}

std::vector<std::uint8_t> HostInputLog::encode() const
{
    std::vector<std::uint8_t> out;
    out.reserve(HEADER_SIZE + m_runs.size() * RUN_SIZE);
    out.insert(out.end(), MAGIC, MAGIC + 4);
    putLittle16(out, VERSION);
    putLittle16(out, static_cast<std::uint16_t>(RUN_SIZE));
    putLittle32(out, static_cast<std::uint32_t>(m_frames));
    putLittle32(out, m_powerFrame);
    putLittle32(out, static_cast<std::uint32_t>(m_runs.size()));
    for (const Run& run : m_runs)
    {
        // A run's first frame is not written; decode rebuilds it by adding up the lengths.
        putLittle32(out, run.length);
        putLittle32(out, run.frame.keys);
        out.push_back(run.frame.attached);
        // Pads the attached byte so that the ports start at byte 12; with four ports of 8 bytes
        // that makes the 44 of RUN_SIZE.
        out.insert(out.end(), 3, 0);
        for (int p = 0; p < PAD_PORT_COUNT; ++p)
        {
            putLittle32(out, run.frame.buttons[p]);
            putLittle16(out, static_cast<std::uint16_t>(run.frame.stickX[p]));
            putLittle16(out, static_cast<std::uint16_t>(run.frame.stickY[p]));
        }
    }
    return out;
}

bool HostInputLog::decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                          std::string& error)
{
    *this = HostInputLog();
    // Comes before any access to data, which may be null for an empty file.
    if (size < HEADER_SIZE)
        return fail(error, name, size,
                    "the file ends inside its " + std::to_string(HEADER_SIZE) + "-byte header");
    if (std::memcmp(data, MAGIC, 4) != 0)
        return fail(error, name, 0, "not an input log (it does not start with \"QVIL\")");
    if (const std::uint16_t version = getLittle16(data + 4); version != VERSION)
        return fail(error, name, 4,
                    "version " + std::to_string(version) + " is not known (this program reads 1)");
    if (const std::uint16_t runSize = getLittle16(data + 6); runSize != RUN_SIZE)
        return fail(error, name, 6, "a run record of " + std::to_string(runSize) + " bytes (expected 44)");
    const std::uint32_t frames = getLittle32(data + 8);
    if (frames == 0 || frames > MOST_FRAMES)
        return fail(error, name, 8,
                    "a log of " + std::to_string(frames) + " frames (1 to " + std::to_string(MOST_FRAMES) +
                        " are possible)");
    const std::uint32_t powerFrame = getLittle32(data + 12);
    if (powerFrame > frames)
        return fail(error, name, 12,
                    "POWER pressed at frame " + std::to_string(powerFrame) + ", after the log's " +
                        std::to_string(frames) + " frames");
    const std::uint32_t runs = getLittle32(data + 16);
    // Each run lasts at least one frame, so more runs than frames cannot be right. This also
    // bounds the loop below by MOST_FRAMES.
    if (runs == 0 || runs > frames)
        return fail(error, name, 16,
                    std::to_string(runs) + " runs cannot cover " + std::to_string(frames) + " frames");
    const std::size_t expected = HEADER_SIZE + static_cast<std::size_t>(runs) * RUN_SIZE;
    std::size_t offset = HEADER_SIZE;
    // The runs are gathered in a local log and moved over only after the last check, so a failure
    // at any point leaves this log empty.
    HostInputLog log;
    log.m_powerFrame = powerFrame;
    for (std::uint32_t r = 0; r < runs; ++r, offset += RUN_SIZE)
    {
        const std::string which = "run " + std::to_string(r);
        // offset never exceeds size here: the header check and this test in each earlier round
        // ensure it, so the subtraction cannot wrap.
        if (size - offset < RUN_SIZE)
            return fail(error, name, offset,
                        "the file ends inside " + which + " (" + std::to_string(size - offset) +
                            " of 44 bytes)");
        const std::uint8_t* p = data + offset;
        const std::uint32_t length = getLittle32(p);
        if (length == 0)
            return fail(error, name, offset, which + " lasts no frame");
        // log.m_frames stays at or below frames because of this very test, which keeps the
        // subtraction from wrapping in the next round.
        if (length > frames - log.m_frames)
            return fail(error, name, offset,
                        which + " runs past the log's " + std::to_string(frames) + " frames");
        Run run{log.m_frames, length, HostInputFrame()};
        run.frame.keys = getLittle32(p + 4);
        if ((run.frame.keys & ~KNOWN_KEYS) != 0)
            return fail(error, name, offset + 4, which + " holds keys no keyboard binding has");
        run.frame.attached = p[8];
        if ((run.frame.attached & ~KNOWN_PORTS) != 0)
            return fail(error, name, offset + 8, which + " attaches a controller past port 3");
        if (p[9] != 0 || p[10] != 0 || p[11] != 0)
            return fail(error, name, offset + 9, which + ": the reserved bytes are not zero");
        for (int port = 0; port < PAD_PORT_COUNT; ++port)
        {
            const std::size_t at = 12 + static_cast<std::size_t>(port) * 8;
            run.frame.buttons[port] = getLittle32(p + at);
            if ((run.frame.buttons[port] & ~KNOWN_BUTTONS) != 0)
                return fail(error, name, offset + at, which + " holds buttons no game pad binding has");
            run.frame.stickX[port] = static_cast<std::int16_t>(getLittle16(p + at + 4));
            run.frame.stickY[port] = static_cast<std::int16_t>(getLittle16(p + at + 6));
            // -32768 would become slightly less than -1 in pad. Both axes are reported at the
            // offset of x.
            if (run.frame.stickX[port] < -STICK_STEPS || run.frame.stickY[port] < -STICK_STEPS)
                return fail(error, name, offset + at + 4, which + ": a stick axis below -32767");
        }
        log.m_runs.push_back(run);
        log.m_frames += length;
    }
    // Too many frames were refused run by run, so only a shortfall gets here, such as runs of 4
    // and 5 under a header of 10.
    if (log.m_frames != frames)
        return fail(error, name, offset,
                    "the runs cover " + std::to_string(log.m_frames) + " frames, the header " +
                        std::to_string(frames));
    // The loop has already proved that size is at least expected, so a difference can only be
    // surplus bytes: two runs end at 20 + 88 = 108.
    if (size != expected)
        return fail(error, name, expected, std::to_string(size - expected) + " bytes follow the last run");
    *this = std::move(log);
    return true;
}

bool HostInputLog::readFile(const std::string& path, std::string& error)
{
    *this = HostInputLog();
    std::uint64_t length = 0;
    if (!hostFileLength(path, length))
    {
        error = path + ": no such file";
        return false;
    }
    // The largest well-formed log has a run for each of its frames.
    if (length > HEADER_SIZE + static_cast<std::uint64_t>(MOST_FRAMES) * RUN_SIZE)
        return fail(error, path, 0, "too large for an input log");
    // Allocated only after the length limit, so an oversized file is refused without reserving
    // memory for it.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!hostFileRead(path, bytes.data(), length))
    {
        error = path + ": cannot be read";
        return false;
    }
    return decode(bytes.data(), bytes.size(), path, error);
}

bool HostInputLog::writeFile(const std::string& path, std::string& error) const
{
    const std::vector<std::uint8_t> bytes = encode();
    if (!hostFileWrite(path, bytes.data(), bytes.size()))
    {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace pl
