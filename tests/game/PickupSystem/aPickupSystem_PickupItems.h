/*
 * Builds the text of a complete pickup type, so that a test states only the declarations it
 * changes. The text starts with the type header, then each default line passes through
 * avatartest::declarationWith together with the caller's map, the plain items before the bouncy
 * ones. Tests also walk the two tables directly to leave out one item at a time, so the tables
 * serve both as defaults and as the list of items to check.
 */
#pragma once
// The DDF text of a pickup type (plain or bouncy) with every item, an entry
// of replace (item -> whole declaration, "" leaves it out) taking the
// default's place; shared by the pickup tests and the tests of what pickups
// ride.
#include <map>
#include <string>

#include "aAvatarSystem_AvatarSupport.h"

namespace pickuptest
{
// Keep the form "type name = value;" with one space before the equals sign: the item test cuts at
// " =" and takes the last word, so "float objectRadius = 0.5;" yields objectRadius.
inline const char* const PICKUP_ITEMS[] = {"string pickupMessage = \"Coin\";",
                                           "string messageString = \"Gold\";",
                                           "float collectionPreventionTime = 0.0;",
                                           "string animationName = \"\";",
                                           "bool effectAttachOnPickup = false;",
                                           "bool shouldFlyToPlayer = false;",
                                           "float flyToPlayerRadius = 1.0;",
                                           "float flyToPlayerAccel = 0.0;",
                                           "string soundCueNameIdle = \"\";",
                                           "string soundCueNameSpawn = \"\";",
                                           "string soundCueNameFly = \"\";",
                                           "string spawnOnCollect = \"\";",
                                           "string[] collidesWithMask = {\"Player\"};",
                                           "float objectRadius = 0.5;",
                                           "element propElement = null;",
                                           "string propMeshName = \"SHADOW.XML\";",
                                           "float messageValue = 5.0;"};
// With speedVariance 0 the launch speed is exactly 100, and with life 0 the pickup never ages, so
// tests of spread or ageing must replace these.
inline const char* const BOUNCY_ITEMS[] = {"string[] bouncesOffMask = {\"Floor\", \"MovingSolid\"};",
                                           "float flashDuration = 1.0;",
                                           "float flashDelta = 0.25;",
                                           "float life = 0.0;",
                                           "float initialSpeed = 100.0;",
                                           "float speedVariance = 0.0;",
                                           "string soundCueNameBounce = \"\";"};

// Keys are bare item names and values whole declarations, as in {"life", "float life = 3.0;"}.
// Entries for bouncy items matter only when bouncy is true, since otherwise their lines are not
// visited.
inline std::string pickupDDF(const std::map<std::string, std::string>& replace, bool bouncy)
{
    std::string text = objtest::ddfText(bouncy ? "aPickupBouncy" : "aPickup", "", "", "\"pickup\"");
    for (const char* d : PICKUP_ITEMS)
        text += avatartest::declarationWith(d, replace);
    if (bouncy)
        for (const char* d : BOUNCY_ITEMS)
            text += avatartest::declarationWith(d, replace);
    return text;
}
} // namespace pickuptest
