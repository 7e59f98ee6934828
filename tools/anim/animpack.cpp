// animpack FOLDER: writes the demo disc's actor into FOLDER: its model file
// DEMO.TMF (a small standing skeleton, one skinned body and a rigid hat)
// and two clips, IDLE.TAF (breathing: the spine sways, the root bobs) and
// WAVE.TAF (the right arm waves, with a "wave" tag at its top). The actor's
// template, DEMO.XML, is written by hand in the data folder.
#include <cmath>
#include <cstdio>
#include <string>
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
    animformat::Clip c;
    c.duration = 1.5f;
    c.boneMap = {255, 255, 255, 255, 255, 0};
    c.textureMap = {255, 255};
    c.materialMap = {255, 255};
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
                    animformat::saveClip("animpack", folder + "/WAVE.TAF", wave());
    return ok ? 0 : 1;
}
