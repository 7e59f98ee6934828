/*
 * Decodes one baseline JPEG picture into packed RGB, three bytes per pixel, rows from top to
 * bottom. movieDecodePicture walks the markers and lets Decoder's readers fill its tables until
 * the scan header, after which decodeScan takes over. For each MCU, decodeBlock turns bits into
 * dequantised coefficients, inverseDct turns those into samples and toRgb writes the pixels. All
 * steps share one Decoder, whose pos is the next unread byte. Any failure records an offset and
 * message through fail, and the false it returns is passed straight up, ending the decode.
 */
#include "platform/Movie/plMovie_Jpeg.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pl
{

namespace
{

// Indexed by a value's place in the stream, gives its place in row order. Quantisation steps and
// coefficients both go through it, so the two line up by the same index.
constexpr const std::uint8_t (&ZIGZAG)[64] = MOVIE_JPEG_ZIGZAG;

constexpr std::uint32_t COMPONENTS = 3;
constexpr std::uint32_t TABLES = 4;

// A canonical Huffman table: codes of one length are consecutive numbers, so three numbers per
// length locate a symbol without storing the codes. Index 0 of the arrays is unused.
struct Huffman
{
    // Must be checked before decoding: the zero-filled maxCode of an unread table would accept a
    // single 0 bit as a code.
    bool defined = false;
    // For each code length 1 to 16: the largest code of that length (-1:
    // none), and the index in values of its smallest code.
    std::int32_t maxCode[17] = {};
    std::int32_t firstCode[17] = {};
    std::int32_t firstIndex[17] = {};
    std::uint8_t values[256] = {};
};

// id, sampling and quant come from the frame header, the two Huffman table numbers from the scan
// header.
struct Component
{
    std::uint8_t id = 0;
    std::uint8_t h = 0, v = 0;
    std::uint8_t quant = 0;
    std::uint8_t dcTable = 0, acTable = 0;
    // Running sum of the DC differences, before dequantisation. It returns to 0 at the start of
    // the scan and at each restart marker.
    std::int32_t predictor = 0;
};

// The decoder's whole state for one picture. It points into the caller's bytes and error record
// and owns neither, so both must outlive it.
struct Decoder
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    MovieError* error = nullptr;

    bool quantDefined[TABLES] = {};
    // Steps in row order, not in the zig-zag order of the segment.
    std::uint16_t quant[TABLES][64] = {};
    Huffman dc[TABLES];
    Huffman ac[TABLES];
    bool frameSeen = false;
    Component comps[COMPONENTS];
    std::uint32_t restartInterval = 0;

    // The entropy-coded data's bit reader.
    std::uint32_t bits = 0;
    // How many low bits of bits are still unread. While it is above 0, pos is already past the
    // byte they came from.
    std::uint32_t bitCount = 0;

    // Returns false in every case, so a caller can report and leave in one statement. Messages too
    // long for the record are cut by vsnprintf.
    bool fail(std::size_t offset, const char* format, ...)
    {
        error->offset = static_cast<std::uint32_t>(offset);
        va_list args;
        va_start(args, format);
        std::vsnprintf(error->message, sizeof(error->message), format, args);
        va_end(args);
        return false;
    }

    // Delivers bits from the highest of each byte down: 0xA0 gives 1, 0, 1, then zeros.
    bool bit(std::uint32_t& out)
    {
        if (bitCount == 0)
        {
            if (pos >= size)
                return fail(pos, "the picture's coded data ends early");
            const std::uint8_t byte = data[pos];
            if (byte == 0xFF)
            {
                if (pos + 1 >= size)
                    return fail(pos, "the picture's coded data ends early");
                if (data[pos + 1] != 0x00)
                    return fail(pos, "marker 0xFF%02X inside the picture's coded data", data[pos + 1]);
                // 0xFF 0x00 stands for one data byte of 0xFF, so both bytes are passed while only
                // the 0xFF is loaded below.
                pos += 2;
            }
            else
                ++pos;
            bits = byte;
            bitCount = 8;
        }
        --bitCount;
        out = (bits >> bitCount) & 1u;
        return true;
    }

    // Reads count bits, first bit highest. A count of 0 reads nothing and gives 0, which
    // decodeBlock relies on for a DC difference of zero.
    bool receive(std::uint32_t count, std::uint32_t& out)
    {
        out = 0;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t b = 0;
            if (!bit(b))
                return false;
            out = (out << 1) | b;
        }
        return true;
    }

    // Lengthens the code bit by bit until it is no larger than the largest code of its length.
    // Comparing with maxCode alone is enough: a code that failed at one length is, once shifted,
    // at least firstCode of the next, so the index below cannot go negative.
    bool decodeSymbol(const Huffman& table, std::uint8_t& symbol)
    {
        // The next unread byte, which may lie just after the byte holding the code's first bits.
        const std::size_t at = pos;
        std::int32_t code = 0;
        for (std::uint32_t length = 1; length <= 16; ++length)
        {
            std::uint32_t b = 0;
            if (!bit(b))
                return false;
            code = (code << 1) | static_cast<std::int32_t>(b);
            if (code <= table.maxCode[length])
            {
                symbol = table.values[table.firstIndex[length] + code - table.firstCode[length]];
                return true;
            }
        }
        return fail(at, "no Huffman code matches the picture's coded data");
    }

    // The signed value of a magnitude category and its extra bits.
    static std::int32_t extend(std::uint32_t value, std::uint32_t category)
    {
        // Handled apart because the shift by category - 1 below would wrap for 0.
        if (category == 0)
            return 0;
        // A leading 0 bit marks a negative value. In category 3, bits 010 (2) are below 4 and give
        // 2 - 7 = -5, while 101 (5) stays 5.
        if (value < (1u << (category - 1)))
            return static_cast<std::int32_t>(value) - static_cast<std::int32_t>((1u << category) - 1);
        return static_cast<std::int32_t>(value);
    }

    // Does no bounds check; callers first make sure that both bytes exist.
    std::uint32_t u16(std::size_t at) const
    {
        return (static_cast<std::uint32_t>(data[at]) << 8) | data[at + 1];
    }

    // Expects pos at the length field. Sets body to the first byte after it and moves pos past the
    // whole segment, so the readers work through their own at and the marker loop can go on from
    // pos. The length counts its own two bytes, leaving length - 2 bytes of body.
    bool segment(std::size_t& length, std::size_t& body)
    {
        if (pos + 2 > size)
            return fail(pos, "the picture ends inside a segment's length");
        length = u16(pos);
        if (length < 2 || pos + length > size)
            return fail(pos, "a segment of %u bytes runs past the picture's end", static_cast<unsigned>(length));
        body = pos + 2;
        pos += length;
        return true;
    }

    bool readQuant()
    {
        std::size_t length = 0, at = 0;
        if (!segment(length, at))
            return false;
        const std::size_t end = at + length - 2;
        // One segment may hold several tables, each a byte of precision and number followed by 64
        // steps, 65 bytes in all.
        while (at < end)
        {
            const std::uint8_t pq = data[at] >> 4, tq = data[at] & 15;
            if (pq != 0)
                return fail(at, "16-bit quantisation tables are not baseline");
            if (tq >= TABLES)
                return fail(at, "quantisation table %u (0 to 3)", tq);
            if (end - at < 65)
                return fail(at, "the quantisation table runs past its segment");
            for (std::uint32_t k = 0; k < 64; ++k)
            {
                quant[tq][ZIGZAG[k]] = data[at + 1 + k];
                if (data[at + 1 + k] == 0)
                    return fail(at + 1 + k, "a quantisation step of 0");
            }
            // A later table with the same number replaces the earlier one.
            quantDefined[tq] = true;
            at += 65;
        }
        return true;
    }

    // Reads tables until the segment is used up. Each takes 17 bytes (class and number, then 16
    // counts) plus one byte per symbol.
    bool readHuffman()
    {
        std::size_t length = 0, at = 0;
        if (!segment(length, at))
            return false;
        const std::size_t end = at + length - 2;
        while (at < end)
        {
            const std::uint8_t tc = data[at] >> 4, th = data[at] & 15;
            if (tc > 1 || th >= TABLES)
                return fail(at, "Huffman table class %u number %u (class 0 or 1, number 0 to 3)", tc, th);
            if (end - at < 17)
                return fail(at, "the Huffman table runs past its segment");
            Huffman& table = tc == 0 ? dc[th] : ac[th];
            std::uint32_t total = 0;
            for (std::uint32_t l = 1; l <= 16; ++l)
                total += data[at + l];
            // The check for 17 bytes above keeps the subtraction from wrapping. The limit of 256
            // keeps the copy inside values.
            if (total > 256 || end - at - 17 < total)
                return fail(at, "the Huffman table's %u symbols run past its segment", static_cast<unsigned>(total));
            // Codes are handed out in order, and doubled when moving to the next length. With no
            // codes of length 1, two of length 2 and one of length 3, length 2 gets codes 0 and 1
            // at index 0; code then goes from 2 to 4, so length 3 gets code 4 at index 2.
            std::int32_t code = 0;
            std::int32_t index = 0;
            for (std::uint32_t l = 1; l <= 16; ++l)
            {
                const std::int32_t count = data[at + l];
                table.firstCode[l] = code;
                table.firstIndex[l] = index;
                table.maxCode[l] = count ? code + count - 1 : -1;
                code += count;
                index += count;
                // Only 2^l codes of l bits exist, less those taken up by shorter ones. Two codes
                // of length 1 use up everything, so one more of length 2 makes code 5, above 4,
                // and is refused.
                if (code > (1 << l))
                    return fail(at + l, "the Huffman table has more codes of length %u than there are", l);
                code <<= 1;
            }
            std::memcpy(table.values, data + at + 17, total);
            for (std::uint32_t i = 0; i < total; ++i)
            {
                // Checking symbols here bounds what decodeBlock meets later: it never asks receive
                // for more than 11 bits, and an AC symbol of category 0 can only be end of block
                // or sixteen zeros.
                const std::uint8_t symbol = table.values[i];
                // DC symbols are magnitude categories 0 to 11; AC symbols a
                // run of zeros and a category 1 to 10 (or end of block, or
                // sixteen zeros).
                const bool ok = tc == 0 ? symbol <= 11 : ((symbol & 15) >= 1 && (symbol & 15) <= 10) || symbol == 0x00 || symbol == 0xF0;
                if (!ok)
                    return fail(at + 17 + i, "Huffman symbol 0x%02X is not a baseline %s symbol", symbol,
                                tc == 0 ? "DC" : "AC");
            }
            table.defined = true;
            at += 17 + total;
        }
        return true;
    }

    bool readFrame(std::uint32_t width, std::uint32_t height)
    {
        // pos is just after the two marker bytes when a reader is called, so this is the marker
        // itself.
        const std::size_t marker = pos - 2;
        if (frameSeen)
            return fail(marker, "a second frame header");
        std::size_t length = 0, at = 0;
        if (!segment(length, at))
            return false;
        // 17 bytes: 8 fixed ones and 3 for each of the three components.
        if (length != 8 + 3 * COMPONENTS)
        {
            // A wrong component count also changes the length, so it is named as the cause when
            // the segment is long enough to hold that byte.
            if (length >= 8 && data[at + 5] != COMPONENTS)
                return fail(at + 5, "%u components (Y, Cb and Cr expected)", data[at + 5]);
            return fail(marker + 2, "a frame header of %u bytes", static_cast<unsigned>(length));
        }
        if (data[at] != 8)
            return fail(at, "%u-bit samples are not baseline", data[at]);
        // Height comes before width in the segment.
        const std::uint32_t h = u16(at + 1), w = u16(at + 3);
        if (w != width || h != height)
            return fail(at + 1, "the picture is %ux%u, the movie's %ux%u", w, h, width, height);
        if (data[at + 5] != COMPONENTS)
            return fail(at + 5, "%u components (Y, Cb and Cr expected)", data[at + 5]);
        for (std::uint32_t c = 0; c < COMPONENTS; ++c)
        {
            const std::size_t p = at + 6 + 3 * c;
            Component& comp = comps[c];
            comp.id = data[p];
            comp.h = data[p + 1] >> 4;
            comp.v = data[p + 1] & 15;
            comp.quant = data[p + 2];
            // decodeScan and toRgb are written for this one layout: four Y blocks and one block of
            // each chroma per 16x16 pixels.
            const std::uint8_t want = c == 0 ? 2 : 1;
            if (comp.h != want || comp.v != want)
                return fail(p + 1, "component %u sampled %ux%u (2x2, 1x1, 1x1 expected)", c, comp.h, comp.v);
            // Only the range is checked here. The table itself may still follow the frame header,
            // so readScanHeader checks that it is defined.
            if (comp.quant >= TABLES)
                return fail(p + 2, "quantisation table %u (0 to 3)", comp.quant);
        }
        frameSeen = true;
        return true;
    }

    bool readRestart()
    {
        std::size_t length = 0, at = 0;
        if (!segment(length, at))
            return false;
        if (length != 4)
            return fail(at - 2, "a restart interval segment of %u bytes", static_cast<unsigned>(length));
        // A later segment replaces the interval, and 0 turns restart markers off.
        restartInterval = u16(at);
        return true;
    }

    // Last check before coded data: it makes sure that every table the three components name
    // exists, so decodeBlock can use them unchecked. It leaves pos on the first coded byte.
    bool readScanHeader()
    {
        const std::size_t marker = pos - 2;
        if (!frameSeen)
            return fail(marker, "a scan before the frame header");
        std::size_t length = 0, at = 0;
        if (!segment(length, at))
            return false;
        // The length must be 12, and is tested first so that the count byte is read only when it
        // belongs to the segment.
        if (length != 6 + 2 * COMPONENTS || data[at] != COMPONENTS)
            return fail(at, "a scan of other than the three components");
        for (std::uint32_t c = 0; c < COMPONENTS; ++c)
        {
            const std::size_t p = at + 1 + 2 * c;
            Component& comp = comps[c];
            if (data[p] != comp.id)
                return fail(p, "the scan's component %u is not the frame's", c);
            comp.dcTable = data[p + 1] >> 4;
            comp.acTable = data[p + 1] & 15;
            // The range test must come first, since the number can be up to 15 and dc has four
            // entries.
            if (comp.dcTable >= TABLES || !dc[comp.dcTable].defined)
                return fail(p + 1, "DC Huffman table %u is not defined", comp.dcTable);
            if (comp.acTable >= TABLES || !ac[comp.acTable].defined)
                return fail(p + 1, "AC Huffman table %u is not defined", comp.acTable);
            if (!quantDefined[comp.quant])
                return fail(p, "quantisation table %u is not defined", comp.quant);
            comp.predictor = 0;
        }
        const std::size_t s = at + 1 + 2 * COMPONENTS;
        if (data[s] != 0 || data[s + 1] != 63 || data[s + 2] != 0)
            return fail(s, "a progressive scan (spectral range %u to %u, approximation 0x%02X)", data[s],
                        data[s + 1], data[s + 2]);
        return true;
    }

    // One block: its coefficients, dequantised, in row order.
    bool decodeBlock(Component& comp, std::int32_t* coef)
    {
        // Only nonzero coefficients are stored below, so the rest must already be 0.
        std::memset(coef, 0, 64 * sizeof(std::int32_t));
        const std::uint16_t* q = quant[comp.quant];
        std::uint8_t symbol = 0;
        if (!decodeSymbol(dc[comp.dcTable], symbol))
            return false;
        std::uint32_t extra = 0;
        if (!receive(symbol, extra))
            return false;
        // The stream holds the difference from the same component's previous block; with a
        // predictor of 40 and a difference of -5, this block's value is 35.
        comp.predictor += extend(extra, symbol);
        // Quantised DC values of 8-bit samples lie within 11 bits.
        if (comp.predictor < -2048 || comp.predictor > 2047)
            return fail(pos, "a DC value of %d is out of range", static_cast<int>(comp.predictor));
        coef[0] = comp.predictor * q[0];
        // k is a zig-zag position and is advanced inside the loop, by the run of zeros and then by
        // the coefficient itself.
        for (std::uint32_t k = 1; k < 64;)
        {
            const std::size_t at = pos;
            if (!decodeSymbol(ac[comp.acTable], symbol))
                return false;
            // Symbol 0x32, for example, means three zeros and then a coefficient of 2 extra bits;
            // at k = 5 it lands on position 8.
            const std::uint32_t run = symbol >> 4, category = symbol & 15;
            if (category == 0)
            {
                if (run != 15)
                    break; // end of block
                k += 16;
                continue;
            }
            k += run;
            // Must stay ahead of the store, since k indexes ZIGZAG and through it coef.
            if (k > 63)
                return fail(at, "a block's coefficients run past 64");
            if (!receive(category, extra))
                return false;
            coef[ZIGZAG[k]] = extend(extra, category) * q[ZIGZAG[k]];
            ++k;
        }
        return true;
    }

    // Expects the restart marker n between intervals.
    bool restart(std::uint32_t n)
    {
        // Drops the padding bits left in the last byte, so that reading goes on at a whole byte
        // after the marker. n counts markers from 0 and the code wraps after eight: n = 8 expects
        // 0xD0 again.
        bitCount = 0;
        if (pos + 2 > size || data[pos] != 0xFF || data[pos + 1] != 0xD0 + (n & 7))
            return fail(pos, "restart marker %u expected", n & 7);
        pos += 2;
        // Each interval starts its DC differences from 0, as the scan does.
        for (Component& comp : comps)
            comp.predictor = 0;
        return true;
    }
};

