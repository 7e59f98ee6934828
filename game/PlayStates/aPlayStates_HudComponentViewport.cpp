/*
 * Runs the HUD elements of one player's viewport: bars, radar, icons, models, fades, reticule and
 * texts. Elements are cloned from the prototypes held by aHudComponentImp, placed through its
 * layout and owned here until deleted. An element lives in m_active while in use; retire moves it
 * to m_leaving, where tick keeps it running until its driver reports that it is done and then
 * deletes it. setViewportData positions everything and stores the view direction that the radar
 * needs in tick. Fades are kept in a list of their own, because they stay visible while the other
 * elements are hidden.
 */
#include "game/PlayStates/aPlayStates_HudComponentViewport.h"

#include <algorithm>
#include <initializer_list>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "game/HudSystem/aHudSystem_Fade.h"
#include "game/HudSystem/aHudSystem_HudBar.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"
#include "game/HudSystem/aHudSystem_Nif.h"
#include "game/HudSystem/aHudSystem_Radar.h"
#include "game/HudSystem/aHudSystem_Reticule.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"

namespace
{
const kToken APSHCV_FADE_IRIS("iris");
const kToken APSHCV_SPECTATOR_TOP("spectator_top");
const kToken APSHCV_SPECTATOR_BOTTOM("spectator_bottom");
const kToken APSHCV_LETTER_TOP("letter_top");
const kToken APSHCV_LETTER_BOTTOM("letter_bottom");
// The class names the layout lists places by.
const kToken APSHCV_CLASS_BAR_POWER("aHudBarPower");
const kToken APSHCV_CLASS_BAR_HEALTH("aHudBarHealth");
const kToken APSHCV_CLASS_BAR_BOSS("aHudBarBoss");
const kToken APSHCV_CLASS_RADAR("aHudRadar");
const kToken APSHCV_CLASS_ICON("aHudIcon");
const kToken APSHCV_CLASS_NIF("aHudNif");
// The HUD screens sit this far apart along x, the first at -150.
constexpr float APSHCV_SCREEN_SPACING = 100.0f;
constexpr float APSHCV_FIRST_SCREEN_X = -150.0f;

bool inRightColumn(aHudLayoutType::tLocation::tEnum location)
{
    return location == aHudLayoutType::tLocation::TOP_RIGHT ||
           location == aHudLayoutType::tLocation::MIDDLE_RIGHT ||
           location == aHudLayoutType::tLocation::BOTTOM_RIGHT;
}

// A clone of prototype that is a T; null (the clone deleted) otherwise.
template <class T> T* cloneOf(T* prototype)
{
    if (!prototype)
        return nullptr;
    aHudBase* copy = prototype->clone();
    // clone returns the base type, so the copy is cast back to T. On a mismatch it has no other
    // owner and must be deleted here.
    T* made = tessan_cast<T>(copy);
    if (!made)
        delete copy;
    return made;
}

void activateDriver(aHudDriver& driver)
{
    driver.activate();
    driver.setDriverStateActive();
}

// A clone of prototype, on screen and entering.
template <class T> T* makeDriver(T* prototype)
{
    T* made = cloneOf(prototype);
    if (made)
        activateDriver(*made);
    return made;
}
} // namespace

// ---------------------------------------------------------------------------
// aHudComponentViewportData

aHudComponentViewportData::aHudComponentViewportData(aHudDriver* element,
                                                     aHudLayoutType::tLocation::tEnum location,
                                                     const kVectorF3& offset, const kToken& name)
    : m_element(element), m_location(location), m_offset(offset), m_name(name)
{
}

// Compares the offset component by component and exactly, without a tolerance, so the smallest
// movement counts as a difference.
bool aHudComponentViewportData::operator!=(const aHudComponentViewportData& other) const
{
    return m_element != other.m_element || m_location != other.m_location || m_offset.x != other.m_offset.x ||
           m_offset.y != other.m_offset.y || m_offset.z != other.m_offset.z || m_name != other.m_name;
}

