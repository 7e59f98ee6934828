/*
 * Gives the game one object to drive the HUD through, while the work happens in a separately
 * allocated implementation that m_imp owns. The constructor makes it and the destructor deletes
 * it. Forwarding methods test m_imp first, so a component without an implementation does nothing
 * and its queries return empty values. Loading and priming are polled: a start call, then the
 * matching update call until it returns true. Fade requests take a detour through startFade, which
 * swaps their direction and splits paired names. The name getters hand out references to the
 * constants below, the same objects that startFade compares against.
 */
#include "game/PlayStates/aPlayStates_HudComponent.h"

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"

namespace
{
// The static getters return references to these tokens, so they must stay objects with static
// storage; a local or temporary would leave callers with a dangling reference.
const kToken HUD_ICON_NAME_CLOCK("clock");
const kToken HUD_ICON_NAME_COIN("coin");
const kToken HUD_ICON_NAME_COST("cost");
const kToken HUD_ICON_NAME_COMBO("combo");
const kToken HUD_ICON_NAME_ATOMIC_COMBO("atomic_combo");
const kToken HUD_ICON_NAME_LOW_NETWORK_CONNECTION("connection");
const kToken HUD_FADE_NAME_IRIS("iris");
// This name only selects a pair. startFade replaces it with the top and bottom names, so the
// implementation is never asked for "letter" itself through this class.
const kToken HUD_FADE_NAME_LETTERBOX("letter");
const kToken HUD_FADE_NAME_LETTERBOX_TOP("letter_top");
const kToken HUD_FADE_NAME_LETTERBOX_BOTTOM("letter_bottom");
const kToken HUD_FADE_NAME_SIMPLE("simple");
// The token reads "slice" although the constant and getter say swipe. Callers should take it from
// getFadeNameSwipe rather than spell it.
const kToken HUD_FADE_NAME_SWIPE("slice");
const kToken HUD_FADE_NAME_SPECTATOR("spectator");
const kToken HUD_FADE_NAME_SPECTATOR_TOP("spectator_top");
const kToken HUD_FADE_NAME_SPECTATOR_BOTTOM("spectator_bottom");
} // namespace

aHudComponent::aHudComponent()
{
    // Allocates from the heap reported for this component, so both live in the same one. The
    // result may be null, which is why the other methods test m_imp.
    m_imp = new (*kMemorySystem::get().whatHeap(this)) aHudComponentImp();
}

aHudComponent::~aHudComponent()
{
    // Deleting null is harmless, so a component whose implementation could not be made needs no
    // test here.
    delete m_imp;
    m_imp = nullptr;
}

void aHudComponent::initialise(const kTokenPath& hudWorldFile)
{
    if (m_imp)
        m_imp->initialise(hudWorldFile);
}

void aHudComponent::registerPakOwner(kiTextPakOwner& owner)
{
    if (m_imp)
        m_imp->registerPakOwner(owner);
}

void aHudComponent::startLoadHud()
{
    if (m_imp)
        m_imp->startLoadHud();
}

bool aHudComponent::updateLoad(keResult& result, float& progress)
{
    if (!m_imp)
    {
        // Without an implementation the load ends at once as failed. Returning true stops a caller
        // that polls until done; returning false would keep it waiting forever. progress is not
        // written on this path.
        result = K_RESULT_FAILED;
        return true;
    }
    return m_imp->updateLoad(result, progress);
}

void aHudComponent::startPrimeHud()
{
    if (m_imp)
        m_imp->startPrimeHud();
}

bool aHudComponent::updatePrimeHud(float seconds, float& progress)
{
    // Set before the call so that a missing implementation reads as fully primed. Otherwise the
    // implementation receives the same variable and can overwrite it. Unlike updateLoad, this path
    // reports no failure.
    progress = 1.0f;
    return m_imp ? m_imp->updatePrimeHud(seconds, progress) : true;
}

void aHudComponent::levelLoadComplete()
{
    if (m_imp)
        m_imp->levelLoadComplete();
}

void aHudComponent::tick(float seconds)
{
    if (m_imp)
        m_imp->tick(seconds);
}

void aHudComponent::render(const kCameraParams& camera, std::int32_t viewport, bool bloom)
{
    if (m_imp)
        m_imp->render(camera, viewport, bloom);
}

// Only drawing depends on this flag. The implementation goes on ticking its viewports and world
// while hidden.
void aHudComponent::visibleSet(bool visible)
{
    if (m_imp)
        m_imp->visibleSet(visible);
}

void aHudComponent::getDefaultCameraParam(kCameraParams& out, std::int32_t viewport, float aspect) const
{
    // A static call that needs no instance, so it gives a camera even when m_imp is null.
    aHudComponentImp::getDefaultCameraParam(out, viewport, aspect);
}

