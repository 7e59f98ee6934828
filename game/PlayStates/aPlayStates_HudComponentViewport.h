#pragma once
// aHudComponentViewport: one player's HUD screen, everything the HUD shows
// in one viewport of the split screen. All screens share the HUD world: the
// screen of viewport v is the plane y = 0 around (100 v - 150, 0, 0), one
// unit wide and 1 / (the viewport's aspect) high, seen by an orthographic
// camera along +Y (x right, z up).
//
// Elements are clones of the HUD world's prototypes, placed at their
// location's anchor plus their layout place (scaled by the viewport's
// narrowness). A retired element plays its exit animation in the leaving
// list and is deleted at the first tick after it ends (driver state 5).
// Fades live in their own list, found or made by name; texts are timed
// on-screen texts of the GUI system.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"
#include "game/PlayStates/aPlayStates_HudComponentViewportDataText.h"

class aHudBarBoss;
class aHudComponentImp;
class aHudDriver;
class aHudFade;
class aHudIcon;
class aHudRadar;
class aHudReticule;
class kCameraParams;

// One element on a HUD screen.
class aHudComponentViewportData
{
public:
    aHudComponentViewportData() = default;
    aHudComponentViewportData(aHudDriver* element, aHudLayoutType::tLocation::tEnum location,
                              const kVectorF3& offset, const kToken& name);
    aHudComponentViewportData(const aHudComponentViewportData& other) { *this = other; }
    aHudComponentViewportData& operator=(const aHudComponentViewportData& other) = default;
    bool operator!=(const aHudComponentViewportData& other) const;
    bool operator==(const aHudComponentViewportData& other) const { return !(*this != other); }

    // The element at anchor + offset x scale on the HUD plane hud.
    void updateDriverTransform(const kTransform& hud, const kVectorF3& anchor, float scale);
    void hide(bool hidden);

    // Owned by the list the record is in.
    aHudDriver* m_element = nullptr;
    aHudLayoutType::tLocation::tEnum m_location = aHudLayoutType::tLocation::NONE;
    kVectorF3 m_offset{0.0f, 0.0f, 0.0f};
    // The player for bars and the radar, the icon or model name, empty for
    // the boss bar.
    kToken m_name;
};

class aHudComponentViewport : public kPooledObject
{
public:
    aHudComponentViewport() = default;
    ~aHudComponentViewport();
    aHudComponentViewport(const aHudComponentViewport&) = delete;
    aHudComponentViewport& operator=(const aHudComponentViewport&) = delete;

    // Position (100 v - 150, 0, 0), scale 1, no rotation.
    static kTransform viewportTransformGet(std::int32_t viewport);

    // Places everything: elements, fades, the reticule and the texts.
    void setViewportData(float left, float top, float right, float bottom, float aspect,
                         const kTransform& hud, const kCameraParams& camera, std::int32_t viewport);
    // Binds the screen to a player: the iris follows alive; a new player
    // retires everything but boss bars, drops the texts and gets power bar,
    // health bar and radar.
    void playerSet(const kToken& player, aHudComponentImp& imp, float minimumOpacity, bool alive,
                   const kTransform& hud);
    void tick(float seconds, aHudComponentImp& imp);
    void hidePlayerDeathFade(bool hide) { m_deathFadeShown = !hide; }

    void iconActiveSet(const kToken& icon, aHudLayoutType::tLocation::tEnum location, aHudComponentImp& imp,
                       bool fade, float minimumOpacity);
    void iconDeactiveSet(const kToken& icon, aHudComponentImp& imp);
    void iconMessageSet(const kToken& icon, const kString& text, bool force);
    void iconMessageColourSet(const kToken& icon, const kColour& colour);
    void iconActiveGet(aHudLayoutType::tLocation::tEnum location, std::int32_t n, kToken& icon) const;

    // The covering element fades in and stays.
    void fadeInActivate(const kToken& fade, bool hideOthers, aHudComponentImp& imp, const kTransform& hud);
    // The covering element fades away and is removed when it has.
    void fadeOutActivate(const kToken& fade, bool hideOthers, aHudComponentImp& imp, const kTransform& hud);
    void fadeRemove();

    void nifActivateDuration(aHudComponentImp& imp, const kToken& model, const kToken& animation,
                             aHudLayoutType::tLocation::tEnum location, float seconds);
    void nifActivate(aHudComponentImp& imp, const kToken& model, const kToken& animation,
                     aHudLayoutType::tLocation::tEnum location);
    void nifDeactivate(aHudComponentImp& imp, const kToken& model, aHudLayoutType::tLocation::tEnum location);

    void bossHealthBarActivate(aHudComponentImp& imp, aHudLayoutType::tLocation::tEnum location);
    void bossHealthBarAmmount(aHudLayoutType::tLocation::tEnum location, float amount);
    void bossHealthBarDeactivate(aHudLayoutType::tLocation::tEnum location);

    void reticuleActivate(aHudComponentImp& imp, bool visible);
    void reticuleSetWorldPos(aHudComponentImp& imp, const kVectorF3& position);
    void reticuleSetAnimation(aHudComponentImp& imp, const kToken& animation, bool loop);

    // Replaces any text at location.
    void putText(aHudLayoutType::tLocation::tEnum location, const kToken& text, float seconds);
    void clearText(aHudLayoutType::tLocation::tEnum location);

    aHudIcon* getIcon(const kToken& icon) const;
    aHudFade* getFade(const kToken& fade, aHudComponentImp& imp, const kTransform& hud);
    aHudBarBoss* getBarBoss(aHudLayoutType::tLocation::tEnum location) const;
    aHudReticule* getHudReticule(aHudComponentImp& imp);
    void updatePlayerRadar(aHudRadar& radar, std::int32_t slot, aHudComponentImp& imp);
    void hideNonFade(bool hide);

    const ktArray<aHudComponentViewportData>& getActive() const { return m_active; }
    const ktArray<aHudComponentViewportData>& getLeaving() const { return m_leaving; }
    const ktArray<aHudComponentViewportDataText>& getTexts() const { return m_texts; }
    const ktArray<aHudFade*>& getFades() const { return m_fades; }
    aHudReticule* getReticule() const { return m_reticule; }
    const kToken& getPlayer() const { return m_player; }
    bool isAlive() const { return m_alive; }
    bool isDeathFadeShown() const { return m_deathFadeShown; }
    bool getHideOthers() const { return m_hideOthers; }
    const kVectorF3& getViewDirection() const { return m_viewDirection; }

private:
    // A clone of prototype of class T, activated (and, for drivers, entering);
    // null when there is no prototype or the clone is not a T.
    template <class T> T* make(T* prototype);
    void retire(std::int32_t activeIndex);
    void removeText(std::int32_t index);
    void startFade(const kToken& fade, bool hideOthers, bool out, aHudComponentImp& imp,
                   const kTransform& hud);
    void addNif(aHudComponentImp& imp, const kToken& model, const kToken& animation,
                aHudLayoutType::tLocation::tEnum location, bool timed, float seconds);

    ktArray<aHudComponentViewportData> m_active;
    ktArray<aHudComponentViewportData> m_leaving;
    ktArray<aHudComponentViewportDataText> m_texts;
    kToken m_player;
    bool m_alive = true;
    bool m_deathFadeShown = true;
    aHudReticule* m_reticule = nullptr;
    ktArray<aHudFade*> m_fades;
    bool m_hideOthers = false;
    kVectorF3 m_viewDirection{0.0f, 0.0f, 0.0f};
};
