#pragma once
// aHudComponent: the heads-up display of one play state. Per viewport of the
// split screen it shows the player's bars and radar, icons with texts, timed
// texts, model overlays, a boss bar, the reticule and full-screen fades, all
// held in one small world of its own (the HUD world, loaded from the act's
// HUD file) and drawn after the level with an orthographic camera per
// viewport.
//
// The component is a facade over aHudComponentImp and forwards every call,
// except that the fades are turned round (for the game "fade out" darkens
// the screen, which the covering element does by fading in), that "letter"
// and "spectator" each start their top and bottom halves, and that the
// player's bars get the minimum fade opacity 0.4.
//
// Viewport arguments are the split screen's viewport indices; a negative
// index, or one of MAX_VIEWPORTS and above, is ignored.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Result.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"
#include "game/PlayStates/aPlayStates_HudComponentPlayers.h"

class aHudComponentImp;
class kCameraParams;
class kiTextPakOwner;

class aHudComponent
{
public:
    // The lowest opacity the player's bars fade to.
    static constexpr float BAR_MINIMUM_OPACITY = 0.4f;

    aHudComponent();
    ~aHudComponent();
    aHudComponent(const aHudComponent&) = delete;
    aHudComponent& operator=(const aHudComponent&) = delete;

    // Loading and frame.
    void initialise(const kTokenPath& hudWorldFile);
    void registerPakOwner(kiTextPakOwner& owner);
    void startLoadHud();
    bool updateLoad(keResult& result, float& progress);
    void startPrimeHud();
    bool updatePrimeHud(float seconds, float& progress);
    void levelLoadComplete();
    void tick(float seconds);
    void render(const kCameraParams& camera, std::int32_t viewport, bool bloom);
    void visibleSet(bool visible);
    void getDefaultCameraParam(kCameraParams& out, std::int32_t viewport, float aspect) const;

    // Per-viewport feed.
    void viewportDataSet(std::int32_t viewport, float left, float top, float right, float bottom,
                         float aspect, const kCameraParams& camera);
    void viewportPlayerSet(std::int32_t viewport, const kToken& player, bool alive);
    void playerDataSet(const kToken& player, const aHudComponentPlayerData& data);
    void hidePlayerDeathFade(std::int32_t viewport, bool hide);

    // Elements.
    void iconActiveSet(std::int32_t viewport, const kToken& icon, aHudLayoutType::tLocation::tEnum location,
                       bool fade, float minimumOpacity);
    void iconDeactiveSet(std::int32_t viewport, const kToken& icon);
    void iconMessageSet(std::int32_t viewport, const kToken& icon, const kString& text, bool force);
    void iconMessageColourSet(std::int32_t viewport, const kToken& icon, const kColour& colour);
    void iconActiveGet(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location, std::int32_t n,
                       kToken& icon) const;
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

    // The texts of "HUD.XML" 0 to 4; the language system's empty text when
    // the collection is not loaded. The language system must exist.
    const kToken& getCheckPointText() const;
    const kToken& getRespawnText() const;
    const kToken& getWaitCheckPointText() const;
    const kToken& getSkinCollectedText() const;
    const kToken& getBattleCompleteText() const;

    // The names other components give icons and fades.
    static const kToken& getIconNameClock();
    static const kToken& getIconNameCoin();
    static const kToken& getIconNameCost();
    static const kToken& getIconNameCombo();
    static const kToken& getIconNameAtomicCombo();
    static const kToken& getIconNameLowNetworkConnection();
    static const kToken& getFadeNameIris();
    static const kToken& getFadeNameLetterbox();
    static const kToken& getFadeNameSimple();
    static const kToken& getFadeNameSwipe();
    static const kToken& getFadeNameSpectator();

    // The implementation, for tests and tools; null only when it could not
    // be made.
    aHudComponentImp* getImp() { return m_imp; }
    const aHudComponentImp* getImp() const { return m_imp; }

private:
    // Starts the fade on the implementation, or both halves of a pair.
    void startFade(std::int32_t viewport, const kToken& fade, bool hideOthers, bool covering);

    aHudComponentImp* m_imp = nullptr;
};
