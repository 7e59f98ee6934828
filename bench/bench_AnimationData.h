#pragma once
// What the animation benchmarks play: a repeatable number generator, a model
// of chained bones (every eighth starts a new chain from the root) and a 2 s
// clip that animates every bone with 60 position and rotation keys and 4
// scale keys.
#include <cstdint>
#include <string>

#include "tools/anim/animformat.h"

namespace benchanim
{
// A small repeatable generator: a number below n.
struct Numbers
{
    explicit Numbers(std::uint32_t seed) : x(seed) {}
    std::uint32_t operator()(std::uint32_t n)
    {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % n;
    }
    std::uint32_t x;
};

inline animformat::Model chainModel(int bones)
{
    animformat::Model m;
    for (int b = 0; b < bones; ++b)
    {
        animformat::Bone bone;
        bone.name = "b" + std::to_string(b);
        bone.pose = {0, 0.1f, 0, 1, 0, 0, 0, 1};
        bone.parent = b == 0 ? 255 : static_cast<std::uint32_t>(b % 8 == 0 ? 0 : b - 1);
        m.bones.push_back(bone);
    }
    return m;
}

inline animformat::Clip everyBoneClip(Numbers& next, int bones, float seconds)
{
    animformat::Clip c;
    c.duration = seconds;
    c.boneMax = {1, 1, 1, 0};
    c.rootMax = {1, 1, 1, 0};
    c.scaleMin = 0.5f;
    c.scaleMax = 1.5f;
    for (int b = 0; b < bones; ++b)
    {
        c.boneMap.push_back(static_cast<std::uint8_t>(b));
        animformat::BoneTrack t;
        const std::uint32_t keys = 60;
        for (std::uint32_t k = 0; k < keys; ++k)
        {
            const auto time = static_cast<std::uint16_t>(k * 65535 / (keys - 1));
            t.positionTimes.push_back(time);
            t.rotationTimes.push_back(time);
            for (auto& plane : t.positions)
                plane.push_back(static_cast<std::uint16_t>(next(256)));
            t.rotations.push_back(0xE0000000u | (next(1024) << 19) | (next(1024) << 9) | next(512));
        }
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            t.scaleTimes.push_back(static_cast<std::uint16_t>(k * 65535 / 3));
            t.scales.push_back(static_cast<std::uint16_t>(next(256)));
        }
        c.bones.push_back(t);
    }
    return c;
}
} // namespace benchanim
