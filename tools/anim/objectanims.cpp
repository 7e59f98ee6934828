// objectanims FOLDER: writes the models and clips of the demo level's game
// objects into FOLDER (their actor templates, *.XML, are written by hand in
// data/main/OBJECTS):
//   GRUNT.TMF  the enemy: a squat skeleton (root, hips, body, head, two arms,
//              its body's bottom half a unit below the root, the height a
//              character's body rides above the floor, so it stands on it;
//              and a "DamageNode" in front of the body from which its swing
//              reaches out) with a rigid piece on the body, the head and
//              each arm;
//   GIDLE.TAF  it breathes (the root bobs);
//   GWALK.TAF  it waddles (a quicker bob, the body sways);
//   GSWING.TAF it swings its right arm, with a "hit" tag at the blow;
//   GHIT.TAF   it flinches (the body twists back);
//   GDIE.TAF   it sinks into the ground;
//   PROP.TMF   a one-bone model, one rigid piece on its root, for the props,
//              the pickup and the stun effect;
//   FLAG.TMF   the checkpoint marker's: one bone with two pieces;
//   STILL.TAF  a still clip (their "Default");
//   SPIN.TAF   the pickup's turn-and-bob;
//   LANTERN.TMF the light gallery's lantern: a root and a "LIGHT" bone (the
//              effect's light follows it) carrying one rigid piece;
//   ORBIT.TAF  the lantern's light bone goes round a circle of
//              LANTERN_ORBIT units about the root, LANTERN_HEIGHT above it,
//              counter-clockwise seen from above, starting on +x, once in
//              LANTERN_PERIOD seconds; its tags give the effect's light its
//              reach, strength and colour and switch it on.
//   DUEL.TMF   the duel gallery's tug-of-war post: a root at the post's
//              middle carrying the post, a "ROPE" bone DUEL_ROPE_HEIGHT
//              above it carrying the rope, which reaches out towards -y
//              (the post's front), and a "GRIP" bone DUEL_GRIP_REACH in
//              front of the post, where the puller stands and is held
//              (as high as a character's root rides above the floor),
//              facing away from the post;
//   DSTART.TAF the rope is taken up: it twitches a fifth of a quarter
//              turn either way and back in half a second;
//   DPULL.TAF  the struggle, driven by its value: the rope turns evenly
//              from half a quarter turn clockwise (the value at 0, the
//              puller winning) to half a quarter turn counter-clockwise
//              (the value at its limit, the post winning) over a second;
//   DWIN.TAF   the puller wins: the rope swings on from the winning side
//              to a full quarter turn clockwise and stays there (a second);
//   DLOSE.TAF  the post wins: the rope swings the other way to a full
//              quarter turn counter-clockwise and stays there (a second).
// Their meshes are written by tools/anim/objectmeshes.
//
// objectanims --hud FOLDER: writes the HUD models' model and clips into
// FOLDER, WORLDS/HUD on the disc:
//   HUD.TMF     a root and, under it, a "BODY" bone carrying the one rigid
//               piece: a pose never moves the root (its keys serve only the
//               root motion), so the clips scale the body;
//   GROW.TAF    the HUD models' entry: the body grows from nothing to its
//               full size in a quarter second (its reverse, SHRINK.TAF, is
//               their exit);
//   NONE.TAF    the body stays shrunk to nothing (a fade before it runs);
//   HANDOVER.TAF a glyph leaving its place to the next: the body whole for
//               HANDOVER_FRAMES frames, then shrunk to nothing for one more
//               (a number's digits keep one size as they change, where a
//               shrinking glyph and a growing one stood half size a quarter
//               second);
//   ARRIVE.TAF  its successor's entry, its exact reverse: nothing for those
//               frames, then whole. Both clips start on the same frame (the
//               one text change plays both), so the new glyph shows on the
//               very frame the old one goes, whenever in its frame the
//               change came: a new glyph is in sight three or four frames
//               on, by where in the frame its text changed, and the hold
//               covers the later, where a bare hold of three left the coin
//               counter's place empty a frame and one of four drew the
//               clock's two digits over each other;
//   RANGE.TAF   a HUD bar's range: the body grows from nothing to full size
//               over one second, so a bar scrubbed to a share of it stands
//               at that share of its length.
//
// objectanims --arms FOLDER: writes the armoury gallery's gun model and its
// clip into FOLDER, ZARMS on the disc (a folder that sorts after every other):
//   GUN.TMF     a root carrying the gun's one rigid piece and, half a unit
//               along the barrel (-y, the way the holder faces), the
//               "ProjNode" bone, where its shots leave the muzzle;
//   HOLD.TAF    the gun stands still in the hand (its "BeingHeld", "Shoot"
//               and "Default");
//   BLAST.TAF   the TNT blast's half second on the props' one-bone model,
//               standing still: a "CONTACTON" tag at its start lets the
//               blast strike, a "CONTACTOFF" tag at its middle stops it;
//   SPARK.TAF   a quarter second standing still, the dummies' hit effects'
//               whole life.
//
// objectanims --foes FOLDER: writes the foes gallery's gunner's model into
// FOLDER, ZFOES on the disc:
//   GUNNER.TMF  the grunt's skeleton, pieces and all (so the grunt's mesh
//               and clips fit it), with one bone more, last: the
//               "WeaponNode" its gun is held at, in front of its right
//               arm's hand, following the arm;
//   TUMBLE.TAF  the stooge knocked flying (tools/level/gallery_foes.h), on
//               the grunt's skeleton (OBJECTS/GRUNT.TMF): over TUMBLE_SECONDS the root rises
//               TUMBLE_RISE at an even speed (the projectile's root motion)
//               while the hips pitch half a turn about x, and the tag
//               "CONTACTON" falls at TUMBLE_CONTACT.
//
// objectanims --paths FOLDER: writes the paths gallery's moving platform
// into FOLDER, ZPATHS on the disc (tools/level/gallery_paths.h):
//   MOVER.TMF   a root and, under it, the "AnimNode" bone riders and the
//               platform's collision box follow, carrying its slab;
//   GLIDE.TAF   the bone's round trip along the platform's path: it waits
//               at the first waypoint, glides at an even speed to the
//               second, waits there and glides back, and the clip loops;
//               its one tag, MOVER_LOOSE_TAG, falls at MOVER_LOOSE_TIME.
//
// objectanims --duel FOLDER: writes the duel gallery's camera rig into
// FOLDER, ZDUEL on the disc (tools/level/gallery_duel.h):
//   RIG.TMF     a root carrying a small foot and, RIG_HEIGHT above it, the
//               "AnimNode" bone its scripted camera rides, unturned (its
//               +y, the camera's view, north; its +z up);
//   RIGREST.TAF a still second: the bone stays where the model puts it;
//   DOLLY.TAF   the bone goes DOLLY_REACH north at an even speed over
//               DOLLY_SECONDS, keeping its height and its turn, with the tag
//               QUAKE_TAG at the clip's middle;
//   PLATE.TMF   the hot plate: a root and the "AnimNode" bone PLATE_HEIGHT
//               above it carrying the slab, which the damage zone rides;
//   PLATE.TAF   PLATE_SECONDS of standing still, with the tag "HOT" at
//               HOT_AT and "COOL" at COOL_AT (its "Default", looping).
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/anim/animfiles.h"
#include "tools/level/gallery_duel.h"
#include "tools/level/gallery_foes.h"
#include "tools/level/gallery_paths.h"

