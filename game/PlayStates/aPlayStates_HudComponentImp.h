#pragma once
// aHudComponentImp: what the HUD component does, over the HUD world: the
// layout of the elements, the players' latest data by slot, the player
// names that give the slots, one HUD screen per viewport (made when its
// index is first named) and the HUD's text collection.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "game/PlayStates/aPlayStates_HudComponentLayout.h"
#include "game/PlayStates/aPlayStates_HudComponentPlayers.h"
#include "game/PlayStates/aPlayStates_HudComponentViewport.h"
#include "game/PlayStates/aPlayStates_HudComponentWorld.h"
#include "game/PlayStates/aPlayStates_SoftFlag.h"

class kCameraParams;

class aHudComponentImp : public aHudComponentWorld
{
public:
    // A split screen has at most this many viewports; higher indices are
    // ignored, so that a stray index cannot make screens without bound.
    static constexpr std::int32_t MAX_VIEWPORTS = 4;
    // The text collection's indices.
    enum keText : std::int32_t
    {
        TEXT_CHECKPOINT = 0,
        TEXT_RESPAWN = 1,
        TEXT_WAIT_CHECKPOINT = 2,
        TEXT_SKIN_COLLECTED = 3,
        TEXT_BATTLE_COMPLETE = 4,
    };

    aHudComponentImp() = default;
    ~aHudComponentImp() override;

    // Loads the text collection (when the language system exists), then
    // starts the HUD world's load.
    void startLoadHud();
    // Initialises the layout once the world is primed.
    bool updatePrimeHud(float seconds, float& progress);
    void tick(float seconds);
    void render(const kCameraParams& camera, std::int32_t viewport, bool bloom);
    void visibleSet(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    static void getDefaultCameraParam(kCameraParams& out, std::int32_t viewport, float aspect);

    void viewportDataSet(std::int32_t viewport, float left, float top, float right, float bottom,
                         float aspect, const kCameraParams& camera);
    void viewportPlayerSet(std::int32_t viewport, const kToken& player, float minimumOpacity, bool alive);
    void playerDataSet(const kToken& player, const aHudComponentPlayerData& data);
    void hidePlayerDeathFade(std::int32_t viewport, bool hide);

    void iconActiveSet(std::int32_t viewport, const kToken& icon, aHudLayoutType::tLocation::tEnum location,
                       bool fade, float minimumOpacity);
    void iconDeactiveSet(std::int32_t viewport, const kToken& icon);
    void iconMessageSet(std::int32_t viewport, const kToken& icon, const kString& text, bool force);
    void iconMessageColourSet(std::int32_t viewport, const kToken& icon, const kColour& colour);
    void iconActiveGet(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location, std::int32_t n,
                       kToken& icon) const;
    // These are the HUD screen's own: the covering element fades in (and
    // stays) or out (and goes).
    void fadeInActivate(std::int32_t viewport, const kToken& fade, bool hideOthers);
    void fadeOutActivate(std::int32_t viewport, const kToken& fade, bool hideOthers);
    void fadeRemove(std::int32_t viewport);
    void nifActivateDuration(std::int32_t viewport, const kToken& model, const kToken& animation,
                             aHudLayoutType::tLocation::tEnum location, float seconds);
    void nifActivate(std::int32_t viewport, const kToken& model, const kToken& animation,
                     aHudLayoutType::tLocation::tEnum location);
    void nifDeactivate(std::int32_t viewport, const kToken& model, aHudLayoutType::tLocation::tEnum location);
    void bossHealthBarActivate(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location);
    void bossHealthBarAmmount(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location, float amount);
    void bossHealthBarDeactivate(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location);
    void reticuleActivate(std::int32_t viewport, bool visible);
    void reticuleSetWorldPos(std::int32_t viewport, const kVectorF3& position);
    void reticuleSetAnimation(std::int32_t viewport, const kToken& animation, bool loop);
    void putTextInViewport(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location,
                           const kToken& text, float seconds);
    void clearTextInViewport(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location);

    // The text at index of the collection; the empty text without one.
    const kToken& getText(keText index) const;

    // The screen of viewport, made with every missing one below it; null for
    // an index below 0 or of MAX_VIEWPORTS and above.
    aHudComponentViewport* viewportGet(std::int32_t viewport);
    // The existing screen; null when it was never made.
    const aHudComponentViewport* viewportGet(std::int32_t viewport) const;
    std::int32_t getViewportCount() const { return m_viewports.getCount(); }

    aHudComponentLayout& getLayout() { return m_layout; }
    aHudComponentPlayers& getPlayers() { return m_players; }
    aSoftFlag& getPlayerNames() { return m_playerNames; }
    aLanguageCollectionHandle getTextCollection() const { return m_textCollection; }

private:
    aHudComponentLayout m_layout;
    aHudComponentPlayers m_players;
    aSoftFlag m_playerNames;
    ktArray<aHudComponentViewport*> m_viewports;
    aLanguageCollectionHandle m_textCollection = -1;
    bool m_visible = true;
};