// The inverse DCT's cosines: C(u) / 2 * cos((2x + 1) u pi / 16) at [x][u].
struct IdctTable
{
    float c[8][8];
    IdctTable()
    {
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u)
                c[x][u] = static_cast<float>((u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 *
                                             std::cos((2 * x + 1) * u * 3.14159265358979323846 / 16.0));
    }
};

// Rounds halves up and clamps before the cast, because converting a float outside the byte's range
// is undefined. 254.5 gives 255, -3 gives 0 and 300 gives 255.
std::uint8_t clampByte(float v)
{
    const float r = std::floor(v + 0.5f);
    return static_cast<std::uint8_t>(r < 0.0f ? 0.0f : (r > 255.0f ? 255.0f : r));
}

// The samples of one block, level-shifted back to 0..255.
void inverseDct(const std::int32_t* coef, std::uint8_t* out)
{
    bool flat = true;
    for (int i = 1; i < 64 && flat; ++i)
        flat = coef[i] == 0;
    // For the DC term both cosine factors are sqrt(0.5) / 2, and their product is 1/8. A
    // coefficient of 80 thus fills the block with 10 + 128 = 138.
    if (flat)
    {
        // Only the DC term: every sample is DC / 8.
        const std::uint8_t v = clampByte(static_cast<float>(coef[0]) / 8.0f + 128.0f);
        std::memset(out, v, 64);
        return;
    }
    // Built once, when the first block that is not flat arrives.
    static const IdctTable table;
    float rows[64];
    // The transform is separable: this pass turns each row's horizontal frequencies into columns
    // of samples, and the next does the same vertically on the result. Rounding waits until the
    // end, so the passes add no rounding to whole numbers in between.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            float s = 0.0f;
            for (int u = 0; u < 8; ++u)
                s += table.c[x][u] * static_cast<float>(coef[y * 8 + u]);
            rows[y * 8 + x] = s;
        }
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
        {
            float s = 0.0f;
            for (int v = 0; v < 8; ++v)
                s += table.c[y][v] * rows[v * 8 + x];
            out[y * 8 + x] = clampByte(s + 128.0f);
        }
}

