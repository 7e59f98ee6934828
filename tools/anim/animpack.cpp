// animpack FOLDER: writes the demo disc's actor into FOLDER: its model file
// DEMO.TMF (a small standing skeleton, one skinned body and a rigid hat)
// and three clips, IDLE.TAF (breathing: the spine sways, the root bobs),
// WAVE.TAF (the right arm waves, with a "wave" tag at its top) and JUMP.TAF
// (the root rises 1.5 units and comes back down within 0.8 s: a hero whose
// animation drive is on leaves the ground by it). The actor's template,
// DEMO.XML, is written by hand in the data folder.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/anim/animfiles.h"

namespace
{
using animformat::IDENTITY;

animformat::Model skeleton()
{
    animformat::Model m;
    m.bones = {
        {"root", IDENTITY, 255, 0},
        {"hips", {0, 0, 1.0f, 1, 0, 0, 0, 1}, 0, 0},
        {"spine", {0, 0, 0.4f, 1, 0, 0, 0, 1}, 1, 0},
        {"head", {0, 0, 0.5f, 1, 0, 0, 0, 1}, 2, 0},
        {"arm_l", {0.3f, 0, 0.3f, 1, 0, 0, 0, 1}, 2, 0},
        {"arm_r", {-0.3f, 0, 0.3f, 1, 0, 0, 0, 1}, 2, 0},
    };
    m.skinned = {{IDENTITY, {1, 2, 3, 4, 5}}};
    m.rigid = {{{0, 0, 0.2f, 1, 0, 0, 0, 1}, 3}};
    return m;
}

// A clip of the given length that moves the bones boneMap names, with no
// texture or material tracks.
animformat::Clip clipOf(float duration, std::vector<std::uint8_t> boneMap)
{
    animformat::Clip c;
    c.duration = duration;
    c.boneMap = std::move(boneMap);
    c.textureMap = {255, 255};
    c.materialMap = {255, 255};
    return c;
}

animformat::Clip idle()
{
    animformat::Clip c;
    c.duration = 2.0f;
    c.rootMin = {0, 0, -0.05f, 0};
    c.rootMax = {0, 0, 0.05f, 0};
    c.boneMin = {-0.1f, -0.1f, -0.1f, 0};
    c.boneMax = {0.1f, 0.1f, 0.1f, 0};
    c.boneMap = {0, 255, 1, 255, 255, 255};
    c.textureMap = {255, 255};
    c.materialMap = {255, 255};
    animformat::BoneTrack root;
    animformat::BoneTrack spine;
    for (int k = 0; k <= 8; ++k)
    {
        const auto time = static_cast<std::uint16_t>(k * 65535 / 8);
        const double phase = std::sin(k * 3.14159265358979 / 4);
        root.positionTimes.push_back(time);
        root.positions[0].push_back(128);
        root.positions[1].push_back(128);
        root.positions[2].push_back(static_cast<std::uint16_t>(std::lround(127.5 + 127.5 * phase)));
        spine.rotationTimes.push_back(time);
        spine.rotations.push_back(animformat::rotationAboutZ(0.05 * std::fabs(phase), phase >= 0));
    }
    root.rotationTimes = {0};
    root.rotations = {0xE0000000u};
    spine.positionTimes = {0};
    spine.positions = {{{128}, {128}, {128}}};
    c.bones = {root, spine};
    return c;
}

animformat::Clip wave()
{
    animformat::Clip c = clipOf(1.5f, {255, 255, 255, 255, 255, 0});
    animformat::BoneTrack arm;
    for (int k = 0; k <= 6; ++k)
    {
        arm.rotationTimes.push_back(static_cast<std::uint16_t>(k * 65535 / 6));
        arm.rotations.push_back(animformat::rotationAboutZ(k % 2 ? 0.6 : 0.3, true));
    }
    c.bones = {arm};
    c.tags = {{32767, "wave"}};
    return c;
}

animformat::Clip jump()
{
    animformat::Clip c = clipOf(0.8f, {0, 255, 255, 255, 255, 255});
    c.rootMin = {0, 0, 0, 0};
    c.rootMax = {0, 0, 1.5f, 0};
    animformat::BoneTrack root;
    // Half a sine: up from the ground and back to exactly where it started.
    for (int k = 0; k <= 8; ++k)
    {
        root.positionTimes.push_back(static_cast<std::uint16_t>(k * 65535 / 8));
        root.positions[0].push_back(0);
        root.positions[1].push_back(0);
        root.positions[2].push_back(static_cast<std::uint16_t>(
            k % 8 == 0 ? 0 : std::lround(255 * std::sin(k * 3.14159265358979 / 8))));
    }
    root.rotationTimes = {0};
    root.rotations = {0xE0000000u};
    c.bones = {root};
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: animpack FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = animformat::save("animpack", folder + "/DEMO.TMF", animformat::model(skeleton())) &&
                    animformat::saveClip("animpack", folder + "/IDLE.TAF", idle()) &&
                    animformat::saveClip("animpack", folder + "/WAVE.TAF", wave()) &&
                    animformat::saveClip("animpack", folder + "/JUMP.TAF", jump());
    return ok ? 0 : 1;
}
