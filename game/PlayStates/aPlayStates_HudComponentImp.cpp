/*
 * Carries out the HUD's work on top of aHudComponentWorld, which it extends with one screen object
 * per viewport, player data and localised texts. Most calls look up a screen with viewportGet and
 * pass the request on, often with *this so that the screen can work in the HUD world. The
 * non-const lookup makes missing screens, so even a call that removes something can create one.
 * Player data bypasses the screens and is stored by name slot. Each frame the screens tick before
 * the world, and render draws the world through a camera adjusted for the HUD.
 */
#include "game/PlayStates/aPlayStates_HudComponentImp.h"

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"

namespace
{
// The keText values index into this collection, so its order and the enum must change together.
const kToken APSHC_COLLECTION_NAME("HUD.XML");
// The HUD camera sits in front of its screen and sees from y = -1 to y = 1.
constexpr float APSHC_CAMERA_DISTANCE = 2.0f;
// Measured from the eye, not from the screen. With the eye at y = -2, near 1 lies at y = -1 and
// far 3 at y = 1, so the screen plane at distance 2 is in the middle. A change to the distance
// needs both planes moved too.
constexpr float APSHC_CAMERA_NEAR = 1.0f;
constexpr float APSHC_CAMERA_FAR = 3.0f;
// The depth buffer is cleared so that the HUD draws over the level; with
// bloom the HUD goes to the bloom target.
constexpr unsigned long APSHC_CLEAR_FLAGS = 2;
constexpr unsigned long APSHC_BLOOM_FLAGS = 8;
} // namespace

aHudComponentImp::~aHudComponentImp()
{
    // The screens are deleted in the body, while the layout, the player data and the base world
    // still exist; members and base are destroyed only afterwards.
    for (aHudComponentViewport* viewport : m_viewports)
        delete viewport;
    m_viewports.clear();
    // The language system may be absent by now, and -1 means that no collection was loaded; either
    // way there is nothing to unload.
    if (aLanguageSystem* language = aLanguageSystem::get())
        if (m_textCollection != -1)
            language->unloadLanguageCollection(m_textCollection);
    m_textCollection = -1;
}

void aHudComponentImp::startLoadHud()
{
    // The texts are in the language current at this moment. Call this once per object, because the
    // destructor unloads only the handle stored last. Without a language system the handle stays
    // -1.
    if (aLanguageSystem* language = aLanguageSystem::get())
        m_textCollection =
            language->loadLanguageCollection(language->m_currentLanguage, APSHC_COLLECTION_NAME);
    // The qualifier is required: this method hides the base's one of the same name, and a plain
    // call would recurse.
    aHudComponentWorld::startLoadHud();
}

bool aHudComponentImp::updatePrimeHud(float seconds, float& progress)
{
    // Priming can take many calls, and until the base reports true the layout stays untouched.
    if (!aHudComponentWorld::updatePrimeHud(seconds, progress))
        return false;
    // Runs on each call for which the base reports true, so the caller should stop polling after
    // the first true.
    m_layout.initialise(*this);
    return true;
}

void aHudComponentImp::tick(float seconds)
{
    // Screens go first, so what they change in the world is in place when the world ticks in the
    // same frame. Entries need no null test, as viewportGet adds only screens that were made.
    for (aHudComponentViewport* viewport : m_viewports)
        viewport->tick(seconds, *this);
    aHudComponentWorld::tick(seconds);
}

// The viewport index is unused: the world is drawn whole, and the camera decides which screen is
// seen.
void aHudComponentImp::render(const kCameraParams& camera, std::int32_t, bool bloom)
{
    kABCRenderer* renderer = kRenderer::get();
    // Leaves before startRender, so that startRender and endRender stay paired.
    if (!m_visible || !renderer)
        return;
    // The orthographic view is exactly one unit wide whatever the viewport's
    // shape.
    kCameraParams copy = camera;
    // With an aspect of 2 the inverse is 0.5: the view is 0.5 high and 0.5 * 2 = 1 wide. The
    // caller's camera is const, hence the copy.
    copy.m_fieldOfView = copy.m_inverseAspect;
    renderer->startRender(copy, APSHC_CLEAR_FLAGS, bloom ? APSHC_BLOOM_FLAGS : 0);
    aHudComponentWorld::render();
    renderer->endRender();
}

