#pragma once
// aTriggerZone: an invisible box placed in a level that announces which game
// objects touch it. Each tick it broadcasts "onEnter" for an object that
// started touching it, "onInside" for every object touching it and "onExit"
// for one that stopped, each with (zone, object), so that level scripts and
// linked objects can react; "enable" and "disable" switch it on and off.
// Objects are held by id and looked up at each use, so one that leaves the
// level is simply skipped. The zone listens to its own three events: zones
// with a fixed reaction override doOnEnter, doOnInside and doOnExit, and so
// react only while the zone broadcasts.
#include <cstddef>
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "game/DialogSystem/aDialogSystem_DialogListener.h"

class aTriggerZoneArchetype;
class kCollisionBox;

class aTriggerZone : public kGameObject,
                     public aiDialogListener,
                     public kABCCollisionListener,
                     public kiGameObjectReferent
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken EVENT_ON_ENTER;
    static const kToken EVENT_ON_INSIDE;
    static const kToken EVENT_ON_EXIT;

    // Whether every zone draws its box each tick (the play state's debug
    // commands switch it).
    static void DEBUGshouldDrawExtents(bool on) { s_drawExtents = on; }
    static bool DEBUGisDrawingExtents() { return s_drawExtents; }

    ~aTriggerZone() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;

    // The zone's items, its own event callbacks and its collision box;
    // false with err set at the first item missing or unusable, or when the
    // box cannot be made.
    bool initialise(const kGameObjectRecord& record, const aTriggerZoneArchetype& archetype, kString& err);
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;

    // Notes the game object behind other's listener as touching the box;
    // shapes that belong to no game object are ignored.
    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    // An occupant leaving the level is forgotten without "onExit".
    void detachReference(kGameObject& object) override;
    void onDialogStreamed() override {}
    void onDialogStopped() override {}
    void onDialogIgnored() override {}

    virtual void doOnEnter(kGameObject*, kGameObject*) {}
    virtual void doOnInside(kGameObject*, kGameObject*) {}
    virtual void doOnExit(kGameObject*, kGameObject*) {}

    // The "enable" and "disable" messages: both forget the occupants
    // without telling them.
    void message_enable();
    void message_disable();
    void message_onEnter(kGameObject* zone, kGameObject* object) { doOnEnter(zone, object); }
    void message_onInside(kGameObject* zone, kGameObject* object) { doOnInside(zone, object); }
    void message_onExit(kGameObject* zone, kGameObject* object) { doOnExit(zone, object); }

    const aTriggerZoneArchetype* getArchetype() const;
    bool isEnabled() const { return m_enabled; }
    const ktArray<std::int32_t>& getOccupants() const { return m_occupants; }
    const ktArray<std::int32_t>& getContacts() const { return m_contacts; }
    kCollisionInstance* getBoxInstance() const { return m_box; }
    const kVectorF3& getBounds() const { return m_bounds; }
    kMask getCollidesWithMask() const { return m_collidesWith; }
    const kColour& getDebugColour() const { return m_debugColour; }

private:
    void setEnabled(bool on);
    // Deregisters from every listed object and empties the list.
    void forgetOccupants();
    void updateOccupants();

    static bool s_drawExtents;

    ktArray<std::int32_t> m_occupants;
    ktArray<std::int32_t> m_contacts;
    bool m_enabled = true;
    kCollisionInstance* m_box = nullptr;
    kVectorF3 m_bounds;
    kCollisionBox* m_boxElement = nullptr;
    kMask m_collidesWith = 0;
    kColour m_debugColour;
    // Counts the times the occupants were forgotten, so a tick notices a
    // script that switched the zone while its events ran.
    std::uint32_t m_forgetCount = 0;
};
