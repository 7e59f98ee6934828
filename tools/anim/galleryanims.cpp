// The animation gallery's dancer: model and clips (see galleryanims.h).
#include "tools/anim/galleryanims.h"

#include <cmath>
#include <utility>
#include <vector>

#include "tools/anim/animfiles.h"

namespace galleryanims
{
namespace
{
using animformat::IDENTITY;
constexpr const char* TOOL = "animpack";
constexpr double PI = 3.14159265358979;
// The billboard mode that turns a bone's axes to face the eye.
constexpr std::uint32_t FACE_THE_EYE = 2;
// The card bone's index and its group.
constexpr std::uint8_t CARD_BONE = 7;

// The demo actor with the card bone above the head and its rigid group.
animformat::Model dancer()
{
    animformat::Model m = animformat::demoActor();
    m.bones.push_back({"card", {0, 0, 0.9f, 1, 0, 0, 0, 1}, 3, FACE_THE_EYE});
    m.rigid.push_back({IDENTITY, CARD_BONE});
    return m;
}

std::uint16_t keyTime(int k, int keys)
{
    return static_cast<std::uint16_t>(k * 65535 / keys);
}

// The sway: tracks 0 (spine: turn about z), 1 (head: scale 0.8 to 1.3),
// 2 (texture: the card's U offset) and 3 (material: the body's emissive
// colour).
animformat::Clip sway()
{
    animformat::Clip c;
    c.duration = SWAY_SECONDS;
    c.boneMin = {-0.1f, -0.1f, -0.1f, 0};
    c.boneMax = {0.1f, 0.1f, 0.1f, 0};
    c.scaleMin = 0.8f;
    c.scaleMax = 1.3f;
    c.textureMin = CARD_OFFSET_MIN;
    c.textureMax = CARD_OFFSET_MAX;
    c.boneMap = {255, 255, 0, 1, 255, 255, 255, 255};
    c.textureMap = {255, 255, 2};
    c.materialMap = {3, 255, 255};
    animformat::BoneTrack spine, head;
    constexpr int KEYS = 8;
    for (int k = 0; k <= KEYS; ++k)
    {
        const double phase = std::sin(k * 2 * PI / KEYS);
        spine.rotationTimes.push_back(keyTime(k, KEYS));
        spine.rotations.push_back(animformat::rotationAboutZ(0.3 * std::fabs(phase), phase >= 0));
        head.scaleTimes.push_back(keyTime(k, KEYS));
        head.scales.push_back(static_cast<std::uint16_t>(std::lround(127.5 + 127.5 * phase)));
    }
    spine.positionTimes = {0};
    spine.positions = {{{128}, {128}, {128}}};
    head.positionTimes = {0};
    head.positions = {{{128}, {128}, {128}}};
    head.rotationTimes = {0};
    head.rotations = {0xE0000000u};
    c.bones = {spine, head};

    // Texture channels: rotation, U offset, V offset, U scale, V scale.
    animformat::PropertyTrack card;
    card.times[1] = {0, 65535};
    card.values = {0, 255};
    c.textures = {card};

    // Material channels: alpha, then the ambient, diffuse, specular and
    // emissive colours (each its red, green and blue planes).
    animformat::PropertyTrack body;
    body.times[4] = {0, 32767, 65535};
    body.values = {0, EMISSIVE_RED_PEAK, 0, 0, 0, 0, 0, 0, 0};
    c.materials = {body};
    return c;
}

animformat::Clip wave()
{
    animformat::Clip c;
    c.duration = 1.0f;
    c.boneMap = {255, 255, 255, 255, 255, 0, 255, 255};
    c.textureMap = {255, 255, 255};
    c.materialMap = {255, 255, 255};
    animformat::BoneTrack arm;
    constexpr int KEYS = 4;
    for (int k = 0; k <= KEYS; ++k)
    {
        arm.rotationTimes.push_back(keyTime(k, KEYS));
        arm.rotations.push_back(animformat::rotationAboutX(k % 2 ? 2.4 : 1.6, true));
    }
    c.bones = {arm};
    return c;
}
} // namespace

bool write(const std::string& folder)
{
    return animformat::save(TOOL, folder + "/DANCER.TMF", animformat::model(dancer())) &&
           animformat::saveClip(TOOL, folder + "/DSWAY.TAF", sway()) &&
           animformat::saveClip(TOOL, folder + "/DWAVE.TAF", wave());
}
} // namespace galleryanims
