#pragma once
// aCheatSequence: the last eight directions and special presses entered on
// the cheat screen. aCheatManager: the cheat table read from the cheats
// file (<Cheats><Cheat name="..." sequence="UP, UP, DOWN, SPECIAL"/></Cheats>)
// and the cheats activated so far, which the root menu state hands to every
// story level it launches. "DEVELOPER_LEVEL_UNLOCK" is matched but never
// activated: the root menu state unlocks every level instead.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aCheatSequence
{
public:
    enum eCheatInput : std::int32_t
    {
        CHEAT_INPUT_UP = 0,
        CHEAT_INPUT_DOWN = 1,
        CHEAT_INPUT_LEFT = 2,
        CHEAT_INPUT_RIGHT = 3,
        CHEAT_INPUT_SPECIAL = 4,
        CHEAT_INPUT_NONE = 5
    };
    static constexpr std::int32_t MAX_INPUTS = 8;

    // NONE is ignored; a ninth input drops the oldest.
    void addInputToSequence(eCheatInput input);
    void clearSequence() { m_inputs.clear(); }
    bool isSequenceEmpty() const { return m_inputs.isEmpty(); }
    std::int32_t getCount() const { return m_inputs.getCount(); }
    // Same inputs in the same order; two empty sequences never match, so an
    // empty cheat can never be entered.
    bool operator==(const aCheatSequence& other) const;
    // Appends each input's word and a line feed; the special input has no
    // word, only its line feed.
    void convertSequenceToString(kString& out) const;

private:
    ktArray<eCheatInput> m_inputs;
};

class aCheatManager
{
public:
    static const kToken DEVELOPER_SPECIAL;

    // Replaces the table (not the activated list) with the file's cheats.
    // False, with a message naming the file, when it does not load or has no
    // <Cheats>.
    bool parseCheats(const kString& path);
    // Adds a cheat read from sequence words separated by white space and
    // commas. A word outside UP, DOWN, LEFT, RIGHT, SPECIAL leaves the cheat
    // out; any other character ends the sequence where it stands.
    void parseSequence(const kToken& name, const kString& text);
    // The first cheat with exactly this sequence: its name, and it joins the
    // activated list (once).
    bool parseCheatSequence(const aCheatSequence& entered, kToken& name);
    void getActivatedCheats(ktArray<kToken>& out) const { out = m_activatedCheats; }
    void getAllPossibleCheats(ktArray<kToken>& out) const;
    void clearCheats() { m_activatedCheats.clear(); }
    std::int32_t getCheatCount() const { return m_cheats.getCount(); }

private:
    ktArray<kToken> m_activatedCheats;
    ktArray<ktPair<kToken, aCheatSequence>> m_cheats;
};
