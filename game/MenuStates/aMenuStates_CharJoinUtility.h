#pragma once
// aCharJoinUtility: what the two character join screens share: moving a
// player's marker between characters (the bool property prefix+name), the
// list of characters a story player may choose from, and the next character
// along that list that nobody else holds.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aiMenuServices;

class aCharJoinUtility
{
public:
    // Tries this many steps before keeping the current character.
    static constexpr std::int32_t MAX_STEPS = 9;

    // Clears "prefix+current" and sets "prefix+newName" on the contract, and
    // current becomes newName; nothing when they are the same.
    static void onPlayerSet(kUiFacePresentationHandle handle, const kToken& newName, kToken& currentName,
                            const kString& prefix, const kToken& contract);
    // Shows a level's default characters ("p1character", "p2character", …
    // in list order) and marks the first `players` players on theirs; a
    // level with fewer defaults leaves the other players unmarked.
    static void showDefaultCharacters(kUiFacePresentationHandle handle, const ktArray<kToken>& defaults,
                                      kToken* characters, std::int32_t players, const kToken& contract);
    // Appends the last selected level's default characters, the unlocked
    // canon characters and the purchased ones (names may repeat).
    static void storyPlayerNameListGet(aiMenuServices& services, ktArray<kToken>& list);
    // The first name step by step from current (wrapping) that is not taken;
    // current when none is found, the empty token for an empty list.
    static kToken findNewPlayerName(const ktArray<kToken>& all, const kToken& current,
                                    const ktArray<kToken>& taken, std::int32_t step);
    // "p" and the number, the prefix of a player's properties.
    static kString playerPrefix(long number);
    // A player's property: "p", the number, then the field ("p2ready").
    static kToken playerProperty(long number, const char* field);
};
