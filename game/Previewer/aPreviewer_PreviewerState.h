#pragma once
// aPreviewerState: a developer state for looking at actors and their
// animations outside any level. It builds a small world of its own (a floor
// square and one light), lists every data-definition record that names an
// actor template ("actorFileName", with "hoverHeight"), shows the chosen
// actor standing on the floor at about 10 units of radius and plays the
// chosen animation. "SOUND <cue>" lines, typed on the developer console or
// carried by an animation tag, play the cue and are echoed on the console.
//
// Menu: mode 1 lists the actors, mode 2 waits for the chosen actor to load,
// mode 3 lists its animations ("MENUBACK" returns to mode 1). Up and down
// move the selection, clamped, and 20 lines scroll just enough to keep it
// in view; "MENUSKIP" chooses.
//
// Limitations:
// [ ] a material of the floor's own: the floor
// [ ] a chosen light: the renderer's spot light, radius 100, strength 1, a 30 degree cone
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/ConsoleSystem/kConsoleSystem_ConsoleReceiver.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/GameStates/aGameStates_GameState.h"

class kActorElement;
class kAnimationInstance;
class kGuiText;
class kLightComponent;
class kWorld;
class kiDDFOwner;

class aPreviewerState : public aXmlGameState, public kABCAnimationListener, public kABCConsoleReceiver
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

public:
    enum eMenuMode : std::int32_t
    {
        MENU_ACTORS = 1,
        MENU_LOADING = 2,
        MENU_ANIMATIONS = 3,
    };
    static constexpr std::int32_t MENU_LINES = 20;
    // Actors are shown about this many units in radius.
    static constexpr float SHOWN_RADIUS = 10.0f;
    static constexpr float FLOOR_HALF_SIZE = 80.0f;

    struct aActor
    {
        kString name;
        kTokenPath path;
        float hoverHeight = 0.0f;
        kActorElement* element = nullptr;
    };

    aPreviewerState();
    ~aPreviewerState() override;

    bool initialise(const kXmlElement& element) override;
    using aGameState::initialise;
    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine&) override {}
    void onDefocus(const aGameEngine&) override {}

    // kABCAnimationListener: a tag's value is taken as a command line.
    void onAnimationTag(const kToken& name, const kToken& value, float time) override;
    // kABCConsoleReceiver: "SOUND <cue>" plays the cue.
    void onCommand(const kString& text) override;

    // The title and the 20 line texts; false without them.
    bool createMenu();
    // The actors of every record of the owner that names an actor template.
    void readActors(kiDDFOwner& ddf);
    // Moves the selection of the current list by step, clamped, and keeps
    // it in the window.
    void moveSelection(std::int32_t step);
    void updateMenu();

    // The cue of a "SOUND <cue>" line; false for any other line.
    static bool soundCue(const kString& line, kString& cue);
    // SHOWN_RADIUS / radius, or 1 for a radius that is not positive.
    static float actorScale(float radius);
    // The first entry of a window of MENU_LINES entries moved just enough
    // to show the selected one.
    static std::int32_t scrollWindow(std::int32_t selected, std::int32_t first);

    std::int32_t getMenuMode() const { return m_menuMode; }
    const ktArray<aActor>& getActors() const { return m_actors; }
    std::int32_t getSelectedActor() const { return m_selectedActor; }
    std::int32_t getFirstActorShown() const { return m_firstActorShown; }
    const kGuiText* getTitleText() const { return m_titleText; }
    const kGuiText* getLineText(std::int32_t i) const { return m_lineTexts[i]; }
    kWorld* getWorld() const { return m_world; }
    const kAnimationInstance* getInstance() const { return m_instance; }

protected:
    // Whether the action was triggered on a controller (virtual: tests
    // press them on a stand-in).
    virtual bool isTriggered(const kToken& action) const;

private:
    bool createActors();
    bool createWorld();
    void useActor();
    void playSelectedAnimation();
    void updateMenuInput();
    void updateLoading();
    void releaseInstance();

    std::int32_t m_menuMode = MENU_ACTORS;
    kWorld* m_world = nullptr;
    kLightComponent* m_lightComponent = nullptr;
    kGuiText* m_titleText = nullptr;
    ktArray<kGuiText*> m_lineTexts;
    ktArray<aActor> m_actors;
    std::int32_t m_selectedActor = 0;
    std::int32_t m_firstActorShown = 0;
    ktArray<kToken> m_animationNames;
    std::int32_t m_selectedAnimation = 0;
    std::int32_t m_firstAnimationShown = 0;
    kAnimationInstance* m_instance = nullptr;
    bool m_consoleRegistered = false;
};
