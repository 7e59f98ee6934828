// animpack FOLDER [TUTORFOLDER]: writes the demo disc's actor into FOLDER: its model file
// DEMO.TMF (a small standing skeleton whose feet are half a unit below its
// root, the height a character's body rides above the floor, so that the
// wearer stands on the floor; one skinned body and a rigid hat,
// and a "DamageNode" bone in front of the chest from which the wearer's
// melee attacks reach out) and seven clips, IDLE.TAF (breathing: the spine
// sways, the root bobs), WAVE.TAF (the right arm waves, with a "wave" tag at
// its top), JUMP.TAF (the root rises 3.5 units in 0.5 s and stays there: a
// hero whose animation drive is on leaves the ground by it and then falls),
// ATTACK.TAF (the right arm swings across in 0.5 s), HIT.TAF (the spine
// twists back and returns in 0.4 s), DIE.TAF (the body falls over
// backwards in 0.6 s and stays down) and FALL.TAF (the arms flung up and
// forward beside the head, flailing, a loop of 0.6 s). The actor's
// template, DEMO.XML, is written by hand in the data folder. Beside them go the animation gallery's dancer and its
// clips (galleryanims.h). Into TUTORFOLDER (FOLDER when not given) goes
// the tutorial hero's model
// TUTOR.TMF: the demo actor's with an "AnimNode" bone more (its template,
// TUTOR.XML, is written by hand too).
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/anim/animfiles.h"
#include "tools/anim/galleryanims.h"