void aHudComponentImp::getDefaultCameraParam(kCameraParams& out, std::int32_t viewport, float aspect)
{
    const kTransform hud = aHudComponentViewport::viewportTransformGet(viewport);
    // If the screen's transform only moves it to (10, 0, 0), the eye is at (10, -2, 0) and the
    // target at (10, 1, 0), so the camera looks along +y with z up.
    const kVectorF3 eye = hud.getTranslate() - kVectorF3(0.0f, APSHC_CAMERA_DISTANCE, 0.0f);
    const kVectorF3 target = kVectorF3(0.0f, 1.0f, 0.0f) * hud;
    // aspect is a divisor and must not be 0.
    out = kCameraParams(eye, target, kVectorF3(0.0f, 0.0f, 1.0f), APSHC_CAMERA_NEAR, APSHC_CAMERA_FAR,
                        1.0f / aspect, aspect, kViewport::FULLSCREEN, kCameraParams::PROJECTION_ORTHOGRAPHIC);
}

aHudComponentViewport* aHudComponentImp::viewportGet(std::int32_t viewport)
{
    if (viewport < 0 || viewport >= MAX_VIEWPORTS)
        return nullptr;
    // Fills the array up to the index, so a screen's position is its viewport number. Asking for 2
    // on an empty array makes 0, 1 and 2. The array holds pointers, so a returned screen stays
    // valid when the array grows, until the destructor.
    while (m_viewports.getCount() <= viewport)
    {
        aHudComponentViewport* made = new (getHeap()) aHudComponentViewport();
        if (!made)
            return nullptr;
        // The array did not take the new screen, so it is deleted here or nobody would own it.
        // Screens added earlier in the loop stay, and a later call carries on from there.
        if (!m_viewports.add(made))
        {
            delete made;
            return nullptr;
        }
    }
    return m_viewports[viewport];
}

const aHudComponentViewport* aHudComponentImp::viewportGet(std::int32_t viewport) const
{
    // Bounded by the screens that exist, not by MAX_VIEWPORTS, since a const lookup cannot make
    // one.
    if (viewport < 0 || viewport >= m_viewports.getCount())
        return nullptr;
    return m_viewports[viewport];
}

const kToken& aHudComponentImp::getText(keText index) const
{
    aLanguageSystem* language = aLanguageSystem::get();
    // Before a collection is loaded the handle passed is -1, and the language system answers for
    // it.
    return language ? language->getLanguageText(m_textCollection, index) : kToken::EMPTY;
}

void aHudComponentImp::viewportDataSet(std::int32_t viewport, float left, float top, float right,
                                       float bottom, float aspect, const kCameraParams& camera)
{
    // The same viewportTransformGet places the default camera, which keeps a screen's elements and
    // its camera at one spot in the HUD world.
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->setViewportData(left, top, right, bottom, aspect,
                           aHudComponentViewport::viewportTransformGet(viewport), camera, viewport);
}

void aHudComponentImp::viewportPlayerSet(std::int32_t viewport, const kToken& player, float minimumOpacity,
                                         bool alive)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->playerSet(player, *this, minimumOpacity, alive,
                     aHudComponentViewport::viewportTransformGet(viewport));
}

void aHudComponentImp::playerDataSet(const kToken& player, const aHudComponentPlayerData& data)
{
    // Stored by the slot of the player's name, with no viewport involved, so data can be updated
    // for a player that no screen shows.
    m_players.playerDataUpdate(m_playerNames.nameIndex(player), data);
}

void aHudComponentImp::hidePlayerDeathFade(std::int32_t viewport, bool hide)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->hidePlayerDeathFade(hide);
}