void aHudComponent::viewportDataSet(std::int32_t viewport, float left, float top, float right, float bottom,
                                    float aspect, const kCameraParams& camera)
{
    if (m_imp)
        m_imp->viewportDataSet(viewport, left, top, right, bottom, aspect, camera);
}

// Ties a player's name to a viewport. The player's values arrive separately through playerDataSet,
// under the same name, so both calls must use the same token.
void aHudComponent::viewportPlayerSet(std::int32_t viewport, const kToken& player, bool alive)
{
    if (m_imp)
        m_imp->viewportPlayerSet(viewport, player, BAR_MINIMUM_OPACITY, alive);
}

void aHudComponent::playerDataSet(const kToken& player, const aHudComponentPlayerData& data)
{
    if (m_imp)
        m_imp->playerDataSet(player, data);
}

void aHudComponent::hidePlayerDeathFade(std::int32_t viewport, bool hide)
{
    if (m_imp)
        m_imp->hidePlayerDeathFade(viewport, hide);
}

// minimumOpacity is the caller's own here, in contrast to viewportPlayerSet, which supplies
// BAR_MINIMUM_OPACITY.
void aHudComponent::iconActiveSet(std::int32_t viewport, const kToken& icon,
                                  aHudLayoutType::tLocation::tEnum location, bool fade, float minimumOpacity)
{
    if (m_imp)
        m_imp->iconActiveSet(viewport, icon, location, fade, minimumOpacity);
}

void aHudComponent::iconDeactiveSet(std::int32_t viewport, const kToken& icon)
{
    if (m_imp)
        m_imp->iconDeactiveSet(viewport, icon);
}

void aHudComponent::iconMessageSet(std::int32_t viewport, const kToken& icon, const kString& text, bool force)
{
    if (m_imp)
        m_imp->iconMessageSet(viewport, icon, text, force);
}

void aHudComponent::iconMessageColourSet(std::int32_t viewport, const kToken& icon, const kColour& colour)
{
    if (m_imp)
        m_imp->iconMessageColourSet(viewport, icon, colour);
}

void aHudComponent::iconActiveGet(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location,
                                  std::int32_t n, kToken& icon) const
{
    // Cleared before the null test, so the caller never goes on with a token left over from an
    // earlier query.
    icon = kToken::EMPTY;
    if (m_imp)
        m_imp->iconActiveGet(viewport, location, n, icon);
}

// covering says what the covering element does, not what the player sees: true makes it appear,
// false makes it go.
void aHudComponent::startFade(std::int32_t viewport, const kToken& fade, bool hideOthers, bool covering)
{
    if (!m_imp)
        return;
    // Holds one or two names to start; null marks an unused second place. "iris" gives {iris,
    // null} and one call, while "letter" gives {letter_top, letter_bottom} and two. Pointers avoid
    // copying tokens and stay valid, as fade outlives this call and the constants are static.
    const kToken* names[2] = {&fade, nullptr};
    if (fade == HUD_FADE_NAME_LETTERBOX)
    {
        names[0] = &HUD_FADE_NAME_LETTERBOX_TOP;
        names[1] = &HUD_FADE_NAME_LETTERBOX_BOTTOM;
    }
    else if (fade == HUD_FADE_NAME_SPECTATOR)
    {
        names[0] = &HUD_FADE_NAME_SPECTATOR_TOP;
        names[1] = &HUD_FADE_NAME_SPECTATOR_BOTTOM;
    }
    for (const kToken* name : names)
    {
        if (!name)
            continue;
        // Both halves of a pair get the same direction and the same hideOthers, top first.
        if (covering)
            m_imp->fadeInActivate(viewport, *name, hideOthers);
        else
            m_imp->fadeOutActivate(viewport, *name, hideOthers);
    }
}

void aHudComponent::fadeInActivate(std::int32_t viewport, const kToken& fade, bool hideOthers)
{
    // The picture comes back: the covering element fades away.
    startFade(viewport, fade, hideOthers, false);
}

// For example, fadeOutActivate(0, "spectator", true) ends as two fadeInActivate calls on the
// implementation, for "spectator_top" and then "spectator_bottom".
void aHudComponent::fadeOutActivate(std::int32_t viewport, const kToken& fade, bool hideOthers)
{
    // The picture goes dark: the covering element fades in.
    startFade(viewport, fade, hideOthers, true);
}

void aHudComponent::fadeRemove(std::int32_t viewport)
{
    if (m_imp)
        m_imp->fadeRemove(viewport);
}

void aHudComponent::nifActivateDuration(std::int32_t viewport, const kToken& model, const kToken& animation,
                                        aHudLayoutType::tLocation::tEnum location, float seconds)
{
    if (m_imp)
        m_imp->nifActivateDuration(viewport, model, animation, location, seconds);
}