void aHudComponentViewportData::updateDriverTransform(const kTransform& hud, const kVectorF3& anchor,
                                                      float scale)
{
    if (!m_element)
        return;
    // The offset from the layout is scaled but the anchor is not, since the anchor was already
    // worked out for this viewport's plane. An offset of 0.1 at scale 2 ends 0.2 from the anchor,
    // before the HUD's own transform is applied.
    const kVectorF3 local = anchor + m_offset * scale;
    m_element->setTransform(kTransform(local * hud, hud.getScale() * scale, hud.getRotate()));
}

void aHudComponentViewportData::hide(bool hidden)
{
    if (m_element)
        m_element->hide(hidden);
}

// ---------------------------------------------------------------------------
// aHudComponentViewport

aHudComponentViewport::~aHudComponentViewport()
{
    // Active elements join the leaving ones so that one loop frees both. Nothing waits for an exit
    // animation here: each element is deactivated and deleted at once.
    for (const aHudComponentViewportData& record : m_active)
        m_leaving.add(record);
    m_active.clear();
    for (aHudComponentViewportData& record : m_leaving)
    {
        record.m_element->deactivate();
        delete record.m_element;
    }
    m_leaving.clear();
    m_texts.clear();
    if (m_reticule)
    {
        m_reticule->deactivate();
        delete m_reticule;
        m_reticule = nullptr;
    }
    fadeRemove();
}