namespace
{
using animformat::IDENTITY;
constexpr const char* TOOL = "objectanims";
constexpr double PI = 3.14159265358979;

std::uint16_t keyTime(int k, int keys)
{
    return static_cast<std::uint16_t>(k * 65535 / keys);
}

// Quantised position in a track whose range is -range..range.
std::uint16_t quantise(double value, double range)
{
    return static_cast<std::uint16_t>(std::lround(127.5 + 127.5 * value / range));
}

animformat::Model grunt()
{
    animformat::Model m;
    m.bones = {
        {"root", IDENTITY, 255, 0},
        {"hips", {0, 0, -0.45f, 1, 0, 0, 0, 1}, 0, 0},
        {"body", {0, 0, 0.4f, 1, 0, 0, 0, 1}, 1, 0},
        {"head", {0, 0, 0.5f, 1, 0, 0, 0, 1}, 2, 0},
        {"arm_l", {0.45f, 0, 0.2f, 1, 0, 0, 0, 1}, 2, 0},
        {"arm_r", {-0.45f, 0, 0.2f, 1, 0, 0, 0, 1}, 2, 0},
        // Half a unit in front of the body (the model faces -y).
        {"DamageNode", {0, -0.5f, 0.0f, 1, 0, 0, 0, 1}, 0, 0},
    };
    // One rigid piece each on the body, the head and the arms, in the order
    // of the mesh's pieces.
    m.rigid = {{IDENTITY, 2}, {IDENTITY, 3}, {IDENTITY, 4}, {IDENTITY, 5}};
    return m;
}

animformat::Model prop()
{
    animformat::Model m;
    m.bones = {{"root", IDENTITY, 255, 0}};
    m.rigid = {{IDENTITY, 0}};
    return m;
}

// The checkpoint's flag: one bone carrying two pieces, the pole and the
// cloth.
animformat::Model flag()
{
    animformat::Model m = prop();
    m.rigid.push_back({IDENTITY, 0});
    return m;
}

// A clip with no tracks: every bone keeps its pose.
animformat::Clip still(std::size_t bones, float seconds)
{
    animformat::Clip c;
    c.duration = seconds;
    c.boneMap.assign(bones, 255);
    c.textureMap = {255, 255};
    c.materialMap = {255, 255};
    return c;
}

// The root bobs height units up and down over the clip, turning by turn
// quarter turns (0 for none) at its top; the body, when sway is not 0,
// rocks by that share of a quarter turn.
animformat::Clip bob(std::size_t bones, float seconds, double height, double turn, double sway)
{
    animformat::Clip c = still(bones, seconds);
    c.rootMin = {0, 0, static_cast<float>(-height), 0};
    c.rootMax = {0, 0, static_cast<float>(height), 0};
    c.boneMin = {-0.1f, -0.1f, -0.1f, 0};
    c.boneMax = {0.1f, 0.1f, 0.1f, 0};
    animformat::BoneTrack root;
    animformat::BoneTrack body;
    const int keys = 8;
    for (int k = 0; k <= keys; ++k)
    {
        const double phase = std::sin(k * 2 * PI / keys);
        root.positionTimes.push_back(keyTime(k, keys));
        root.positions[0].push_back(128);
        root.positions[1].push_back(128);
        root.positions[2].push_back(quantise(height * phase, height));
        root.rotationTimes.push_back(keyTime(k, keys));
        root.rotations.push_back(animformat::rotationAboutZ(turn * std::fabs(phase), true));
        body.rotationTimes.push_back(keyTime(k, keys));
        body.rotations.push_back(animformat::rotationAboutZ(sway * phase, phase >= 0));
    }
    body.positionTimes = {0};
    body.positions = {{{128}, {128}, {128}}};
    c.boneMap[0] = 0;
    c.bones = {root};
    if (sway != 0 && bones > 2)
    {
        c.boneMap[2] = 1;
        c.bones.push_back(body);
    }
    return c;
}

// One bone turns about z through the given shares of a quarter turn, one
// key each, evenly over the clip.
animformat::Clip turnBone(std::size_t bones, std::size_t bone, float seconds,
                          const std::vector<double>& turns)
{
    animformat::Clip c = still(bones, seconds);
    animformat::BoneTrack track;
    const int keys = static_cast<int>(turns.size()) - 1;
    for (int k = 0; k <= keys; ++k)
    {
        track.rotationTimes.push_back(keyTime(k, keys));
        track.rotations.push_back(animformat::rotationAboutZ(turns[static_cast<std::size_t>(k)],
                                                             turns[static_cast<std::size_t>(k)] >= 0));
    }
    track.positionTimes = {0};
    track.positions = {{{128}, {128}, {128}}};
    c.boneMap[bone] = 0;
    c.bones = {track};
    return c;
}

// The root sinks by depth over the clip and stays down.
animformat::Clip sink(std::size_t bones, float seconds, double depth)
{
    animformat::Clip c = still(bones, seconds);
    c.rootMin = {0, 0, static_cast<float>(-depth), 0};
    c.rootMax = {0, 0, 0, 0};
    animformat::BoneTrack root;
    const int keys = 4;
    for (int k = 0; k <= keys; ++k)
    {
        root.positionTimes.push_back(keyTime(k, keys));
        root.positions[0].push_back(0);
        root.positions[1].push_back(0);
        root.positions[2].push_back(static_cast<std::uint16_t>(255 - k * 255 / keys));
    }
    root.rotationTimes = {0};
    root.rotations = {animformat::rotationAboutZ(0, true)};
    c.boneMap[0] = 0;
    c.bones = {root};
    return c;
}

// The HUD models: the root and the body bone that carries the piece.
animformat::Model hudModel()
{
    animformat::Model m;
    m.bones = {{"root", IDENTITY, 255, 0}, {"BODY", IDENTITY, 0, 0}};
    m.rigid = {{IDENTITY, 1}};
    return m;
}

// A HUD model's clip whose one track, the body's, has the scale keys of
// `root`; its position and rotation keys sit in the middle of an empty
// bone range, so the body stays on the root.
animformat::Clip bodyScaled(float seconds, animformat::BoneTrack root)
{
    animformat::Clip c = still(2, seconds);
    root.positionTimes = {0};
    root.positions = {{{128}, {128}, {128}}};
    root.rotationTimes = {0};
    root.rotations = {animformat::rotationAboutZ(0, true)};
    c.boneMap[1] = 0;
    c.bones = {root};
    return c;
}

// The HUD model's body scale goes evenly from one end of 0..1 to the other
// over the clip (up when grow is true), and stays there; with still, it
// stays at 0.
animformat::Clip scaleBody(float seconds, bool grow, bool still0 = false)
{
    animformat::BoneTrack root;
    const int keys = 4;
    for (int k = 0; k <= keys; ++k)
    {
        root.scaleTimes.push_back(keyTime(k, keys));
        const int step = still0 ? 0 : grow ? k : keys - k;
        root.scales.push_back(static_cast<std::uint16_t>(step * 255 / keys));
    }
    return bodyScaled(seconds, root);
}

// The frames a changed HUD glyph and its successor hand over in.
constexpr int HANDOVER_FRAMES = 4;

// The body whole for `whole` of the clip's `seconds`, then shrunk to
// nothing at once for the rest; with arrive, the other way round.
animformat::Clip holdThenSwap(float seconds, float whole, bool arrive)
{
    animformat::BoneTrack root;
    const auto cut = static_cast<std::uint16_t>(std::lround(whole / seconds * 65535.0f));
    root.scaleTimes = {0, static_cast<std::uint16_t>(cut - 1), cut, 65535};
    const std::uint16_t before = arrive ? 0 : 255, after = arrive ? 255 : 0;
    root.scales = {before, before, after, after};
    return bodyScaled(seconds, root);
}

// The gun: the shots leave from its muzzle bone, in front of the barrel.
animformat::Model gun()
{
    animformat::Model m;
    m.bones = {{"root", IDENTITY, 255, 0}, {"ProjNode", {0, -0.5f, 0.0f, 1, 0, 0, 0, 1}, 0, 0}};
    m.rigid = {{IDENTITY, 0}};
    return m;
}

// The grunt with a gun in its right hand; the grunt's clips move its first
// bones and leave the extra one at its pose under the arm.
animformat::Model gunner()
{
    animformat::Model m = grunt();
    m.bones.push_back({"WeaponNode", {0, -0.35f, -0.2f, 1, 0, 0, 0, 1}, 5, 0});
    return m;
}

// The stooge's tumble (see the file's opening comment). The root's keys
// are its range's ends, which the format stores exactly, so the rise is
// even; the hips keep their place and pitch through a quarter turn a key.
animformat::Clip tumble()
{
    using namespace galleryfoes;
    animformat::Clip c = still(grunt().bones.size(), TUMBLE_SECONDS);
    c.rootMin = {0.0f, 0.0f, 0.0f, 0};
    c.rootMax = {0.0f, 0.0f, TUMBLE_RISE, 0};
    animformat::BoneTrack root;
    root.positionTimes = {0, 65535};
    root.positions[0] = {0, 0};
    root.positions[1] = {0, 0};
    root.positions[2] = {0, 255};
    root.rotationTimes = {0};
    root.rotations = {animformat::rotationAboutZ(0, true)};
    animformat::BoneTrack hips;
    const int keys = 2;
    for (int k = 0; k <= keys; ++k)
    {
        hips.rotationTimes.push_back(keyTime(k, keys));
        hips.rotations.push_back(animformat::rotationAboutX(k * PI / 2, true));
    }
    hips.positionTimes = {0};
    hips.positions = {{{128}, {128}, {128}}};
    c.boneMap[0] = 0;
    c.boneMap[1] = 1;
    c.bones = {root, hips};
    c.tags = {{static_cast<std::uint16_t>(std::lround(TUMBLE_CONTACT / TUMBLE_SECONDS * 65535.0f)), "CONTACTON"}};
    return c;
}

animformat::Model lantern()
{
    animformat::Model m;
    m.bones = {{"root", IDENTITY, 255, 0}, {"LIGHT", IDENTITY, 0, 0}};
    m.rigid = {{IDENTITY, 1}};
    return m;
}

constexpr double LANTERN_ORBIT = 1.5, LANTERN_HEIGHT = 0.8;
constexpr float LANTERN_PERIOD = 4.0f;

animformat::Clip orbit()
{
    animformat::Clip c = still(2, LANTERN_PERIOD);
    // The light bone's positions span -orbit..orbit across, 0..2 x height up.
    c.boneMin = {static_cast<float>(-LANTERN_ORBIT), static_cast<float>(-LANTERN_ORBIT), 0, 0};
    c.boneMax = {static_cast<float>(LANTERN_ORBIT), static_cast<float>(LANTERN_ORBIT),
                 static_cast<float>(2 * LANTERN_HEIGHT), 0};
    animformat::BoneTrack light;
    const int keys = 16;
    for (int k = 0; k <= keys; ++k)
    {
        const double angle = k * 2 * PI / keys;
        light.positionTimes.push_back(keyTime(k, keys));
        light.positions[0].push_back(quantise(LANTERN_ORBIT * std::cos(angle), LANTERN_ORBIT));
        light.positions[1].push_back(quantise(LANTERN_ORBIT * std::sin(angle), LANTERN_ORBIT));
        light.positions[2].push_back(quantise(0.0, LANTERN_HEIGHT));
    }
    light.rotationTimes = {0};
    light.rotations = {animformat::rotationAboutZ(0, true)};
    c.boneMap[1] = 0;
    c.bones = {light};
    // Early in the clip, in this order: the light is described, then lit.
    c.tags = {
        {64, "LIGHT_RADIUS_1.5"}, {64, "LIGHT_STR_0.6"}, {64, "LIGHT_COLOUR_90_255_120"}, {64, "LIGHT_ON"}};
    return c;
}

// The duel post (see the file's opening comment); its middle stands
// DUEL_POST_HALF above the ground.
// A character's root rides DUEL_RIDE above the floor (DEMO.TMF), so the grip
// holds the puller's root that high.
constexpr float DUEL_POST_HALF = 1.3f, DUEL_ROPE_HEIGHT = 0.1f, DUEL_GRIP_REACH = 1.4f, DUEL_RIDE = 0.5f;

animformat::Model duelPost()
{
    animformat::Model m;
    m.bones = {{"root", IDENTITY, 255, 0},
               {"ROPE", {0, 0, DUEL_ROPE_HEIGHT, 1, 0, 0, 0, 1}, 0, 0},
               {"GRIP", {0, -DUEL_GRIP_REACH, DUEL_RIDE - DUEL_POST_HALF, 1, 0, 0, 0, 1}, 0, 0}};
    m.rigid = {{IDENTITY, 0}, {IDENTITY, 1}};
    return m;
}

animformat::Model mover()
{
    animformat::Model m;
    m.bones = {{"root", IDENTITY, 255, 0}, {"AnimNode", IDENTITY, 0, 0}};
    m.rigid = {{IDENTITY, 1}};
    return m;
}

// The platform's path (gallery_paths.h): the bone's offset from the root
// is the waypoint's from the first, plus the slab's centre height. The
// keys' positions are the range's ends, which the format stores exactly.
animformat::Clip glide()
{
    using gallerypaths::MOVER_CENTRE_HEIGHT;
    using gallerypaths::MOVER_WAIT;
    const float glideTime = gallerypaths::moverGlideTime();
    const float period = 2.0f * (MOVER_WAIT + glideTime);
    animformat::Clip c = still(2, period);
    const float dx = gallerypaths::MOVER_TO.x - gallerypaths::MOVER_FROM.x;
    const float dy = gallerypaths::MOVER_TO.y - gallerypaths::MOVER_FROM.y;
    c.boneMin = {dx < 0 ? dx : 0.0f, dy < 0 ? dy : 0.0f, 0.0f, 0};
    c.boneMax = {dx > 0 ? dx : 0.0f, dy > 0 ? dy : 0.0f, MOVER_CENTRE_HEIGHT, 0};
    const std::uint16_t fromX = dx < 0 ? 255 : 0, fromY = dy < 0 ? 255 : 0;
    const std::uint16_t toX = static_cast<std::uint16_t>(dx == 0 ? fromX : 255 - fromX);
    const std::uint16_t toY = static_cast<std::uint16_t>(dy == 0 ? fromY : 255 - fromY);
    animformat::BoneTrack node;
    // At the first waypoint, leaving it, at the second, leaving it, back.
    const float times[] = {0.0f, MOVER_WAIT, MOVER_WAIT + glideTime, 2.0f * MOVER_WAIT + glideTime, period};
    const bool atSecond[] = {false, false, true, true, false};
    for (int k = 0; k < 5; ++k)
    {
        node.positionTimes.push_back(static_cast<std::uint16_t>(std::lround(times[k] / period * 65535.0f)));
        node.positions[0].push_back(atSecond[k] ? toX : fromX);
        node.positions[1].push_back(atSecond[k] ? toY : fromY);
        node.positions[2].push_back(255);
    }
    node.rotationTimes = {0};
    node.rotations = {animformat::rotationAboutZ(0, true)};
    c.boneMap[1] = 0;
    c.bones = {node};
    c.tags = {{static_cast<std::uint16_t>(std::lround(gallerypaths::MOVER_LOOSE_TIME / period * 65535.0f)),
               gallerypaths::MOVER_LOOSE_TAG}};
    return c;
}

animformat::Model cameraRig()
{
    animformat::Model m;
    m.bones = {{"root", IDENTITY, 255, 0},
               {"AnimNode", {0, 0, galleryduel::RIG_HEIGHT, 1, 0, 0, 0, 1}, 0, 0}};
    m.rigid = {{IDENTITY, 0}};
    return m;
}

// Two keys, the range's ends, which the format stores exactly; between
// them the bone's place is interpolated, an even speed.
animformat::Clip dolly()
{
    using namespace galleryduel;
    animformat::Clip c = still(2, DOLLY_SECONDS);
    c.boneMin = {0.0f, 0.0f, 0.0f, 0};
    c.boneMax = {0.0f, DOLLY_REACH, RIG_HEIGHT, 0};
    animformat::BoneTrack node;
    node.positionTimes = {0, 65535};
    node.positions[0] = {0, 0};
    node.positions[1] = {0, 255};
    node.positions[2] = {255, 255};
    node.rotationTimes = {0};
    node.rotations = {animformat::rotationAboutZ(0, true)};
    c.boneMap[1] = 0;
    c.bones = {node};
    c.tags = {{static_cast<std::uint16_t>(65535 / 2), QUAKE_TAG}};
    return c;
}

animformat::Model hotPlate()
{
    animformat::Model m;
    m.bones = {{"root", IDENTITY, 255, 0}, {"AnimNode", {0, 0, galleryduel::PLATE_HEIGHT, 1, 0, 0, 0, 1}, 0, 0}};
    m.rigid = {{IDENTITY, 1}};
    return m;
}

animformat::Clip heatAndCool()
{
    using namespace galleryduel;
    animformat::Clip c = still(2, PLATE_SECONDS);
    const auto at = [](float seconds) { return static_cast<std::uint16_t>(std::lround(seconds / PLATE_SECONDS * 65535.0f)); };
    c.tags = {{at(HOT_AT), "HOT"}, {at(COOL_AT), "COOL"}};
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--foes")
        return animformat::save(TOOL, std::string(argv[2]) + "/GUNNER.TMF", animformat::model(gunner())) &&
                       animformat::saveClip(TOOL, std::string(argv[2]) + "/TUMBLE.TAF", tumble(), {grunt()})
                   ? 0
                   : 1;
    if (argc == 3 && std::string(argv[1]) == "--paths")
    {
        const std::string paths = std::string(argv[2]) + "/";
        return animformat::save(TOOL, paths + "MOVER.TMF", animformat::model(mover())) &&
                       animformat::saveClip(TOOL, paths + "GLIDE.TAF", glide(), {mover()})
                   ? 0
                   : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--duel")
    {
        const std::string duel = std::string(argv[2]) + "/";
        return animformat::save(TOOL, duel + "RIG.TMF", animformat::model(cameraRig())) &&
                       animformat::saveClip(TOOL, duel + "RIGREST.TAF", still(2, 1.0f), {cameraRig()}) &&
                       animformat::saveClip(TOOL, duel + "DOLLY.TAF", dolly(), {cameraRig()}) &&
                       animformat::save(TOOL, duel + "PLATE.TMF", animformat::model(hotPlate())) &&
                       animformat::saveClip(TOOL, duel + "PLATE.TAF", heatAndCool(), {hotPlate()})
                   ? 0
                   : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--hud")
    {
        const std::string hud = std::string(argv[2]) + "/";
        const std::pair<const char*, animformat::Clip> hudClips[] = {
            {"GROW.TAF", scaleBody(0.25f, true)},
            {"SHRINK.TAF", scaleBody(0.25f, false)},
            {"RANGE.TAF", scaleBody(1.0f, true)},
            {"NONE.TAF", scaleBody(1.0f, false, true)},
            {"HANDOVER.TAF", holdThenSwap((HANDOVER_FRAMES + 1) / 60.0f, HANDOVER_FRAMES / 60.0f, false)},
            {"ARRIVE.TAF", holdThenSwap((HANDOVER_FRAMES + 1) / 60.0f, HANDOVER_FRAMES / 60.0f, true)},
        };
        bool ok = animformat::save(TOOL, hud + "HUD.TMF", animformat::model(hudModel()));
        for (const auto& [name, clip] : hudClips)
            ok = ok && animformat::saveClip(TOOL, hud + name, clip, {hudModel()});
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--arms")
    {
        const std::string arms = std::string(argv[2]) + "/";
        animformat::Clip blast = still(1, 0.5f);
        blast.tags = {{static_cast<std::uint16_t>(65535 / 100), "CONTACTON"},
                      {static_cast<std::uint16_t>(65535 / 2), "CONTACTOFF"}};
        return animformat::save(TOOL, arms + "GUN.TMF", animformat::model(gun())) &&
                       animformat::saveClip(TOOL, arms + "HOLD.TAF", still(gun().bones.size(), 1.0f),
                                            {gun()}) &&
                       animformat::saveClip(TOOL, arms + "BLAST.TAF", blast, {prop()}) &&
                       animformat::saveClip(TOOL, arms + "SPARK.TAF", still(1, 0.25f), {prop()})
                   ? 0
                   : 1;
    }
    if (argc != 2)
    {
        std::fprintf(stderr,
                     "usage: objectanims FOLDER\n       objectanims --hud FOLDER\n       objectanims --arms FOLDER\n"
                     "       objectanims --paths FOLDER\n       objectanims --duel FOLDER\n"
                     "       objectanims --foes FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const std::size_t gruntBones = grunt().bones.size();
    animformat::Clip swing = turnBone(gruntBones, 5, 0.8f, {0.0, 0.5, 0.9, 0.2, 0.0});
    swing.tags = {{static_cast<std::uint16_t>(65535 / 2), "hit"}};
    // Each clip with the models it plays on: the grunt's play on the foes
    // gallery's gunner too, and the still clip is every prop's, the flag's,
    // the duel post's and the HUD models' "Default".
    const std::vector<animformat::Model> gruntish = {grunt(), gunner()};
    const std::vector<animformat::Model> stills = {prop(), flag(), duelPost(), hudModel()};
    const struct
    {
        const char* name;
        animformat::Clip clip;
        std::vector<animformat::Model> models;
    } clips[] = {
        {"GIDLE.TAF", bob(gruntBones, 2.0f, 0.05, 0, 0), gruntish},
        {"GWALK.TAF", bob(gruntBones, 0.8f, 0.1, 0, 0.1), gruntish},
        {"GSWING.TAF", swing, gruntish},
        {"GHIT.TAF", turnBone(gruntBones, 2, 0.4f, {0.0, -0.3, 0.0}), gruntish},
        {"GDIE.TAF", sink(gruntBones, 1.0f, 1.0), gruntish},
        {"STILL.TAF", still(1, 1.0f), stills},
        {"SPIN.TAF", bob(1, 1.5f, 0.15, 1.0, 0), {prop()}},
        {"ORBIT.TAF", orbit(), {lantern()}},
        {"DSTART.TAF", turnBone(3, 1, 0.5f, {0.0, 0.2, -0.2, 0.0}), {duelPost()}},
        {"DPULL.TAF", turnBone(3, 1, 1.0f, {-0.5, 0.0, 0.5}), {duelPost()}},
        {"DWIN.TAF", turnBone(3, 1, 1.0f, {-0.5, -1.0, -1.0}), {duelPost()}},
        {"DLOSE.TAF", turnBone(3, 1, 1.0f, {0.5, 1.0, 1.0}), {duelPost()}},
    };
    bool ok = animformat::save(TOOL, folder + "GRUNT.TMF", animformat::model(grunt())) &&
              animformat::save(TOOL, folder + "PROP.TMF", animformat::model(prop())) &&
              animformat::save(TOOL, folder + "FLAG.TMF", animformat::model(flag())) &&
              animformat::save(TOOL, folder + "LANTERN.TMF", animformat::model(lantern())) &&
              animformat::save(TOOL, folder + "DUEL.TMF", animformat::model(duelPost()));
    for (const auto& c : clips)
        ok = ok && animformat::saveClip(TOOL, folder + c.name, c.clip, c.models);
    return ok ? 0 : 1;
}