void aHudComponentImp::iconActiveSet(std::int32_t viewport, const kToken& icon,
                                     aHudLayoutType::tLocation::tEnum location, bool fade,
                                     float minimumOpacity)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->iconActiveSet(icon, location, *this, fade, minimumOpacity);
}

void aHudComponentImp::iconDeactiveSet(std::int32_t viewport, const kToken& icon)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->iconDeactiveSet(icon, *this);
}

void aHudComponentImp::iconMessageSet(std::int32_t viewport, const kToken& icon, const kString& text,
                                      bool force)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->iconMessageSet(icon, text, force);
}

void aHudComponentImp::iconMessageColourSet(std::int32_t viewport, const kToken& icon, const kColour& colour)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->iconMessageColourSet(icon, colour);
}

void aHudComponentImp::iconActiveGet(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location,
                                     std::int32_t n, kToken& icon) const
{
    icon = kToken::EMPTY;
    // Uses the const lookup, so asking about an icon never creates a screen.
    if (const aHudComponentViewport* v = viewportGet(viewport))
        v->iconActiveGet(location, n, icon);
}

// Takes names as they come: pairs such as "letter" are split only in the facade, so a caller that
// gets here through getImp must name each half.
void aHudComponentImp::fadeInActivate(std::int32_t viewport, const kToken& fade, bool hideOthers)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->fadeInActivate(fade, hideOthers, *this, aHudComponentViewport::viewportTransformGet(viewport));
}

void aHudComponentImp::fadeOutActivate(std::int32_t viewport, const kToken& fade, bool hideOthers)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->fadeOutActivate(fade, hideOthers, *this, aHudComponentViewport::viewportTransformGet(viewport));
}

void aHudComponentImp::fadeRemove(std::int32_t viewport)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->fadeRemove();
}

void aHudComponentImp::nifActivateDuration(std::int32_t viewport, const kToken& model,
                                           const kToken& animation, aHudLayoutType::tLocation::tEnum location,
                                           float seconds)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->nifActivateDuration(*this, model, animation, location, seconds);
}

void aHudComponentImp::nifActivate(std::int32_t viewport, const kToken& model, const kToken& animation,
                                   aHudLayoutType::tLocation::tEnum location)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->nifActivate(*this, model, animation, location);
}

void aHudComponentImp::nifDeactivate(std::int32_t viewport, const kToken& model,
                                     aHudLayoutType::tLocation::tEnum location)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->nifDeactivate(*this, model, location);
}

void aHudComponentImp::bossHealthBarActivate(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->bossHealthBarActivate(*this, location);
}

void aHudComponentImp::bossHealthBarAmmount(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location,
                                            float amount)
{
    // The location is all that tells the screen which bar to change.
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->bossHealthBarAmmount(location, amount);
}

void aHudComponentImp::bossHealthBarDeactivate(std::int32_t viewport,
                                               aHudLayoutType::tLocation::tEnum location)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->bossHealthBarDeactivate(location);
}

void aHudComponentImp::reticuleActivate(std::int32_t viewport, bool visible)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->reticuleActivate(*this, visible);
}

void aHudComponentImp::reticuleSetWorldPos(std::int32_t viewport, const kVectorF3& position)
{
    // No camera comes with the position. Of the calls here, only viewportDataSet gives a screen
    // one.
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->reticuleSetWorldPos(*this, position);
}

void aHudComponentImp::reticuleSetAnimation(std::int32_t viewport, const kToken& animation, bool loop)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->reticuleSetAnimation(*this, animation, loop);
}

void aHudComponentImp::putTextInViewport(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location,
                                         const kToken& text, float seconds)
{
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->putText(location, text, seconds);
}

void aHudComponentImp::clearTextInViewport(std::int32_t viewport, aHudLayoutType::tLocation::tEnum location)
{
    // Names no text, only a place, so the caller need not remember what was put there.
    if (aHudComponentViewport* v = viewportGet(viewport))
        v->clearText(location);
}