// Writes one MCU at its place in the picture. Pixels beyond the right or bottom edge are dropped,
// as the coded data covers whole MCUs even when the picture's size is not a multiple of 16.
void toRgb(const std::uint8_t* ys, const std::uint8_t* cb, const std::uint8_t* cr, std::uint32_t mcuX,
           std::uint32_t mcuY, std::uint32_t width, std::uint32_t height, std::uint8_t* rgb)
{
    for (std::uint32_t y = 0; y < 16; ++y)
    {
        const std::uint32_t py = mcuY * 16 + y;
        if (py >= height)
            break;
        for (std::uint32_t x = 0; x < 16; ++x)
        {
            const std::uint32_t px = mcuX * 16 + x;
            if (px >= width)
                break;
            // Y blocks: top left, top right, bottom left, bottom right.
            const std::uint32_t block = (y / 8) * 2 + x / 8;
            // For x = 9, y = 3 this is block 1, row 3, column 1, or ys[89]; the chroma sample is
            // at row 1, column 4, shared by the 2x2 pixels around it.
            const float l = ys[block * 64 + (y % 8) * 8 + x % 8];
            const float b = static_cast<float>(cb[(y / 2) * 8 + x / 2]) - 128.0f;
            const float r = static_cast<float>(cr[(y / 2) * 8 + x / 2]) - 128.0f;
            std::uint8_t* p = rgb + (static_cast<std::size_t>(py) * width + px) * 3;
            p[0] = clampByte(l + 1.402f * r);
            p[1] = clampByte(l - 0.344136f * b - 0.714136f * r);
            p[2] = clampByte(l + 1.772f * b);
        }
    }
}