void aHudComponent::nifActivate(std::int32_t viewport, const kToken& model, const kToken& animation,
                                aHudLayoutType::tLocation::tEnum location)
{
    if (m_imp)
        m_imp->nifActivate(viewport, model, animation, location);
}

void aHudComponent::nifDeactivate(std::int32_t viewport, const kToken& model,
                                  aHudLayoutType::tLocation::tEnum location)
{
    if (m_imp)
        m_imp->nifDeactivate(viewport, model, location);
}

void aHudComponent::bossHealthBarActivate(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location)
{
    if (m_imp)
        m_imp->bossHealthBarActivate(viewport, location);
}

// The amount is handed on as given, without clamping here or in the implementation.
void aHudComponent::bossHealthBarAmmount(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location,
                                         float amount)
{
    if (m_imp)
        m_imp->bossHealthBarAmmount(viewport, location, amount);
}

void aHudComponent::bossHealthBarDeactivate(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location)
{
    if (m_imp)
        m_imp->bossHealthBarDeactivate(viewport, location);
}

void aHudComponent::reticuleActivate(std::int32_t viewport, bool visible)
{
    if (m_imp)
        m_imp->reticuleActivate(viewport, visible);
}

void aHudComponent::reticuleSetWorldPos(std::int32_t viewport, const kVectorF3& position)
{
    if (m_imp)
        m_imp->reticuleSetWorldPos(viewport, position);
}

void aHudComponent::reticuleSetAnimation(std::int32_t viewport, const kToken& animation, bool loop)
{
    if (m_imp)
        m_imp->reticuleSetAnimation(viewport, animation, loop);
}

void aHudComponent::putTextInViewport(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location,
                                      const kToken& text, float seconds)
{
    if (m_imp)
        m_imp->putTextInViewport(viewport, location, text, seconds);
}

void aHudComponent::clearTextInViewport(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location)
{
    if (m_imp)
        m_imp->clearTextInViewport(viewport, location);
}

const kToken& aHudComponent::getCheckPointText() const
{
    // Both arms must remain lvalues. If one became a value, the conditional would make a temporary
    // and the function would return a reference to a dead object. The other text getters follow
    // the same pattern.
    return m_imp ? m_imp->getText(aHudComponentImp::TEXT_CHECKPOINT) : kToken::EMPTY;
}

const kToken& aHudComponent::getRespawnText() const
{
    return m_imp ? m_imp->getText(aHudComponentImp::TEXT_RESPAWN) : kToken::EMPTY;
}

const kToken& aHudComponent::getWaitCheckPointText() const
{
    return m_imp ? m_imp->getText(aHudComponentImp::TEXT_WAIT_CHECKPOINT) : kToken::EMPTY;
}

const kToken& aHudComponent::getSkinCollectedText() const
{
    return m_imp ? m_imp->getText(aHudComponentImp::TEXT_SKIN_COLLECTED) : kToken::EMPTY;
}

const kToken& aHudComponent::getBattleCompleteText() const
{
    return m_imp ? m_imp->getText(aHudComponentImp::TEXT_BATTLE_COMPLETE) : kToken::EMPTY;
}

// The name getters are static, so other components can name an icon or fade without holding a HUD
// component.
const kToken& aHudComponent::getIconNameClock()
{
    return HUD_ICON_NAME_CLOCK;
}

const kToken& aHudComponent::getIconNameCoin()
{
    return HUD_ICON_NAME_COIN;
}

const kToken& aHudComponent::getIconNameCost()
{
    return HUD_ICON_NAME_COST;
}

const kToken& aHudComponent::getIconNameCombo()
{
    return HUD_ICON_NAME_COMBO;
}

const kToken& aHudComponent::getIconNameAtomicCombo()
{
    return HUD_ICON_NAME_ATOMIC_COMBO;
}

const kToken& aHudComponent::getIconNameLowNetworkConnection()
{
    return HUD_ICON_NAME_LOW_NETWORK_CONNECTION;
}

const kToken& aHudComponent::getFadeNameIris()
{
    return HUD_FADE_NAME_IRIS;
}

const kToken& aHudComponent::getFadeNameLetterbox()
{
    return HUD_FADE_NAME_LETTERBOX;
}

const kToken& aHudComponent::getFadeNameSimple()
{
    return HUD_FADE_NAME_SIMPLE;
}

const kToken& aHudComponent::getFadeNameSwipe()
{
    return HUD_FADE_NAME_SWIPE;
}

const kToken& aHudComponent::getFadeNameSpectator()
{
    return HUD_FADE_NAME_SPECTATOR;
}
