#pragma once
// aBootState: the first state on the stack. It holds the boot sequences of
// the boot file (named lists of game-state elements). A sequence named
// "Quorvel Release" replaces the boot state on its first tick; otherwise the
// state is a small developer menu from which a sequence is picked. Loading
// a sequence pushes its states so that the first listed one runs first;
// elements for another platform are skipped.
//
// A sequence without a "GameState" element is refused when the menu is
// built, with a message naming the file and the line.
// The menu reads "MENUSKIP" (accept) and the menu's up and down actions of
// every pad through the controller system; the menu makes every pad an
// active controller. Its texts are drawn in a GUI text pass of its own.
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/GameStates/aGameStates_GameState.h"

class aBootState : public aGameState
{
    TESSAN_DECLARE_TYPEINFO()

    static constexpr const char* PLATFORM_WII = "WII";
    static constexpr const char* RELEASE_SEQUENCE = "Quorvel Release";

    struct aBootEntry
    {
        kGuiText* text = nullptr;
        kXmlElement* sequence = nullptr;
    };

    aBootState() = default;
    ~aBootState() override;

    void initialise(const kXmlElement& sequences);
    using aGameState::initialise;

    void tick(float seconds, aGameEngine& engine) override;
    // The menu's texts are drawn in the GUI system's text pass.
    void render(const aGameEngine&) override { renderGuiPass(); }
    void onFocus(aGameEngine&) override { setTextEnabled(true); }
    void onDefocus(const aGameEngine&) override { setTextEnabled(false); }

    // One frame of menu input: accept loads the selected sequence; up and
    // down move the selection within the entries.
    void navigate(aGameEngine& engine, bool accept, bool up, bool down);
    void load(const kXmlElement& sequence, aGameEngine& engine);

    std::int32_t getEntryCount() const { return m_entries.getCount(); }
    std::int32_t getSelected() const { return m_selected; }
    const aBootEntry& getEntry(std::int32_t index) const { return m_entries[index]; }
    const kGuiText* getTitle() const { return m_title; }

private:
    void select(aBootEntry& entry, bool selected);
    void setTextEnabled(bool enabled);
    kGuiText* makeText(const char* text, float x, float y);

    kGuiText* m_title = nullptr;
    ktArray<aBootEntry> m_entries;
    std::int32_t m_selected = 0;
};
