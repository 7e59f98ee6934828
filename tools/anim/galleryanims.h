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
//               the body's emissive colour runs from black to red and back
//               (material keys) and the card's texture slides along U
//               (texture keys); 2 s;
//   DWAVE.TAF   the right arm waves; 1 s.
// The dancer's state machine plays the two blended (DANCER.SEL).
#include <cstdint>
#include <string>

namespace galleryanims
{
// The body's emissive colour keys of DSWAY.TAF as stored (bytes, 255 = 1.0):
// black at 0 and 2 s, red at 1 s.
constexpr std::uint8_t EMISSIVE_RED_PEAK = 255;
// The card's U offset range: the clip's texture range is 0 to 1 and the
// offset runs over it once a clip.
constexpr float CARD_OFFSET_MIN = 0.0f, CARD_OFFSET_MAX = 1.0f;
// The sway's length in seconds.
constexpr float SWAY_SECONDS = 2.0f;

// Writes DANCER.TMF, DSWAY.TAF and DWAVE.TAF into folder; false (with the
// file named on standard error) when one cannot be written.
bool write(const std::string& folder);
} // namespace galleryanims
