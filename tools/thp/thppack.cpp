// thppack: writes a THP movie of a title card and a chord on each track
// (see thpWriter.h).
//
//   thppack OUT.THP [--title TEXT] [--frames N] [--rate FPS] [--size WxH]
//                   [--video-type T] [--no-audio] [--channels C]
//                   [--frequency HZ] [--tracks N] [--samples PER_FRAME]
//                   [--counting-sound] [--damage FRAME]
//
// --counting-sound writes the counting samples instead of the chord.
// --damage FRAME writes a movie whose record FRAME gives a wrong size for
// the record after it (see thpWriter.h), for the player's refusal of a
// damaged movie.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/thp/thpWriter.h"

namespace
{

// Returns 2, so a caller can tell a bad command line from the 1 that main returns when the file
// cannot be written.
int usage()
{
    std::fprintf(stderr, "usage: thppack OUT.THP [--title TEXT] [--frames N] [--rate FPS] [--size WxH]\n"
                         "               [--video-type T] [--no-audio] [--channels C] [--frequency HZ]\n"
                         "               [--tracks N] [--samples PER_FRAME] [--counting-sound] [--damage FRAME]\n");
    return 2;
}

// Takes a whole decimal number that fits 32 bits. "12x" is refused because strtoul stops at the x,
// and out keeps its old value on every refusal.
bool number(const char* text, std::uint32_t& out)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    // An empty text needs its own test: strtoul leaves end on the terminator, so *end alone would
    // accept it as 0. The upper bound matters where unsigned long has 64 bits, as 4294967296 would
    // be cut to 0 by the cast.
    if (!text[0] || *end || v > 0xFFFFFFFFul)
        return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The output name must come first; an option in its place is refused rather than used as a
    // file name.
    if (argc < 2 || argv[1][0] == '-')
        return usage();
    thp::MovieSpec spec;
    spec.sound = thp::SOUND_CHORD;
    for (int i = 2; i < argc; ++i)
    {
        const char* opt = argv[i];
        if (std::strcmp(opt, "--no-audio") == 0)
        {
            spec.audio = false;
            continue;
        }
        if (std::strcmp(opt, "--counting-sound") == 0)
        {
            spec.sound = thp::SOUND_COUNTING;
            continue;
        }
        // The two options without a value have already gone on to the next argument, so whatever
        // gets here needs one, and an option at the very end is an error.
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        bool ok = true;
        // The branches store into spec before the range is checked. A refused value does no harm
        // there, because main returns before the movie is made.
        if (std::strcmp(opt, "--frames") == 0)
            ok = number(value, spec.frames) && spec.frames > 0;
        else if (std::strcmp(opt, "--rate") == 0)
        {
            char* end = nullptr;
            spec.frameRate = std::strtof(value, &end);
            // An empty value also leaves end on the terminator, but it reads as 0 and fails the
            // lower bound. NaN fails both comparisons.
            ok = *end == '\0' && spec.frameRate >= 1.0f && spec.frameRate <= 120.0f;
        }
        else if (std::strcmp(opt, "--size") == 0)
            ok = std::sscanf(value, "%ux%u", &spec.width, &spec.height) == 2 && spec.width > 0 &&
                 spec.height > 0 && spec.width <= 1024 && spec.height <= 1024;
        else if (std::strcmp(opt, "--video-type") == 0)
            ok = number(value, spec.videoType) && spec.videoType <= 2;
        else if (std::strcmp(opt, "--channels") == 0)
            ok = number(value, spec.channels) && spec.channels >= 1 && spec.channels <= 2;
        else if (std::strcmp(opt, "--frequency") == 0)
            ok = number(value, spec.frequency) && spec.frequency > 0 && spec.frequency <= 96000;
        else if (std::strcmp(opt, "--tracks") == 0)
            ok = number(value, spec.tracks) && spec.tracks >= 1 && spec.tracks <= 16;
        else if (std::strcmp(opt, "--samples") == 0)
            ok = number(value, spec.samplesPerFrame) && spec.samplesPerFrame <= 48000;
        else if (std::strcmp(opt, "--title") == 0)
        {
            spec.title = value;
            // One character outside the set refuses the title: "Part 2" fails at its small
            // letters, "PART 2" passes.
            for (const char c : spec.title)
                ok = ok && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ' ');
        }
        else if (std::strcmp(opt, "--damage") == 0)
            ok = number(value, spec.damagedFrame);
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "thppack: bad option %s %s\n", opt, value);
            return usage();
        }
    }

    // The movie is built in memory before the file is opened, so a bad option leaves an existing
    // file as it was.
    const std::vector<std::uint8_t> bytes = thp::writeMovie(spec);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f)
    {
        std::fprintf(stderr, "thppack: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its result counts too, since
    // buffered bytes may only fail to reach the disk when they are flushed here.
    if (std::fclose(f) != 0 || !ok)
    {
        std::fprintf(stderr, "thppack: write error on %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %u frames at %g fps, %ux%u, %s, %zu bytes\n", argv[1], spec.frames,
                static_cast<double>(spec.frameRate), spec.width, spec.height,
                spec.audio ? "with sound" : "silent", bytes.size());
    return 0;
}