// Viewport 0 sits at x = -150, viewport 1 at -50 and viewport 3 at 150.
kTransform aHudComponentViewport::viewportTransformGet(std::int32_t viewport)
{
    return kTransform(
        kVectorF3(APSHCV_SCREEN_SPACING * static_cast<float>(viewport) + APSHCV_FIRST_SCREEN_X, 0.0f, 0.0f),
        1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
}

void aHudComponentViewport::setViewportData(float left, float top, float right, float bottom, float aspect,
                                            const kTransform& hud, const kCameraParams& camera,
                                            std::int32_t viewport)
{
    // The HUD plane is one unit wide whatever the viewport's width, so sizes grow by the inverse
    // of that width. The left half of a screen with aspect 16/9 (0 to 0.5 across, 0 to 1 down)
    // gives scale 2 and a plane height of 2 * 0.5625 = 1.125. right must be greater than left, and
    // aspect must not be zero.
    const float scale = 1.0f / (right - left);
    const float planeHeight = scale * ((bottom - top) / aspect);
    m_viewDirection = camera.m_direction;
    if (m_reticule)
        m_reticule->updateScreenPosition(viewportTransformGet(viewport), 1.0f, planeHeight, camera);
    // Deviation: the elements keep their size on the screen, so a viewport
    // narrower than the screen has no room for the top corners' elements
    // side by side: a top-right icon's number, running leftwards, would
    // cross the top-left bars. There the top-right elements (and the fades
    // at the top right) stand below the lowest top-left one in use.
    float below = 0.0f;
    // z points up, so the lowest element has the smallest offset. Top-left offsets of -0.05 and
    // -0.08 at scale 2 give below = -0.16. It stays 0 when none lies below the anchor, and
    // elements already leaving do not count.
    if (scale > 1.0f)
        for (const aHudComponentViewportData& record : m_active)
            if (record.m_location == aHudLayoutType::tLocation::TOP_LEFT)
                below = std::min(below, record.m_offset.z * scale);
    // Leaving elements are moved too, so that they follow a change of viewport while they finish.
    for (ktArray<aHudComponentViewportData>* list : {&m_active, &m_leaving})
        for (aHudComponentViewportData& record : *list)
        {
            kVectorF3 anchor = aHudComponentLayout::getLayoutDatum(record.m_location, 1.0f, planeHeight);
            if (record.m_location == aHudLayoutType::tLocation::TOP_RIGHT)
                anchor.z += below;
            record.updateDriverTransform(hud, anchor, scale);
        }
    for (aHudFade* fade : m_fades)
    {
        const std::int32_t count = fade->getLayoutCount();
        // One fade can cover several screen locations, and each of them gets its own anchor and
        // transform.
        for (std::int32_t j = 0; j < count; ++j)
        {
            const auto location = static_cast<aHudLayoutType::tLocation::tEnum>(fade->getLayout(j));
            kVectorF3 anchor = aHudComponentLayout::getLayoutDatum(location, 1.0f, planeHeight);
            // A fade at the top right goes where its elements went.
            if (location == aHudLayoutType::tLocation::TOP_RIGHT)
                anchor.z += below;
            fade->setTransformLayout(location,
                                     kTransform(anchor * hud, scale * hud.getScale(), hud.getRotate()));
        }
    }
    for (aHudComponentViewportDataText& text : m_texts)
        text.updatePosition(left, top, right, bottom);
}

// Ends an element's use without cutting off its exit: the driver is told to leave, and tick
// deletes it once it reports DRIVER_STATE_DONE. The record is copied first because remove takes it
// out of m_active. Another record may then stand at activeIndex, so the loops that call this do
// not advance after it.
void aHudComponentViewport::retire(std::int32_t activeIndex)
{
    aHudComponentViewportData record = m_active[activeIndex];
    m_active.remove(&m_active[activeIndex]);
    record.m_element->setDriverStateDeactivate();
    m_leaving.add(record);
}

void aHudComponentViewport::removeText(std::int32_t index)
{
    m_texts.remove(&m_texts[index]);
}

void aHudComponentViewport::playerSet(const kToken& player, aHudComponentImp& imp, float minimumOpacity,
                                      bool alive, const kTransform& hud)
{
    // Comes before the test for an unchanged player, so that the death or return of the same
    // player still starts the iris. Coming alive fades it out, dying fades it in.
    if (alive != m_alive)
    {
        m_alive = alive;
        if (alive)
            fadeOutActivate(APSHCV_FADE_IRIS, true, imp, hud);
        else
            fadeInActivate(APSHCV_FADE_IRIS, true, imp, hud);
    }
    if (player == m_player)
        return;
    // Boss bars belong to a screen location and not to a player, so they survive the change. All
    // other active elements are retired.
    for (std::int32_t i = 0; i < m_active.getCount();)
    {
        if (tessan_cast<aHudBarBoss>(m_active[i].m_element))
            ++i;
        else
            retire(i);
    }
    m_texts.clear();
    m_player = player;

    // The order of this array matters: classes below runs parallel to it, and the first two
    // entries are the bars that take the minimum opacity.
    aHudDriver* made[3] = {makeDriver(imp.getHudBarPower()), makeDriver(imp.getHudBarHealth()),
                           makeDriver(imp.getHudRadar())};
    const kToken* classes[3] = {&APSHCV_CLASS_BAR_POWER, &APSHCV_CLASS_BAR_HEALTH, &APSHCV_CLASS_RADAR};
    for (std::int32_t i = 0; i < 3; ++i)
    {
        if (!made[i])
            continue;
        if (i < 2)
            made[i]->setMinAlpha(minimumOpacity);
        // These values stand when the layout lists no place for the class: getLayoutData then
        // leaves them untouched, and the element goes to the centre of the plane.
        kVectorF3 offset(0.0f, 0.0f, 0.0f);
        aHudLayoutType::tLocation::tEnum location = aHudLayoutType::tLocation::NONE;
        imp.getLayout().getLayoutData(*classes[i], 0, offset, location);
        // The player's name is stored as the record's name; tick uses it to find the slot whose
        // values the element shows.
        m_active.add(aHudComponentViewportData(made[i], location, offset, player));
    }
}

void aHudComponentViewport::tick(float seconds, aHudComponentImp& imp)
{
    aHudComponentPlayers& players = imp.getPlayers();
    for (aHudComponentViewportData& record : m_active)
    {
        aHudDriver* element = record.m_element;
        const bool health = tessan_cast<aHudBarHealth>(element) != nullptr;
        aHudBarPower* power = tessan_cast<aHudBarPower>(element);
        aHudRadar* radar = tessan_cast<aHudRadar>(element);
        if (health || power || radar)
        {
            const std::int32_t slot = imp.getPlayerNames().nameIndex(record.m_name);
            const bool hasData = slot >= 0 && slot < players.getCount();
            // Without data for the player a bar is not even ticked and stays as it is. The radar
            // still runs, just without new blips.
            if (!hasData && !radar)
                continue;
            if (hasData)
            {
                const aHudComponentPlayerData& data = players.playerDataGet(slot);
                // A health of 30 out of 120 sets the bar to 0.25. With a maximum of zero the
                // division is skipped and the bar keeps its last amount.
                if (health && data.getMaximumHealth() != 0.0f)
                    static_cast<aHudBar*>(element)->setAmount(data.getHealth() / data.getMaximumHealth());
                if (power)
                {
                    // The flag stays set until the slot's next playerDataUpdate, so ticks in
                    // between pass the same level again. The amount below is passed on every tick,
                    // changed or not.
                    if (data.getChangeFlags() & aHudComponentPlayerData::CHANGE_POWER_LEVEL)
                        power->changePowerLevel(data.getPowerLevel());
                    power->setAmount(data.getPower());
                }
                if (radar)
                    updatePlayerRadar(*radar, slot, imp);
            }
        }
        element->tick(seconds);
    }
    for (aHudComponentViewportData& record : m_leaving)
        record.m_element->tick(seconds);
    // Runs after the leaving elements were ticked, so one that finishes in this tick is deleted in
    // this tick.
    for (std::int32_t i = 0; i < m_leaving.getCount();)
    {
        aHudDriver* element = m_leaving[i].m_element;
        if (element->getDriverState() != aHudDriver::DRIVER_STATE_DONE)
        {
            ++i;
            continue;
        }
        element->deactivate();
        delete element;
        m_leaving.remove(&m_leaving[i]);
    }
    bool hide = false;
    for (std::int32_t i = 0; i < m_fades.getCount();)
    {
        aHudFade* fade = m_fades[i];
        // A finished fade-out has nothing left to show and is deleted. A finished fade-in stays in
        // the list, and keeps the screen covered, until it is faded out or fadeRemove is called.
        if (fade->isFadingOut() && fade->hasFinishedAnimation())
        {
            fade->deactivate();
            delete fade;
            m_fades.remove(&m_fades[i]);
            continue;
        }
        // m_hideOthers is shared by all fades and holds the wish of the latest startFade. It is
        // read here just while a fade remains, so the elements come back once the last one is
        // gone.
        hide = m_hideOthers;
        if (fade->getFadeName() == APSHCV_FADE_IRIS)
            fade->hide(!m_deathFadeShown);
        ++i;
    }
    // A dead player's elements stay hidden whatever the fades ask for.
    if (!m_alive)
        hide = true;
    // An element that ends by itself takes the same way out as one that is switched off. It was
    // added to m_leaving after that list's loops, so its first tick there comes with the next
    // call.
    for (std::int32_t i = 0; i < m_active.getCount();)
    {
        if (m_active[i].m_element->hasFinishedAnimation())
            retire(i);
        else
            ++i;
    }
    for (std::int32_t i = 0; i < m_texts.getCount();)
    {
        if (m_texts[i].tick(seconds))
            ++i;
        else
            removeText(i);
    }
    // Must follow the retiring above: it sets both lists, so elements that have just changed lists
    // get the right state as well.
    hideNonFade(hide);
}

// Turns world positions into blips relative to the player, with the view direction pointing up the
// radar. The direction comes from the last setViewportData and needs a horizontal part, as right
// is its cross product with the up axis.
void aHudComponentViewport::updatePlayerRadar(aHudRadar& radar, std::int32_t slot, aHudComponentImp& imp)
{
    const aHudComponentPlayerData& data = imp.getPlayers().playerDataGet(slot);
    const kVectorF3 up(0.0f, 0.0f, 1.0f);
    // Looking along +y gives right = +x and ahead = +y. Both are horizontal however far the camera
    // is tilted. A point 3 to the right, 4 ahead and 10 above then becomes the blip (3, 4, 0):
    // height is dropped.
    const kVectorF3 right = m_viewDirection.cross(up).normalized();
    const kVectorF3 ahead = up.cross(right).normalized();
    ktArray<kVectorF3> blips;
    for (const kVectorF3& point : data.getRadarPoints())
    {
        const kVectorF3 d = point - data.getPosition();
        blips.add(kVectorF3(d.dot(right), d.dot(ahead), 0.0f));
    }
    radar.dataSet(blips);
}

// Texts are left alone here, and so are the fades, which tick shows or hides itself.
void aHudComponentViewport::hideNonFade(bool hide)
{
    for (ktArray<aHudComponentViewportData>* list : {&m_active, &m_leaving})
        for (aHudComponentViewportData& record : *list)
            record.hide(hide);
    if (m_reticule)
        m_reticule->hide(hide);
}

// ---------------------------------------------------------------------------
// Icons

aHudIcon* aHudComponentViewport::getIcon(const kToken& icon) const
{
    // The name alone is not enough, since bars, radar and models keep names in the same list.
    // Leaving icons are not searched, so an icon can be started again while its old element is
    // still going out.
    for (const aHudComponentViewportData& record : m_active)
        if (record.m_name == icon)
            if (aHudIcon* found = tessan_cast<aHudIcon>(record.m_element))
                return found;
    return nullptr;
}

void aHudComponentViewport::iconActiveSet(const kToken& icon, aHudLayoutType::tLocation::tEnum location,
                                          aHudComponentImp& imp, bool fade, float minimumOpacity)
{
    // An icon already in use is left as it is, even if the call names another location or opacity.
    if (getIcon(icon))
        return;
    // The number of icons already active at the location picks the place: with two there, the new
    // one asks for place 2, the third listed. When the layout has no such place, no icon is made.
    std::int32_t n = 0;
    for (const aHudComponentViewportData& record : m_active)
        if (record.m_location == location && tessan_cast<aHudIcon>(record.m_element))
            ++n;
    kVectorF3 place(0.0f, 0.0f, 0.0f);
    if (!imp.getLayout().getLayoutLocationData(APSHCV_CLASS_ICON, location, n, place))
        return;
    aHudIcon* made = cloneOf(imp.getHudIcon());
    if (!made)
        return;
    // The picture is chosen at activation.
    made->hudIconSet(icon);
    made->setFadeEnabled(fade);
    made->setMinAlpha(minimumOpacity);
    made->setTextAlignment(inRightColumn(location) ? 0 : 1);
    activateDriver(*made);
    m_active.add(aHudComponentViewportData(made, location, place, icon));
}

void aHudComponentViewport::iconDeactiveSet(const kToken& icon, aHudComponentImp&)
{
    // Goes through the whole list, so it retires the icon at whatever location it stands.
    for (std::int32_t i = 0; i < m_active.getCount();)
    {
        if (m_active[i].m_name == icon && tessan_cast<aHudIcon>(m_active[i].m_element))
            retire(i);
        else
            ++i;
    }
}

void aHudComponentViewport::iconMessageSet(const kToken& icon, const kString& text, bool force)
{
    if (aHudIcon* found = getIcon(icon))
        found->hudTextSet(text, force);
}

void aHudComponentViewport::iconMessageColourSet(const kToken& icon, const kColour& colour)
{
    if (aHudIcon* found = getIcon(icon))
        found->hudTextColourSet(colour);
}

void aHudComponentViewport::iconActiveGet(aHudLayoutType::tLocation::tEnum location, std::int32_t n,
                                          kToken& icon) const
{
    icon = kToken::EMPTY;
    // n counts down over the matching icons: with n = 1 the first match lowers it to 0 and the
    // second is returned. Too large or negative an n leaves kToken::EMPTY.
    for (const aHudComponentViewportData& record : m_active)
        if (record.m_location == location && tessan_cast<aHudIcon>(record.m_element))
            if (n-- == 0)
            {
                icon = record.m_name;
                return;
            }
}

// ---------------------------------------------------------------------------
// Fades

aHudFade* aHudComponentViewport::getFade(const kToken& fade, aHudComponentImp& imp, const kTransform& hud)
{
    // An existing fade is reused even in the middle of its run, so a fade-in can be turned into a
    // fade-out without a second element.
    for (aHudFade* existing : m_fades)
        if (existing->getFadeName() == fade)
            return existing;
    aHudFade* made = cloneOf(imp.getHudFade());
    if (!made)
        return nullptr;
    // The spectator's halves take the letter box's models.
    const kToken& look = fade == APSHCV_SPECTATOR_TOP      ? APSHCV_LETTER_TOP
                         : fade == APSHCV_SPECTATOR_BOTTOM ? APSHCV_LETTER_BOTTOM
                                                           : fade;
    // The name is set twice on purpose: activation has to see the look's name, while later lookups
    // compare the fade's own. Left as letter_top, a spectator_top fade would not be found again
    // and would be taken for the letter box.
    made->setFadeName(look);
    made->setTransform(hud);
    made->activate();
    made->setFadeName(fade);
    if (!m_fades.add(made))
    {
        made->deactivate();
        delete made;
        return nullptr;
    }
    return made;
}

void aHudComponentViewport::startFade(const kToken& fade, bool hideOthers, bool out, aHudComponentImp& imp,
                                      const kTransform& hud)
{
    if (aHudFade* found = getFade(fade, imp, hud))
    {
        // tick reads this direction to decide whether a finished fade is deleted or kept, so it
        // has to agree with the start call that follows.
        found->setFadingOut(out);
        if (out)
            found->fadeOutStart();
        else
            found->fadeInStart();
    }
    // Set even when no fade could be made. It takes effect at the next tick, and then just if some
    // fade is in the list.
    m_hideOthers = hideOthers;
}

void aHudComponentViewport::fadeInActivate(const kToken& fade, bool hideOthers, aHudComponentImp& imp,
                                           const kTransform& hud)
{
    startFade(fade, hideOthers, false, imp, hud);
}

void aHudComponentViewport::fadeOutActivate(const kToken& fade, bool hideOthers, aHudComponentImp& imp,
                                            const kTransform& hud)
{
    startFade(fade, hideOthers, true, imp, hud);
}

// Drops all fades at once, without letting them run out. The next tick finds the list empty and
// shows the other elements again if the player is alive.
void aHudComponentViewport::fadeRemove()
{
    for (aHudFade* fade : m_fades)
    {
        fade->deactivate();
        delete fade;
    }
    m_fades.clear();
}

// ---------------------------------------------------------------------------
// Models

void aHudComponentViewport::addNif(aHudComponentImp& imp, const kToken& model, const kToken& animation,
                                   aHudLayoutType::tLocation::tEnum location, bool timed, float seconds)
{
    kVectorF3 place(0.0f, 0.0f, 0.0f);
    // Models do not line up like icons: each takes the first place listed for its location.
    if (!imp.getLayout().getLayoutLocationData(APSHCV_CLASS_NIF, location, 0, place))
        return;
    aHudNif* made = cloneOf(imp.getHudNif());
    if (!made)
        return;
    // Model and duration are taken at activation.
    made->hudNifSet(model, animation);
    if (timed)
        made->durationSet(seconds);
    made->setFadeEnabled(false);
    activateDriver(*made);
    // Stored under the model's name, which nifDeactivate matches together with the location.
    m_active.add(aHudComponentViewportData(made, location, place, model));
}

void aHudComponentViewport::nifActivateDuration(aHudComponentImp& imp, const kToken& model,
                                                const kToken& animation,
                                                aHudLayoutType::tLocation::tEnum location, float seconds)
{
    addNif(imp, model, animation, location, true, seconds);
}

void aHudComponentViewport::nifActivate(aHudComponentImp& imp, const kToken& model, const kToken& animation,
                                        aHudLayoutType::tLocation::tEnum location)
{
    addNif(imp, model, animation, location, false, 0.0f);
}

void aHudComponentViewport::nifDeactivate(aHudComponentImp&, const kToken& model,
                                          aHudLayoutType::tLocation::tEnum location)
{
    for (std::int32_t i = 0; i < m_active.getCount();)
    {
        const aHudComponentViewportData& record = m_active[i];
        // record refers into m_active, so it must not be used once retire has been called.
        if (record.m_location == location && record.m_name == model && tessan_cast<aHudNif>(record.m_element))
            retire(i);
        else
            ++i;
    }
}

// ---------------------------------------------------------------------------
// Boss bar

aHudBarBoss* aHudComponentViewport::getBarBoss(aHudLayoutType::tLocation::tEnum location) const
{
    for (const aHudComponentViewportData& record : m_active)
        if (record.m_location == location)
            if (aHudBarBoss* bar = tessan_cast<aHudBarBoss>(record.m_element))
                return bar;
    return nullptr;
}

void aHudComponentViewport::bossHealthBarActivate(aHudComponentImp& imp,
                                                  aHudLayoutType::tLocation::tEnum location)
{
    // One boss bar per location: a repeated call keeps the present bar and its amount. A bar that
    // is leaving does not count, so a new one can start beside it.
    if (getBarBoss(location))
        return;
    kVectorF3 place(0.0f, 0.0f, 0.0f);
    if (!imp.getLayout().getLayoutLocationData(APSHCV_CLASS_BAR_BOSS, location, 0, place))
        return;
    aHudBarBoss* made = makeDriver(imp.getHudBarBoss());
    if (!made)
        return;
    made->setFadeEnabled(false);
    // The bar has no name of its own; it is found again by its location and type.
    m_active.add(aHudComponentViewportData(made, location, place, kToken::EMPTY));
}

void aHudComponentViewport::bossHealthBarAmmount(aHudLayoutType::tLocation::tEnum location, float amount)
{
    if (aHudBarBoss* bar = getBarBoss(location))
        bar->setAmount(amount);
}

void aHudComponentViewport::bossHealthBarDeactivate(aHudLayoutType::tLocation::tEnum location)
{
    for (std::int32_t i = 0; i < m_active.getCount();)
    {
        if (m_active[i].m_location == location && tessan_cast<aHudBarBoss>(m_active[i].m_element))
            retire(i);
        else
            ++i;
    }
}

// ---------------------------------------------------------------------------
// Reticule

aHudReticule* aHudComponentViewport::getHudReticule(aHudComponentImp& imp)
{
    // The reticule is made on first use by any of the three calls below and then kept until the
    // viewport is destroyed. If the clone fails, the next call tries again, and code that uses
    // m_reticule directly has to test it for null.
    if (!m_reticule)
    {
        m_reticule = cloneOf(imp.getHudReticule());
        if (m_reticule)
            m_reticule->activate();
    }
    return m_reticule;
}

void aHudComponentViewport::reticuleActivate(aHudComponentImp& imp, bool visible)
{
    if (aHudReticule* reticule = getHudReticule(imp))
        reticule->setReticuleVisible(visible);
}

void aHudComponentViewport::reticuleSetWorldPos(aHudComponentImp& imp, const kVectorF3& position)
{
    if (aHudReticule* reticule = getHudReticule(imp))
        reticule->updateWorldPosition(position);
}

void aHudComponentViewport::reticuleSetAnimation(aHudComponentImp& imp, const kToken& animation, bool loop)
{
    if (aHudReticule* reticule = getHudReticule(imp))
        reticule->animationSet(animation, loop);
}

// ---------------------------------------------------------------------------
// Texts

void aHudComponentViewport::putText(aHudLayoutType::tLocation::tEnum location, const kToken& text,
                                    float seconds)
{
    // Clearing first keeps at most one text per location, so a new text replaces the old one with
    // its own full duration.
    clearText(location);
    m_texts.add(aHudComponentViewportDataText(location, text, seconds));
}

void aHudComponentViewport::clearText(aHudLayoutType::tLocation::tEnum location)
{
    // i stays put after a removal, because the next text may now stand at that index.
    for (std::int32_t i = 0; i < m_texts.getCount();)
    {
        if (m_texts[i].getLocation() == location)
            removeText(i);
        else
            ++i;
    }
}