namespace
{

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
    c.boneMap = {0, 255, 1, 255, 255, 255, 255};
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
    animformat::Clip c = clipOf(1.5f, {255, 255, 255, 255, 255, 0, 255});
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

// A clip of the given length that moves only the root, straight up and
// down through the given heights (bytes of the clip's root range), one key
// each, evenly over the clip.
animformat::Clip rootHeights(float duration, float low, float high, const std::vector<std::uint16_t>& heights)
{
    animformat::Clip c = clipOf(duration, {0, 255, 255, 255, 255, 255, 255});
    c.rootMin = {0, 0, low, 0};
    c.rootMax = {0, 0, high, 0};
    animformat::BoneTrack root;
    const int keys = static_cast<int>(heights.size()) - 1;
    for (int k = 0; k <= keys; ++k)
    {
        root.positionTimes.push_back(static_cast<std::uint16_t>(k * 65535 / keys));
        root.positions[0].push_back(0);
        root.positions[1].push_back(0);
        root.positions[2].push_back(heights[static_cast<std::size_t>(k)]);
    }
    root.rotationTimes = {0};
    root.rotations = {0xE0000000u};
    c.bones = {root};
    return c;
}

animformat::Clip jump()
{
    // A quarter sine: fast off the ground, slowing to a stop at the top. The
    // way down is the wearer's fall: the clip only takes him up, three and a
    // half units, so that he rises clear of the highest platform of the demo
    // level (top 3 units up) with room for the ground probe above it.
    std::vector<std::uint16_t> heights;
    for (int k = 0; k <= 8; ++k)
        heights.push_back(static_cast<std::uint16_t>(std::lround(255 * std::sin(k * 3.14159265358979 / 16))));
    return rootHeights(0.5f, 0.0f, 3.5f, heights);
}

// One bone of the skeleton turns about z through the given shares of a
// quarter turn, one key each, evenly over the clip.
animformat::Clip turn(float duration, std::size_t bone, const std::vector<double>& angles)
{
    std::vector<std::uint8_t> map(7, 255);
    map[bone] = 0;
    animformat::Clip c = clipOf(duration, map);
    animformat::BoneTrack track;
    const int keys = static_cast<int>(angles.size()) - 1;
    for (int k = 0; k <= keys; ++k)
    {
        const double a = angles[static_cast<std::size_t>(k)];
        track.rotationTimes.push_back(static_cast<std::uint16_t>(k * 65535 / keys));
        track.rotations.push_back(animformat::rotationAboutZ(std::fabs(a), a >= 0));
    }
    track.positionTimes = {0};
    track.positions = {{{128}, {128}, {128}}};
    c.bones = {track};
    return c;
}

// The right arm swings across the front and back.
animformat::Clip attack()
{
    return turn(0.5f, 5, {0.0, 0.5, 0.9, 0.3, 0.0});
}

// The spine twists back and returns.
animformat::Clip hit()
{
    return turn(0.4f, 2, {0.0, -0.3, 0.0});
}

// The body falls over backwards: the hips turn a little short of a quarter
// turn about x, the head going back (+y, the model facing -y), in 0.6 s of
// the 1 s clip, and stay there. (The root's own motion is the wearer's
// movement, which a dying hero does not take, so the fall is the hips'.)
animformat::Clip die()
{
    animformat::Clip c = clipOf(1.0f, {255, 0, 255, 255, 255, 255, 255});
    c.boneMin = {-0.1f, -0.1f, -0.1f, 0};
    c.boneMax = {0.1f, 0.1f, 0.1f, 0};
    animformat::BoneTrack hips;
    const double fall = 1.4; // radians
    for (int k = 0; k <= 6; ++k)
    {
        const double share = k >= 6 ? 1.0 : std::sin(k * 3.14159265358979 / 12);
        hips.rotationTimes.push_back(static_cast<std::uint16_t>(k * 65535 * 6 / 10 / 6));
        hips.rotations.push_back(animformat::rotationAboutX(fall * share, false));
    }
    hips.rotationTimes.push_back(65535);
    hips.rotations.push_back(animformat::rotationAboutX(fall, false));
    hips.positionTimes = {0};
    hips.positions = {{{128}, {128}, {128}}};
    c.bones = {hips};
    return c;
}

// Falling: both arms thrown up and forward over the head, beating out of
// step, the left arm high when the right is low. (The arms hang from their
// shoulders; a turn about x the negative way takes the hand forward, -y,
// and on up.) The clip loops while the wearer falls.
animformat::Clip fall()
{
    animformat::Clip c = clipOf(0.6f, {255, 255, 255, 255, 0, 1, 255});
    const double low = 2.3, high = 2.8; // radians from hanging down
    animformat::BoneTrack left, right;
    for (int k = 0; k <= 4; ++k)
    {
        const auto time = static_cast<std::uint16_t>(k * 65535 / 4);
        const bool up = k % 2 == 0;
        left.rotationTimes.push_back(time);
        left.rotations.push_back(animformat::rotationAboutX(up ? high : low, false));
        right.rotationTimes.push_back(time);
        right.rotations.push_back(animformat::rotationAboutX(up ? low : high, false));
    }
    // A bone's track gives its whole local place, not an offset from its
    // rest: each arm stays on its shoulder, 0.3 out (left +x, right -x) and
    // 0.3 up from the spine, at the ends and bottom of the clip's range.
    c.boneMin = {-0.3f, 0.0f, 0.3f, 0};
    c.boneMax = {0.3f, 0.1f, 0.4f, 0};
    left.positionTimes = {0};
    left.positions = {{{255}, {0}, {0}}};
    right.positionTimes = {0};
    right.positions = {{{0}, {0}, {0}}};
    c.bones = {left, right};
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: animpack FOLDER [TUTORFOLDER]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string tutor = argc == 3 ? argv[2] : folder;
    const animformat::Model demo = animformat::demoActor(), tutorial = animformat::tutorActor();
    bool ok = animformat::save("animpack", folder + "/DEMO.TMF", animformat::model(demo)) &&
              animformat::save("animpack", tutor + "/TUTOR.TMF", animformat::model(tutorial));
    // The demo actor's clips play on the tutorial hero too.
    const std::pair<const char*, animformat::Clip> clips[] = {
        {"IDLE.TAF", idle()}, {"WAVE.TAF", wave()}, {"JUMP.TAF", jump()}, {"ATTACK.TAF", attack()},
        {"HIT.TAF", hit()},   {"DIE.TAF", die()},   {"FALL.TAF", fall()},
    };
    for (const auto& [name, clip] : clips)
        ok = ok && animformat::saveClip("animpack", folder + "/" + name, clip, {demo, tutorial});
    return ok && galleryanims::write(folder) ? 0 : 1;
}
