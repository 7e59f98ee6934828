#pragma once
// Files the animation fuzz targets put on their discs, made with the data
// tools' writer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/anim/animformat.h"

// A clip of the given length moving the root (one bone), its maps fitted
// to the model it plays on.
inline std::vector<std::uint8_t> fuzzRootClip(float duration, const animformat::Model& playsOn)
{
    animformat::Clip c;
    c.duration = duration;
    c.boneMax = {255, 255, 255, 0};
    c.rootMax = {255, 255, 255, 0};
    c.boneMap = {0};
    animformat::BoneTrack track;
    track.positionTimes = {0, 65535};
    track.positions = {{{0, 255}, {0, 128}, {0, 0}}};
    c.bones = {track};
    animformat::fitMaps(c, playsOn);
    std::vector<std::uint8_t> out;
    std::string error;
    if (!animformat::file(c, out, error))
        std::abort();
    return out;
}