// Expects readScanHeader to have succeeded. Pixels are written MCU by MCU, so a failure part way
// leaves rgb partly filled.
bool decodeScan(Decoder& d, std::uint32_t width, std::uint32_t height, std::uint8_t* rgb)
{
    // Rounded up to cover the edges: a width of 100 takes 7 MCUs, 112 pixels.
    const std::uint32_t mcusX = (width + 15) / 16, mcusY = (height + 15) / 16;
    const std::uint32_t total = mcusX * mcusY;
    std::int32_t coef[64];
    std::uint8_t ys[4 * 64], cb[64], cr[64];
    std::uint32_t restarts = 0;
    for (std::uint32_t m = 0; m < total; ++m)
    {
        // Markers stand only between intervals, not before the first MCU or after the last. With
        // an interval of 4 and 10 MCUs they are expected before MCU 4 and MCU 8.
        if (d.restartInterval && m > 0 && m % d.restartInterval == 0 && !d.restart(restarts++))
            return false;
        for (std::uint32_t b = 0; b < 4; ++b)
        {
            if (!d.decodeBlock(d.comps[0], coef))
                return false;
            inverseDct(coef, ys + b * 64);
        }
        if (!d.decodeBlock(d.comps[1], coef))
            return false;
        inverseDct(coef, cb);
        if (!d.decodeBlock(d.comps[2], coef))
            return false;
        inverseDct(coef, cr);
        toRgb(ys, cb, cr, m % mcusX, m / mcusX, width, height, rgb);
    }
    // The last byte's unused bits are padding; the image ends next.
    d.bitCount = 0;
    // Extra 0xFF fill bytes may precede a marker; this stops on the last one, the one that belongs
    // to the marker's code.
    while (d.pos + 1 < d.size && d.data[d.pos] == 0xFF && d.data[d.pos + 1] == 0xFF)
        ++d.pos;
    if (d.pos + 2 > d.size || d.data[d.pos] != 0xFF || d.data[d.pos + 1] != 0xD9)
        return d.fail(d.pos, "the end of the picture (0xFFD9) expected after its coded data");
    return true;
}

} // namespace

