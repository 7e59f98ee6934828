#pragma once
// The animation gallery's dancer (LEVELS/G3ANIM.TBW): its model and two
// clips, written by animpack into the actor folder beside the demo actor's.
//
//   DANCER.TMF  the demo actor's skeleton (root, hips, spine, head, two
//               arms, "DamageNode") and a seventh bone, "card", above the
//               head, whose billboard mode turns it to face the camera;
//               groups: the skinned body (group 0), a rigid hat on the head
//               (group 1) and a rigid card on the card bone (group 2);
//   DSWAY.TAF   the spine sways, the head swells and shrinks (scale keys),
//               the body fades to half and back, its diffuse colour runs
//               from orange to violet and back and its emissive colour from
//               black to red and back, while its ambient and specular
//               colours are each set once (material keys of every
//               channel), and the card's texture turns a little and back,
//               slides along U and narrows along V and back (texture keys
//               of every channel); 2 s. The console lights a draw with its
//               material register white unless vertex colours drive it,
//               and the dancer's own white light saturates the lit colour,
//               so the diffuse and emissive keys reach the renderer's
//               material but do not show; the fade does;
//               The sway carries the tag "bow" at BOW_TAG_TIME;
//   DWAVE.TAF   the right arm waves; 1 s;
//   DBOW.TAF    the spine bends forward and up again; BOW_SECONDS.
// The dancer's state machine (DANCER.SEL) plays the sway and the wave
// blended; the sway's tag "bow" takes it to the bow, which fades in from
// the pose it had along a Bezier curve, and once the bow has ended it
// goes back to the sway and the wave, the sway going on from the bow's
// length into its clip.
#include <cstdint>
#include <string>

namespace galleryanims
{
// The body's emissive colour keys of DSWAY.TAF as stored (bytes, 255 = 1.0):
// black at 0 and 2 s, red at 1 s.
constexpr std::uint8_t EMISSIVE_RED_PEAK = 255;
// The body's alpha at 1 s as stored (a byte, 255 = 1.0; opaque at 0 and
// 2 s).
constexpr std::uint8_t BODY_ALPHA_MIN = 128;
// The body's diffuse colour keys of DSWAY.TAF as stored (bytes): the
// body's own orange at 0 and 2 s, violet at 1 s.
constexpr std::uint8_t DIFFUSE_FROM[3] = {230, 140, 26}, DIFFUSE_TO[3] = {150, 40, 220};
// The card's texture range: the clip's one range of every texture channel,
// 0 to 1; the U offset runs over it once a clip. The card's turn at 1 s as
// stored (a byte of that range, so about 0.4 radians).
constexpr float CARD_OFFSET_MIN = 0.0f, CARD_OFFSET_MAX = 1.0f;
constexpr std::uint8_t CARD_TURN_MAX_BYTE = 100;
// The sway's length in seconds.
constexpr float SWAY_SECONDS = 2.0f;
// The sway's tag and its time as stored (a share of the clip's length
// scaled to 0..65535: 1 5/6 s into the sway).
constexpr const char* BOW_TAG = "bow";
constexpr std::uint16_t BOW_TAG_TIME = 60074;
// The bow's length in seconds and how far the spine bends, in radians.
constexpr float BOW_SECONDS = 1.0f;
constexpr double BOW_ANGLE = 1.0;

// Writes DANCER.TMF, DSWAY.TAF and DWAVE.TAF into folder; false (with the
// file named on standard error) when one cannot be written.
bool write(const std::string& folder);
} // namespace galleryanims
