// bankpack: builds a sound bank (.XSB) or a wave bank (.XWB) from a text
// description.
//
//   bankpack DESCRIPTION OUTPUT
//
// A sound bank description:
//
//   soundbank NAME
//   wavebanks NAME...                      the wave-bank names, indexed from 0
//   block3d MIN MAX SCALE ROLLOFF MODE     a 3-D block (mode 2: non-positional)
//   cue NAME SOUND | cue NAME none | cue NAME table TYPE SOUND:WEIGHT...
//   sound simple WAVE BANK [volume V] [pitch P] [3d BLOCK]
//   sound table TYPE WAVE:BANK:WEIGHT... [volume V] [pitch P] [3d BLOCK]
//   sound tracks [volume V] [pitch P] [3d BLOCK]
//     track                                 then its events:
//     play MS WAVE BANK [loop N] [vary PL PH VL VH START]   (N -1: endless;
//                                          vary: a complex play with pitch and
//                                          volume ranges and a start spread)
//     playtable MS TYPE WAVE:BANK:WEIGHT... [loop N] [vary PL PH VL VH START]
//     stop MS | loopstart MS COUNT | marker MS | pitch MS | volume MS
//
// TYPE is ordered, random or norepeat; weights are percent; volume counts
// -0.16 dB steps (0..511), pitch 1/4096 octave.
//
// A wave bank description:
//
//   wavebank NAME
//   wave adpcm|pcm16|pcm8 RATE tone HERTZ AMPLITUDE SAMPLES [loop START]
//   wave adpcm|pcm16|pcm8 RATE level VALUE SAMPLES [loop START]
//
// '#' starts a comment.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/bank/bankbuild.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: bankpack DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "bankpack: %s: cannot be read\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!bankbuild::buildFromText(text.str(), bytes, error))
    {
        std::fprintf(stderr, "bankpack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
    {
        std::fprintf(stderr, "bankpack: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