// rgb must have room for width * height * 3 bytes, and the picture must match that size exactly.
// error is written only on failure. Success is possible only through the scan; nothing is written
// to rgb before it.
bool movieDecodePicture(const std::uint8_t* picture, std::size_t size, std::uint32_t width,
                        std::uint32_t height, std::uint8_t* rgb, MovieError& error)
{
    Decoder d;
    d.data = picture;
    d.size = size;
    d.error = &error;
    if (size < 2 || picture[0] != 0xFF || picture[1] != 0xD8)
        return d.fail(0, "the picture does not start with a JPEG start of image (0xFFD8)");
    d.pos = 2;
    for (;;)
    {
        if (d.pos + 2 > size)
            return d.fail(d.pos, "the picture ends before its coded data");
        if (picture[d.pos] != 0xFF)
            return d.fail(d.pos, "a marker expected, 0x%02X found", picture[d.pos]);
        const std::uint8_t code = picture[d.pos + 1];
        if (code == 0xFF)
        {
            // Moves on by one byte only, so that the last 0xFF of a run is paired with the code
            // after it.
            ++d.pos; // fill byte
            continue;
        }
        const std::size_t marker = d.pos;
        // The segment readers expect pos on the length field.
        d.pos += 2;
        bool ok = true;
        switch (code)
        {
        case 0xDB:
            ok = d.readQuant();
            break;
        case 0xC4:
            ok = d.readHuffman();
            break;
        case 0xC0:
            ok = d.readFrame(width, height);
            break;
        case 0xDD:
            ok = d.readRestart();
            break;
        case 0xDA:
            // The scan is the last thing read: decodeScan itself checks for the end marker, and
            // bytes after that are not looked at.
            return d.readScanHeader() && decodeScan(d, width, height, rgb);
        case 0xFE:
        {
            std::size_t length = 0, at = 0;
            // Called only to move pos past the segment; the length and body are not used.
            ok = d.segment(length, at);
            break;
        }
        default:
            if (code >= 0xE0 && code <= 0xEF)
            {
                std::size_t length = 0, at = 0;
                ok = d.segment(length, at);
                break;
            }
            // 0xC4, 0xC8 and 0xCC lie in this range but are not frame types, so the message about
            // frames would be wrong for them.
            if (code >= 0xC1 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC)
                return d.fail(marker, "frame type 0xFF%02X is not baseline (progressive, lossless, extended or "
                                      "arithmetic coding)",
                              code);
            return d.fail(marker, "marker 0xFF%02X where a table, frame or scan was expected", code);
        }
        if (!ok)
            return false;
    }
}

} // namespace pl
