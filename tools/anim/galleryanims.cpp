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
// 2 (texture: every channel of the card's texture transform) and 3
// (material: every channel of the body's material).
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
    // The card turns a little and back (to CARD_TURN_MAX_BYTE of the range
    // at 1 s), its stripes slide along U once a clip, its V offset stays 0,
    // its U scale 1 and its V scale narrows to a half and widens again
    // (seen on the turned stripes).
    animformat::PropertyTrack card;
    card.times[0] = {0, 32767, 65535};
    card.times[1] = {0, 65535};
    card.times[2] = {0};
    card.times[3] = {0};
    card.times[4] = {0, 32767, 65535};
    card.values = {0, CARD_TURN_MAX_BYTE, 0, 0, 255, 0, 255, 255, 128, 255};
    c.textures = {card};

    // Material channels: alpha, then the ambient, diffuse, specular and
    // emissive colours (each its red, green and blue planes). The body
    // fades to BODY_ALPHA_MIN and back, its ambient stays white and its
    // specular black (one key each: set once), its diffuse colour runs
    // from orange to violet and back and its emissive colour from black to
    // red and back.
    animformat::PropertyTrack body;
    body.times[0] = {0, 32767, 65535};
    body.times[1] = {0};
    body.times[2] = {0, 32767, 65535};
    body.times[3] = {0};
    body.times[4] = {0, 32767, 65535};
    body.values = {255, BODY_ALPHA_MIN, 255,
                   255, 255, 255,
                   DIFFUSE_FROM[0], DIFFUSE_TO[0], DIFFUSE_FROM[0],
                   DIFFUSE_FROM[1], DIFFUSE_TO[1], DIFFUSE_FROM[1],
                   DIFFUSE_FROM[2], DIFFUSE_TO[2], DIFFUSE_FROM[2],
                   0, 0, 0,
                   0, EMISSIVE_RED_PEAK, 0, 0, 0, 0, 0, 0, 0};
    c.materials = {body};
    c.tags = {{BOW_TAG_TIME, BOW_TAG}};
    return c;
}

// The bow: track 0 turns the spine about x, forward to BOW_ANGLE and up
// again.
animformat::Clip bow()
{
    animformat::Clip c;
    c.duration = BOW_SECONDS;
    c.boneMap = {255, 255, 0, 255, 255, 255, 255, 255};
    c.textureMap = {255, 255, 255};
    c.materialMap = {255, 255, 255};
    animformat::BoneTrack spine;
    spine.rotationTimes = {0, 32767, 65535};
    spine.rotations = {animformat::rotationAboutX(0.0, true), animformat::rotationAboutX(BOW_ANGLE, true),
                       animformat::rotationAboutX(0.0, true)};
    c.bones = {spine};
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
    const animformat::Model model = dancer();
    return animformat::save(TOOL, folder + "/DANCER.TMF", animformat::model(model)) &&
           animformat::saveClip(TOOL, folder + "/DSWAY.TAF", sway(), {model}) &&
           animformat::saveClip(TOOL, folder + "/DWAVE.TAF", wave(), {model}) &&
           animformat::saveClip(TOOL, folder + "/DBOW.TAF", bow(), {model});
}
} // namespace galleryanims
