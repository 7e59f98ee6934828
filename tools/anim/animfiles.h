#pragma once
// What the data tools that write models and clips (animpack, objectanims)
// share: the demo actor's skeleton, the packing of a turn about z, and the
// writing of model and clip files (a clip's maps fitted to the models it
// plays on), saying which file failed on standard error with the tool's
// name.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/anim/animformat.h"

namespace animformat
{
// A rotation about z by a quarter turn times fraction (its size, 0..1) in
// the clip format's packing: the sign bits keep x and y positive (positive
// false turns the other way), a holds 1023 x the half angle's share of a
// quarter turn, which puts the axis on z.
inline std::uint32_t rotationAboutZ(double fraction, bool positive)
{
    const auto a = static_cast<std::uint32_t>(std::lround(1023 * std::fabs(fraction) / 2));
    return (positive ? 0xE0000000u : 0xC0000000u) | a << 19;
}

// A rotation about x by angle radians (0 to pi) in the same packing: the
// second and third angles at a quarter turn put the axis on x; positive
// false turns the other way (x negative).
inline std::uint32_t rotationAboutX(double angle, bool positive)
{
    const auto a = static_cast<std::uint32_t>(std::lround(1023 * std::fabs(angle) / 3.14159265358979));
    return (positive ? 0xE0000000u : 0x60000000u) | a << 19 | 1023u << 9 | 511u;
}

// The demo actor's model (animpack's DEMO.TMF), which the animation
// gallery's dancer extends: a small standing skeleton, one skinned body
// and a rigid hat on the head.
inline Model demoActor()
{
    Model m;
    m.bones = {
        {"root", IDENTITY, 255, 0},
        {"hips", {0, 0, 0.5f, 1, 0, 0, 0, 1}, 0, 0},
        {"spine", {0, 0, 0.4f, 1, 0, 0, 0, 1}, 1, 0},
        {"head", {0, 0, 0.5f, 1, 0, 0, 0, 1}, 2, 0},
        {"arm_l", {0.3f, 0, 0.3f, 1, 0, 0, 0, 1}, 2, 0},
        {"arm_r", {-0.3f, 0, 0.3f, 1, 0, 0, 0, 1}, 2, 0},
        // Half a unit in front (the model faces -y) at chest height.
        {"DamageNode", {0, -0.5f, 0.7f, 1, 0, 0, 0, 1}, 0, 0},
    };
    m.skinned = {{IDENTITY, {1, 2, 3, 4, 5}}};
    m.rigid = {{{0, 0, 0.2f, 1, 0, 0, 0, 1}, 3}};
    return m;
}

// The tutorial hero's model (animpack's TUTOR.TMF): the demo actor with an
// "AnimNode" bone at its root, where a standard hero fixes what floats over
// him (the tutorial's button prompts, 10 units up the bone). The bone is a
// quarter of the root's size, the demo actor being that much smaller than
// the heroes those offsets are meant for: a prompt floats 2.5 units above
// the root, over the hat. It comes last, so the demo actor's clips and
// mesh, which name bones by their places, fit it unchanged.
inline Model tutorActor()
{
    Model m = demoActor();
    m.bones.push_back({"AnimNode", {0, 0, 0, 0.25f, 0, 0, 0, 1}, 0, 0});
    return m;
}

inline bool save(const char* tool, const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
    return static_cast<bool>(out);
}

// The clip is written with its maps fitted to every model it plays on (the
// models of the actor templates that name it).
inline bool saveClip(const char* tool, const std::string& path, Clip clip, const std::vector<Model>& models)
{
    for (const Model& model : models)
        fitMaps(clip, model);
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!file(clip, bytes, error))
    {
        std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), error.c_str());
        return false;
    }
    return save(tool, path, bytes);
}
} // namespace animformat
