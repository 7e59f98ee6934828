/*
 * Turns a line-based text description, or structs filled by a caller, into the bytes of a sound
 * bank or a wave bank. buildFromText reads the text into a SoundBank or a WaveBank and then hands
 * it to writeSoundBank or writeWaveBank. Both writers append to an Out buffer: they reserve zeroed
 * records first, append the data those records point to, and patch the offsets in afterwards. Wave
 * samples may be stored as PCM or go through encodeAdpcm, which fits eight predictor pairs to the
 * sound and then searches for the best pair, scale and codes frame by frame.
 */
#include "tools/bank/bankbuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace bankbuild
{
namespace
{
// A growing byte buffer whose indexes are offsets from its start. The le and u8 calls append at
// the end, while the put calls overwrite bytes that must already exist. Places are handed round as
// offsets, because an append may move the vector's storage and would leave pointers dangling.
struct Out
{
    std::vector<std::uint8_t> bytes;

    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
    void pad(std::uint32_t alignment)
    {
        // Alignment is counted from the start of this buffer, so a size of 104 padded to 32
        // becomes 128, and a size of 128 stays.
        while (bytes.size() % alignment)
            bytes.push_back(0);
    }
    // Appends n zero bytes and returns where they begin, so that a record can be filled later,
    // once the offsets it holds are known.
    std::uint32_t reserve(std::uint32_t n)
    {
        const std::uint32_t at = size();
        bytes.resize(bytes.size() + n, 0);
        return at;
    }
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void le16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void le32(std::uint32_t v)
    {
        le16(static_cast<std::uint16_t>(v));
        le16(static_cast<std::uint16_t>(v >> 16));
    }
    void leFloat(float f)
    {
        std::uint32_t v;
        // Copies the bit pattern; a cast would convert the number instead, making 2.5 into 2.
        std::memcpy(&v, &f, 4);
        le32(v);
    }
    void putLe16(std::uint32_t at, std::uint16_t v)
    {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void putLe32(std::uint32_t at, std::uint32_t v)
    {
        putLe16(at, static_cast<std::uint16_t>(v));
        putLe16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    void putBe16(std::uint32_t at, std::uint16_t v)
    {
        bytes[at] = static_cast<std::uint8_t>(v >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(v);
    }
    void putBe32(std::uint32_t at, std::uint32_t v)
    {
        putBe16(at, static_cast<std::uint16_t>(v >> 16));
        putBe16(at + 2, static_cast<std::uint16_t>(v));
    }
    // A name in a fixed field of n bytes (cut to n - 1 characters).
    void name(std::uint32_t at, const std::string& text, std::uint32_t n)
    {
        // No terminator is written: the field must have been reserved as zeroes, and its last byte
        // is left untouched.
        for (std::uint32_t i = 0; i + 1 < n && i < text.size(); ++i)
            bytes[at + i] = static_cast<std::uint8_t>(text[i]);
    }
    // Appends the text with a closing zero and returns its offset. The end is left unaligned, so
    // whatever needs alignment has to pad first.
    std::uint32_t string(const std::string& text)
    {
        const std::uint32_t at = size();
        bytes.insert(bytes.end(), text.begin(), text.end());
        u8(0);
        return at;
    }
};

// The coefficient pairs (signed 5.11) a sound's frames choose among start
// from these: no prediction, holding the last sample, and second-order
// predictors of increasing smoothness. The encoder then fits the eight to
// the sound itself (see designCoefficients).
constexpr std::int16_t START_COEFFICIENTS[8][2] = {{0, 0},        {2048, 0},    {4096, -2048}, {3584, -1536},
                                                   {3072, -1024}, {2560, -640}, {1024, 0},     {3840, -1920}};
using Coefficients = std::int16_t[8][2];
// A frame is one header byte and seven bytes of 4-bit codes, two to a byte, which gives 14 samples
// in 8 bytes.
constexpr std::uint32_t FRAME_SAMPLES = 14;
constexpr std::uint32_t FRAME_BYTES = 8;

// Saturates rather than wraps: 40000 becomes 32767, where a plain cast would turn it negative.
std::int16_t clamp16(std::int64_t v)
{
    return static_cast<std::int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// The decoder's step, exactly as the voices compute it.
std::int16_t decode(int code, int scale, const std::int16_t* pair, std::int16_t h1, std::int16_t h2)
{
    // Multiplies by a power of two instead of shifting code, which may be negative; left shifts of
    // negative values are undefined before C++20.
    const std::int64_t scaled = static_cast<std::int64_t>(code) * (1 << scale);
    // The pair holds 11 fraction bits, so the code is raised by 2048 to match. 1024 is half a
    // unit, and the shift then rounds down: code -5 at scale 0 with the pair (0, 0) gives -9216 >>
    // 11, which is -5.
    return clamp16((scaled * 2048 + 1024 + pair[0] * h1 + pair[1] * h2) >> 11);
}

// What one frame contributes to the prediction error of a pair (c1, c2):
// e0 - 2 (c1 p1 + c2 p2) + c1^2 r11 + 2 c1 c2 r12 + c2^2 r22, over the
// frame's samples with the two before each.
struct FrameStats
{
    // Sums over samples x with x1 and x2 the one and two samples before: e0 of x*x, p1 of x*x1, p2
    // of x*x2, r11 of x1*x1, r12 of x1*x2 and r22 of x2*x2.
    double e0 = 0, p1 = 0, p2 = 0, r11 = 0, r12 = 0, r22 = 0;

    // The squared error is linear in these sums, so adding frames together gives stats whose
    // error() is the total error of the group.
    void add(const FrameStats& o)
    {
        e0 += o.e0, p1 += o.p1, p2 += o.p2, r11 += o.r11, r12 += o.r12, r22 += o.r22;
    }
    // Evaluates the expanded square without going back to the samples. With (1, 0) it is e0 - 2 p1
    // + r11, the summed squares of the steps between neighbouring samples.
    double error(double c1, double c2) const
    {
        return e0 - 2 * (c1 * p1 + c2 * p2) + c1 * c1 * r11 + 2 * c1 * c2 * r12 + c2 * c2 * r22;
    }
    // The pair that predicts these frames best, within what 5.11 holds.
    void best(double& c1, double& c2) const
    {
        // The small ridge keeps the two equations solvable when the history gives no unique
        // answer. Silence then yields (0, 0), and a constant level, where r11, r12 and r22 are
        // equal, yields about (0.5, 0.5) instead of a division by zero.
        const double ridge = 1e-9 * (r11 + r22) + 1e-6;
        const double a = r11 + ridge, b = r12, d = r22 + ridge;
        const double det = a * d - b * b;
        // Rounding could still spoil the determinant; the fallback then predicts from the last
        // sample alone.
        if (det <= 0)
        {
            c1 = a > 0 ? p1 / a : 0, c2 = 0;
        }
        else
        {
            // Cramer's rule on a*c1 + b*c2 = p1 and b*c1 + d*c2 = p2, the point where the error
            // has zero slope.
            c1 = (p1 * d - p2 * b) / det, c2 = (a * p2 - b * p1) / det;
        }
        // 15.9 * 2048 rounds to 32563, which fits a signed 16-bit value. It also keeps the int
        // prediction sum in encodeAdpcm in range: two products of 32563 * 32768 plus 1024 stay
        // below 2^31.
        c1 = std::max(-15.9, std::min(15.9, c1));
        c2 = std::max(-15.9, std::min(15.9, c2));
    }
};

// Fits the eight pairs to the sound: the frames are grouped by the pair
// that predicts each best, and each group's pair is made the best for its
// frames, a few rounds over (starting from the fixed pairs, which keep any
// group that no frame joins).
void designCoefficients(const std::vector<std::int16_t>& samples, Coefficients& out)
{
    // out is a reference to an array, so sizeof gives the full 32 bytes and not the size of a
    // pointer.
    std::memcpy(out, START_COEFFICIENTS, sizeof out);
    const std::size_t count = samples.size();
    const std::size_t frames = (count + FRAME_SAMPLES - 1) / FRAME_SAMPLES;
    std::vector<FrameStats> stats(frames);
    for (std::size_t f = 0; f < frames; ++f)
    {
        FrameStats& st = stats[f];
        for (std::size_t i = f * FRAME_SAMPLES; i < std::min(count, (f + 1) * FRAME_SAMPLES); ++i)
        {
            // The history here is the original samples, with zeroes before the start of the sound.
            // The encoder predicts from decoded samples instead, so these fits are an estimate,
            // and encodeAdpcm chooses the pair for a frame again by real error.
            const double x = samples[i], x1 = i >= 1 ? samples[i - 1] : 0, x2 = i >= 2 ? samples[i - 2] : 0;
            st.e0 += x * x, st.p1 += x * x1, st.p2 += x * x2;
            st.r11 += x1 * x1, st.r12 += x1 * x2, st.r22 += x2 * x2;
        }
    }
    double pairs[8][2];
    for (int k = 0; k < 8; ++k)
        pairs[k][0] = START_COEFFICIENTS[k][0] / 2048.0, pairs[k][1] = START_COEFFICIENTS[k][1] / 2048.0;
    std::vector<int> group(frames, 0);
    // A round first assigns frames using the current pairs and then refits the pairs to their new
    // groups. The sums start from zero each round, since frames may change group.
    for (int round = 0; round < 12; ++round)
    {
        FrameStats sums[8];
        bool used[8] = {};
        for (std::size_t f = 0; f < frames; ++f)
        {
            int best = 0;
            double bestError = std::numeric_limits<double>::max();
            for (int k = 0; k < 8; ++k)
            {
                const double e = stats[f].error(pairs[k][0], pairs[k][1]);
                // The strict comparison gives ties to the lowest index, so a silent frame, which
                // has error 0 with all eight pairs, goes to pair 0.
                if (e < bestError)
                    bestError = e, best = k;
            }
            group[f] = best;
            sums[best].add(stats[f]);
            used[best] = true;
        }
        // The first two pairs stay as they are: silence and held values are
        // common and cost nothing to keep.
        for (int k = 2; k < 8; ++k)
            if (used[k])
                sums[k].best(pairs[k][0], pairs[k][1]);
    }
    // Back to 5.11 fixed point: 1.0 becomes 2048 and -0.5 becomes -1024.
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 2; ++j)
            out[k][j] = clamp16(std::lround(pairs[k][j] * 2048.0));
}

// Position of a sample counted in 4-bit units from the start of the frames. A frame spans 16
// units, the first two being its header, so sample 0 is at 2, sample 13 at 15 and sample 14 at 18.
std::uint32_t nibbleOf(std::uint32_t sample)
{
    return 16 * (sample / FRAME_SAMPLES) + 2 + sample % FRAME_SAMPLES;
}
} // namespace

// A sine starting at phase zero, with peaks beyond 16 bits clipped. 1000 Hz at rate 8000 with
// amplitude 10000 starts 0, 7071, 10000.
std::vector<std::int16_t> tone(double hertz, double amplitude, std::uint32_t rate, std::uint32_t count)
{
    std::vector<std::int16_t> s(count);
    for (std::uint32_t i = 0; i < count; ++i)
        s[i] = clamp16(std::lround(amplitude * std::sin(2.0 * M_PI * hertz * i / rate)));
    return s;
}

std::vector<std::int16_t> level(std::int16_t value, std::uint32_t count)
{
    return std::vector<std::int16_t>(count, value);
}

// Returns a 96-byte big-endian header followed by 8-byte frames. For each frame it tries the 8
// pairs with the 13 scales, running the decoder's own step, and keeps the try with the least
// squared error. An empty sound gives the header alone.
std::vector<std::uint8_t> encodeAdpcm(const std::vector<std::int16_t>& samples, std::uint32_t rate, bool loop,
                                      std::uint32_t loopStart)
{
    const auto count = static_cast<std::uint32_t>(samples.size());
    const std::uint32_t frames = (count + FRAME_SAMPLES - 1) / FRAME_SAMPLES;
    Out out;
    // The full size is reserved at once, so the buffer doesn't grow below and the byte reference
    // taken while packing codes stays valid.
    out.reserve(96 + frames * FRAME_BYTES);
    std::vector<std::int16_t> decoded(count);
    Coefficients coefficients;
    designCoefficients(samples, coefficients);
    std::int16_t h1 = 0, h2 = 0;
    for (std::uint32_t f = 0; f < frames; ++f)
    {
        const std::uint32_t first = f * FRAME_SAMPLES;
        // The last frame may be short: 20 samples make two frames, the second with 6. Its
        // remaining codes stay zero.
        const std::uint32_t n = std::min(FRAME_SAMPLES, count - first);
        std::int64_t bestError = std::numeric_limits<std::int64_t>::max();
        int bestPair = 0, bestScale = 0;
        int bestCodes[FRAME_SAMPLES] = {};
        for (int pair = 0; pair < 8; ++pair)
            for (int scale = 0; scale <= 12; ++scale)
            {
                // Each try runs on its own copy of the decoded history; h1 and h2 move on once the
                // frame's winner is known.
                std::int16_t a = h1, b = h2;
                std::int64_t error = 0;
                int codes[FRAME_SAMPLES] = {};
                for (std::uint32_t k = 0; k < n; ++k)
                {
                    const std::int64_t prediction =
                        coefficients[pair][0] * a + coefficients[pair][1] * b + 1024;
                    // What one unit of code adds before the shift by 11, so the division below
                    // gives the code that would land nearest to the sample.
                    const double step = static_cast<double>(2048LL << scale);
                    int code = static_cast<int>(
                        std::lround((static_cast<double>(samples[first + k]) * 2048.0 - prediction) / step));
                    // A code is a signed 4-bit value, -8 to 7. A scale too small for the signal
                    // gets pinned here and loses through its large error.
                    code = code < -8 ? -8 : (code > 7 ? 7 : code);
                    // The decoder floors; try the neighbour below too.
                    std::int16_t value = decode(code, scale, coefficients[pair], a, b);
                    // Tries the code one higher, as rounding down can leave the first choice too
                    // low. For sample -5 with the pair (0, 0) at scale 0, -5.5 rounds to code -6,
                    // which decodes to -6; code -5 decodes to exactly -5 and wins.
                    if (code < 7)
                    {
                        const std::int16_t up = decode(code + 1, scale, coefficients[pair], a, b);
                        if (std::abs(up - samples[first + k]) < std::abs(value - samples[first + k]))
                            value = up, ++code;
                    }
                    const std::int64_t d = value - samples[first + k];
                    error += d * d;
                    codes[k] = code;
                    // The older sample must be moved before a is overwritten, or both history
                    // slots would hold the new value.
                    b = a;
                    a = value;
                    // The error only grows: a try already no better than
                    // the best is left (the best stays the first found).
                    if (error >= bestError)
                        break;
                }
                // An abandoned try has an error no smaller than the best, so its half-filled codes
                // are not copied.
                if (error < bestError)
                {
                    bestError = error;
                    bestPair = pair;
                    bestScale = scale;
                    std::memcpy(bestCodes, codes, sizeof codes);
                }
            }
        const std::uint32_t at = 96 + f * FRAME_BYTES;
        // Pair in the high four bits, scale in the low four: pair 3 with scale 5 is 0x35.
        out.bytes[at] = static_cast<std::uint8_t>(bestPair << 4 | bestScale);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            // Decodes the winning codes again from the same history the search used. This moves h1
            // and h2 on for the next frame and records the output needed for the loop fields in
            // the header.
            const std::int16_t value = decode(bestCodes[k], bestScale, coefficients[bestPair], h1, h2);
            decoded[first + k] = value;
            h2 = h1;
            h1 = value;
            const std::uint8_t nibble = static_cast<std::uint8_t>(bestCodes[k] & 0xF);
            std::uint8_t& byte = out.bytes[at + 1 + k / 2];
            // The earlier sample takes the high half of the byte: codes 3 and -2 are stored as
            // 0x3E.
            byte = static_cast<std::uint8_t>(k % 2 == 0 ? byte | nibble << 4 : byte | nibble);
        }
    }
    out.putBe32(0, count);
    // The length in 4-bit units, frame headers included: for 20 samples the last is at 23, which
    // makes 24.
    out.putBe32(4, count ? nibbleOf(count - 1) + 1 : 0);
    out.putBe32(8, rate);
    out.putBe16(12, loop ? 1 : 0);
    out.putBe16(14, 0);
    // A loop start at or past the end falls back to sample 0, which also keeps the frame lookup
    // below within the buffer.
    const std::uint32_t loopSample = loop && loopStart < count ? loopStart : 0;
    out.putBe32(16, nibbleOf(loopSample));
    out.putBe32(20, count ? nibbleOf(count - 1) : 0);
    out.putBe32(24, 2);
    for (int i = 0; i < 8; ++i)
    {
        out.putBe16(28 + 4 * i, static_cast<std::uint16_t>(coefficients[i][0]));
        out.putBe16(30 + 4 * i, static_cast<std::uint16_t>(coefficients[i][1]));
    }
    out.putBe16(60, 0);
    out.putBe16(62, frames ? out.bytes[96] : 0);
    if (loop && count)
    {
        // The state needed to resume at the loop start: the header byte of its frame and the two
        // decoded samples before it. They are decoded values, not source samples, because
        // prediction runs on the decoder's output. Samples before the sound count as 0.
        out.putBe16(68, out.bytes[96 + (loopSample / FRAME_SAMPLES) * FRAME_BYTES]);
        out.putBe16(70, static_cast<std::uint16_t>(loopSample >= 1 ? decoded[loopSample - 1] : 0));
        out.putBe16(72, static_cast<std::uint16_t>(loopSample >= 2 ? decoded[loopSample - 2] : 0));
    }
    return out.bytes;
}

namespace
{
// Writes a 4-byte header and 8 bytes per entry, aligned to 4, and returns the table's offset. Wave
// entries hold two 16-bit numbers, wave and bank, where cue entries hold one 32-bit sound index,
// so both kinds keep the same size.
std::uint32_t writeTable(Out& out, const Table& table, bool waves)
{
    out.pad(4);
    const std::uint32_t at = out.size();
    out.u8(static_cast<std::uint8_t>(table.entries.size()));
    out.u8(table.type);
    out.le16(0);
    for (const TableEntry& e : table.entries)
    {
        if (waves)
        {
            out.le16(static_cast<std::uint16_t>(e.index));
            out.le16(e.bank);
        }
        else
            out.le32(e.index);
        out.le16(e.lower);
        out.le16(e.upper);
    }
    return at;
}

// Writes one track and returns the offset of its first event, not of the tables placed before it.
std::uint32_t writeEvents(Out& out, const Track& track)
{
    // Tables first, so that the event list is one run.
    std::vector<std::uint32_t> tables;
    // One slot for each event, 0 where there is no table, so that index i fits both lists in the
    // loop below.
    for (const Event& e : track.events)
        tables.push_back((e.type <= EVENT_PLAY_COMPLEX && e.fromTable) ? writeTable(out, e.table, true) : 0);
    out.pad(4);
    const std::uint32_t at = out.size();
    for (std::size_t i = 0; i < track.events.size(); ++i)
    {
        const Event& e = track.events[i];
        // Type in the low byte and time in the 24 bits above: 1000 ms contributes 0x0003E800.
        // Times must stay below 2^24 ms to fit.
        out.le32(static_cast<std::uint32_t>(e.type) | e.timeMs << 8);
        switch (e.type)
        {
        case EVENT_PLAY:
        case EVENT_PLAY_COMPLEX:
            out.u8(0);
            out.u8(e.fromTable ? 0x04 : 0);
            out.le16(e.loopCount);
            if (e.fromTable)
                out.le32(tables[i]);
            else
            {
                out.le16(e.wave);
                out.le16(e.bank);
            }
            // The complex form is the plain play body with 12 more bytes for the variation ranges.
            if (e.type == EVENT_PLAY_COMPLEX)
            {
                out.le16(static_cast<std::uint16_t>(e.pitchLow));
                out.le16(static_cast<std::uint16_t>(e.pitchHigh));
                out.le16(static_cast<std::uint16_t>(e.volumeLow));
                out.le16(static_cast<std::uint16_t>(e.volumeHigh));
                out.le16(e.startVariationMs);
                out.le16(0);
            }
            break;
        case EVENT_STOP:
            break;
        case EVENT_PITCH:
        case EVENT_VOLUME:
            out.reserve(12);
            break;
        case EVENT_LOOP_START:
            out.le16(0);
            out.le16(e.loopCount);
            break;
        case EVENT_MARKER:
            out.reserve(4);
            break;
        default:
            // The text keywords lead to none of these types; rawBody is for callers that fill an
            // Event themselves, and must hold the complete body after the type and time word.
            out.bytes.insert(out.bytes.end(), e.rawBody.begin(), e.rawBody.end());
            break;
        }
    }
    return at;
}
} // namespace

std::vector<std::uint8_t> writeSoundBank(const SoundBank& bank)
{
    Out out;
    // The fixed header, filled by offset as the parts below find their places.
    out.reserve(56);
    out.putLe32(0, 0x4B424453);
    out.putLe16(4, 11);
    out.putLe16(28, static_cast<std::uint16_t>(bank.sounds.size()));
    out.putLe16(30, static_cast<std::uint16_t>(bank.cues.size()));
    out.name(40, bank.name, 16);
    // The header doesn't store where cues and sounds begin, so their order is part of the format:
    // cues at 56, sounds straight after. With 2 cues, 3 sounds and 1 wave bank, sounds start at
    // 96, wave bank names at 156 and 3D blocks at 172.
    const std::uint32_t cues = out.reserve(static_cast<std::uint32_t>(20 * bank.cues.size()));
    const std::uint32_t sounds = out.reserve(static_cast<std::uint32_t>(20 * bank.sounds.size()));

    const std::uint32_t names = out.reserve(static_cast<std::uint32_t>(16 * bank.waveBanks.size()));
    for (std::size_t i = 0; i < bank.waveBanks.size(); ++i)
        out.name(static_cast<std::uint32_t>(names + 16 * i), bank.waveBanks[i], 16);
    out.putLe32(8, names);
    const std::uint32_t blocks = out.reserve(static_cast<std::uint32_t>(40 * bank.blocks3d.size()));
    for (std::size_t i = 0; i < bank.blocks3d.size(); ++i)
    {
        const Block3d& b = bank.blocks3d[i];
        // Built in a scratch buffer because the float writers can only append. The parts must add
        // up to the 40 bytes copied below: 8 + 5 * 4 + 1 + 11.
        Out block;
        block.reserve(8);
        block.leFloat(b.minimum);
        block.leFloat(b.maximum);
        block.leFloat(b.scale);
        block.leFloat(b.rolloff);
        block.leFloat(0.0f);
        block.u8(b.mode);
        block.reserve(11);
        std::memcpy(out.bytes.data() + blocks + 40 * i, block.bytes.data(), 40);
    }
    out.putLe32(16, blocks);

    for (std::size_t i = 0; i < bank.cues.size(); ++i)
    {
        const Cue& cue = bank.cues[i];
        const std::uint32_t record = static_cast<std::uint32_t>(cues + 20 * i);
        const std::uint32_t nameAt = out.string(cue.name);
        out.putLe32(record + 4, nameAt);
        // A sound index takes precedence: a cue's table is written only when its sound is
        // negative. 0xFFFF and 0xFFFFFFFF fill the field that isn't used.
        if (cue.sound >= 0)
        {
            out.putLe16(record + 2, static_cast<std::uint16_t>(cue.sound));
            out.putLe32(record + 8, 0xFFFFFFFFu);
        }
        else
        {
            out.putLe16(record + 2, 0xFFFF);
            // writeTable grows the buffer before putLe32 indexes into it, which works because
            // record is an offset and not a pointer.
            out.putLe32(record + 8, cue.hasTable ? writeTable(out, cue.table, false) : 0xFFFFFFFFu);
        }
    }
    for (std::size_t i = 0; i < bank.sounds.size(); ++i)
    {
        const Sound& sound = bank.sounds[i];
        const std::uint32_t record = static_cast<std::uint32_t>(sounds + 20 * i);
        std::uint8_t flags = sound.block3d >= 0 ? 0x01 : 0;
        if (sound.kind == SOUND_SIMPLE)
        {
            flags |= 0x08;
            out.putLe16(record, sound.wave);
            out.putLe16(record + 2, sound.bank);
        }
        else if (sound.kind == SOUND_TABLE)
        {
            flags |= 0x10;
            out.putLe32(record, writeTable(out, sound.table, true));
        }
        else
        {
            // The event lists come first, since the track records that follow need their offsets
            // and must sit next to each other.
            std::vector<std::uint32_t> lists;
            for (const Track& track : sound.tracks)
                lists.push_back(writeEvents(out, track));
            out.pad(4);
            const std::uint32_t properties = out.size();
            for (std::size_t t = 0; t < sound.tracks.size(); ++t)
                out.le32(static_cast<std::uint32_t>(sound.tracks[t].events.size() & 0xFF) | lists[t] << 8);
            // A track record packs the event count in the low byte and the list's offset above it:
            // 3 events at 0x120 give 0x00012003.
            out.putLe32(record, properties);
            out.bytes[record + 8] = static_cast<std::uint8_t>(sound.tracks.size());
        }
        // Volume takes the low 9 bits and pitch the high 16. The cast to unsigned 16 bits keeps a
        // negative pitch from spreading its sign: volume 200 with pitch -100 gives 0xFF9C00C8.
        out.putLe32(record + 4, static_cast<std::uint32_t>(sound.volume & 0x1FF) |
                                    static_cast<std::uint32_t>(static_cast<std::uint16_t>(sound.pitch))
                                        << 16);
        out.bytes[record + 11] = flags;
        if (sound.block3d >= 0)
            out.putLe16(record + 12, static_cast<std::uint16_t>(sound.block3d));
    }
    // The total size can be written only now, after names, tables and event lists have been
    // appended.
    out.putLe32(20, out.size());
    return out.bytes;
}

// Lays out a 40-byte header, a 40-byte bank block, a 24-byte record for each wave and then the
// sample region. Offsets in the records count from the start of the region, not of the file.
std::vector<std::uint8_t> writeWaveBank(const WaveBank& bank)
{
    Out out;
    out.reserve(40);
    out.putLe32(0, 0x444E4257);
    out.putLe32(4, 3);
    const std::uint32_t bankData = out.reserve(40);
    out.putLe32(8, bankData);
    out.putLe32(12, 40);
    out.putLe32(bankData + 4, static_cast<std::uint32_t>(bank.waves.size()));
    out.name(bankData + 8, bank.name, 16);
    const std::uint32_t records = out.reserve(static_cast<std::uint32_t>(24 * bank.waves.size()));
    out.putLe32(16, records);
    out.putLe32(20, static_cast<std::uint32_t>(24 * bank.waves.size()));
    // The records end at 80 + 24 * waves, so one wave ends at 104 and the region starts at 128.
    // With the region itself on a multiple of 32, the padding before a wave also makes its
    // relative offset one.
    out.pad(32);
    const std::uint32_t region = out.size();
    out.putLe32(32, region);
    for (std::size_t i = 0; i < bank.waves.size(); ++i)
    {
        const Wave& w = bank.waves[i];
        out.pad(32);
        const std::uint32_t at = out.size() - region;
        std::uint32_t length = 0;
        if (w.format == WAVE_ADPCM)
        {
            // The stored length of an ADPCM wave includes the 96-byte header that encodeAdpcm puts
            // before the frames.
            const std::vector<std::uint8_t> block = encodeAdpcm(w.samples, w.rate, w.loop, w.loopStart);
            out.bytes.insert(out.bytes.end(), block.begin(), block.end());
            length = static_cast<std::uint32_t>(block.size());
        }
        else
            for (std::int16_t s : w.samples)
            {
                if (w.format == WAVE_PCM16)
                    out.le16(static_cast<std::uint16_t>(s)), length += 2;
                else
                    out.u8(static_cast<std::uint8_t>(s >> 8)), length += 1;
            }
        // Bit 0 marks ADPCM, bits 2 to 4 hold the channels, bits 5 to 30 the rate, and the top bit
        // is clear for PCM8 alone. One channel of PCM16 at 22050 gives 0x800AC444.
        const std::uint32_t format = (w.format == WAVE_ADPCM ? 1u : 0u) | (w.channels & 7) << 2 |
                                     (w.rate & 0x3FFFFFF) << 5 | (w.format == WAVE_PCM8 ? 0u : 0x80000000u);
        const auto record = static_cast<std::uint32_t>(records + 24 * i);
        out.putLe32(record + 4, format);
        out.putLe32(record + 8, at);
        out.putLe32(record + 12, length);
        const auto count = static_cast<std::uint32_t>(w.samples.size());
        out.putLe32(record + 16, w.loop ? w.loopStart : 0);
        // A loop length of 0 means up to the end: 1000 samples looping from 200 store 800.
        out.putLe32(record + 20, w.loop ? (w.loopLength ? w.loopLength : count - w.loopStart) : 0);
    }
    out.putLe32(36, out.size() - region);
    return out.bytes;
}

namespace
{
bool variationType(const std::string& word, std::uint8_t& type)
{
    if (word == "ordered")
        type = VARIATION_ORDERED;
    else if (word == "random")
        type = VARIATION_RANDOM;
    else if (word == "norepeat")
        type = VARIATION_NO_REPEAT;
    else
        return false;
    return true;
}

// "A:W" (cues: sound index, weight) or "A:B:W" (tracks: wave, bank, weight);
// weights in percent.
bool entry(const std::string& word, bool waves, TableEntry& e)
{
    unsigned a = 0, b = 0;
    double w = 0;
    const int got = waves ? std::sscanf(word.c_str(), "%u:%u:%lf", &a, &b, &w)
                          : std::sscanf(word.c_str(), "%u:%lf", &a, &w);
    // The number of fields read tells an entry from a keyword: "volume" yields none, and so ends
    // the list in table(). The limit of 655 keeps the hundredths in 16 bits, as 655 is stored as
    // 65500.
    if (got != (waves ? 3 : 2) || w < 0 || w > 655)
        return false;
    e.index = a;
    e.bank = static_cast<std::uint16_t>(b);
    e.lower = 0;
    e.upper = static_cast<std::uint16_t>(std::lround(w * 100));
    return true;
}

// Reads "TYPE entry..." up to a keyword the caller handles.
bool table(std::istringstream& words, bool waves, Table& t, std::string& rest)
{
    std::string word;
    if (!(words >> word) || !variationType(word, t.type))
        return false;
    while (words >> word)
    {
        TableEntry e;
        if (!entry(word, waves, e))
        {
            // The word has already been taken from the stream, so it is handed back for the caller
            // to use or refuse. A misspelt entry comes out here too and is refused later as an
            // unknown option.
            rest = word;
            return true;
        }
        t.entries.push_back(e);
    }
    return true;
}

// Trailing "volume V pitch P 3d I loop N" options (and, for a play event,
// "vary PITCHLOW PITCHHIGH VOLUMELOW VOLUMEHIGH STARTMS", which makes it a
// complex play); first may already hold the first word.
bool options(std::istringstream& words, std::string first, Sound* sound, Event* event)
{
    // first is the word table() read but could not use; when it is empty the next one is read
    // here, and a line with no options left succeeds.
    std::string key = first;
    if (key.empty() && !(words >> key))
        return true;
    do
    {
        if (event && key == "vary")
        {
            long pitchLow = 0, pitchHigh = 0, volumeLow = 0, volumeHigh = 0, start = 0;
            if (!(words >> pitchLow >> pitchHigh >> volumeLow >> volumeHigh >> start))
                return false;
            event->type = EVENT_PLAY_COMPLEX;
            event->pitchLow = static_cast<std::int16_t>(pitchLow);
            event->pitchHigh = static_cast<std::int16_t>(pitchHigh);
            event->volumeLow = static_cast<std::int16_t>(volumeLow);
            event->volumeHigh = static_cast<std::int16_t>(volumeHigh);
            event->startVariationMs = static_cast<std::uint16_t>(start);
            // In a do-while loop this jumps to the condition, which reads the next key, so more
            // options may follow "vary".
            continue;
        }
        long value = 0;
        if (!(words >> value))
            return false;
        // The pointer that is set decides which keys are legal: volume, pitch and 3d need a Sound,
        // loop needs an Event. A negative loop count is stored as 0xFFFF.
        if (sound && key == "volume")
            sound->volume = static_cast<std::uint16_t>(value);
        else if (sound && key == "pitch")
            sound->pitch = static_cast<std::int16_t>(value);
        else if (sound && key == "3d")
            sound->block3d = static_cast<std::int32_t>(value);
        else if (event && key == "loop")
            event->loopCount = value < 0 ? 0xFFFF : static_cast<std::uint16_t>(value);
        else
            return false;
    } while (words >> key);
    return true;
}

// Handles one line after the heading. Items are appended in text order, and their position is the
// index other lines use. A false return makes buildFromText stop and report the line.
bool soundBankLine(SoundBank& bank, const std::string& keyword, std::istringstream& words)
{
    std::string word;
    if (keyword == "wavebanks")
    {
        while (words >> word)
            bank.waveBanks.push_back(word);
        return true;
    }
    if (keyword == "block3d")
    {
        Block3d b;
        // Read as an int because extracting into an 8-bit type would take a single character,
        // turning "1" into 49.
        int mode = 0;
        if (!(words >> b.minimum >> b.maximum >> b.scale >> b.rolloff >> mode))
            return false;
        b.mode = static_cast<std::uint8_t>(mode);
        bank.blocks3d.push_back(b);
        return true;
    }
    if (keyword == "cue")
    {
        Cue cue;
        if (!(words >> cue.name >> word))
            return false;
        if (word == "table")
        {
            cue.hasTable = true;
            std::string rest;
            // A cue takes no options, so a word left over by table() is an error here, unlike for
            // a sound.
            if (!table(words, false, cue.table, rest) || !rest.empty())
                return false;
        }
        else if (word != "none")
        {
            char* end = nullptr;
            cue.sound = static_cast<std::int32_t>(std::strtol(word.c_str(), &end, 10));
            // strtol stops at the first character it can't use, so "3x" leaves end on the x and is
            // refused.
            if (*end || cue.sound < 0)
                return false;
        }
        bank.cues.push_back(cue);
        return true;
    }
    if (keyword == "sound")
    {
        Sound sound;
        std::string rest;
        if (!(words >> word))
            return false;
        if (word == "simple")
        {
            sound.kind = SOUND_SIMPLE;
            if (!(words >> sound.wave >> sound.bank))
                return false;
        }
        else if (word == "table")
        {
            sound.kind = SOUND_TABLE;
            if (!table(words, true, sound.table, rest))
                return false;
        }
        else if (word == "tracks")
            sound.kind = SOUND_TRACKS;
        else
            return false;
        if (!options(words, rest, &sound, nullptr))
            return false;
        bank.sounds.push_back(sound);
        return true;
    }
    // Track and event lines belong to the last sound of kind "tracks".
    if (bank.sounds.empty() || bank.sounds.back().kind != SOUND_TRACKS)
        return false;
    Sound& sound = bank.sounds.back();
    if (keyword == "track")
    {
        sound.tracks.emplace_back();
        return true;
    }
    if (sound.tracks.empty())
        return false;
    // Event lines give the time in milliseconds before anything else, and the event joins the
    // track opened last. A "track" line must therefore come first.
    Event e;
    if (!(words >> e.timeMs))
        return false;
    std::string rest;
    if (keyword == "play")
    {
        e.type = EVENT_PLAY;
        if (!(words >> e.wave >> e.bank) || !options(words, "", nullptr, &e))
            return false;
    }
    else if (keyword == "playtable")
    {
        e.type = EVENT_PLAY;
        e.fromTable = true;
        if (!table(words, true, e.table, rest) || !options(words, rest, nullptr, &e))
            return false;
    }
    else if (keyword == "stop")
        e.type = EVENT_STOP;
    else if (keyword == "loopstart")
    {
        e.type = EVENT_LOOP_START;
        long count = 0;
        if (!(words >> count))
            return false;
        e.loopCount = count < 0 ? 0xFFFF : static_cast<std::uint16_t>(count);
    }
    else if (keyword == "marker")
        e.type = EVENT_MARKER;
    else if (keyword == "pitch")
        e.type = EVENT_PITCH;
    else if (keyword == "volume")
        e.type = EVENT_VOLUME;
    else
        return false;
    sound.tracks.back().events.push_back(e);
    return true;
}

// Reads "wave FORMAT RATE" followed by "tone HERTZ AMPLITUDE COUNT" or "level VALUE COUNT", with
// an optional "loop START". The samples are generated at once; encoding waits until writeWaveBank.
bool waveBankLine(WaveBank& bank, const std::string& keyword, std::istringstream& words)
{
    if (keyword != "wave")
        return false;
    Wave w;
    std::string format, source, word;
    if (!(words >> format >> w.rate >> source))
        return false;
    if (format == "adpcm")
        w.format = WAVE_ADPCM;
    else if (format == "pcm16")
        w.format = WAVE_PCM16;
    else if (format == "pcm8")
        w.format = WAVE_PCM8;
    else
        return false;
    if (source == "tone")
    {
        double hertz = 0, amplitude = 0;
        std::uint32_t count = 0;
        // Refused before the samples are allocated; the largest accepted count takes 20 MB at two
        // bytes a sample.
        if (!(words >> hertz >> amplitude >> count) || count > 10000000)
            return false;
        w.samples = tone(hertz, amplitude, w.rate, count);
    }
    else if (source == "level")
    {
        int value = 0;
        std::uint32_t count = 0;
        if (!(words >> value >> count) || count > 10000000)
            return false;
        w.samples = level(static_cast<std::int16_t>(value), count);
    }
    else
        return false;
    if (words >> word)
    {
        if (word != "loop" || !(words >> w.loopStart))
            return false;
        w.loop = true;
    }
    bank.waves.push_back(w);
    return true;
}
} // namespace

// The first line with content must be "soundbank NAME" or "wavebank NAME", which settles how the
// later lines are read. On failure error is set and out is left as it was; on success error is not
// touched.
bool buildFromText(const std::string& text, std::vector<std::uint8_t>& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    enum
    {
        NONE,
        SOUNDS,
        WAVES
    } kind = NONE;
    SoundBank sounds;
    WaveBank waves;
    while (std::getline(lines, line))
    {
        ++number;
        // Cut before the words are read, so a line holding just a comment counts as blank. The
        // error text shows the line without its comment.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        // Stays false when a line comes before the heading. A second heading is passed to the line
        // readers, which refuse it, so a text describes a single bank.
        bool ok = false;
        if (kind == NONE && keyword == "soundbank")
        {
            kind = SOUNDS;
            ok = static_cast<bool>(words >> sounds.name);
        }
        else if (kind == NONE && keyword == "wavebank")
        {
            kind = WAVES;
            ok = static_cast<bool>(words >> waves.name);
        }
        else if (kind == SOUNDS)
            ok = soundBankLine(sounds, keyword, words);
        else if (kind == WAVES)
            ok = waveBankLine(waves, keyword, words);
        if (!ok)
        {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    if (kind == NONE)
    {
        error = "the description names no soundbank or wavebank";
        return false;
    }
    out = kind == SOUNDS ? writeSoundBank(sounds) : writeWaveBank(waves);
    return true;
}

} // namespace bankbuild
