#pragma once
// aCameraZone: the camera a zone of the level supplies while a player's
// camera target touches it: a position (the target itself for a plain zone,
// one point for a fixed zone, a point on a rail for a rail zone), a look-at
// point (fixed, or the target), the far plane and the vertical field of view.
// Its values come from the zone's level record; set-up checks them and names
// the level file and record when one is missing or unusable, so a bad record
// never yields a camera at NaN. A placed zone is an invisible collision box
// of the zone object's own classes (its data must name "CameraZone") that
// collides with nothing itself: the players' camera targets find it and
// report it.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"

#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/CameraSystem/aCameraSystem_Spline.h"

// Where a zone's data came from, for error texts.
struct aCameraZoneSource
{
    const char* levelFile = "";
    const char* record = "";
};

class kCollisionComponent;
class kiGameLevel;

// The collision component of the level's world; null without one.
kCollisionComponent* aCollisionComponentOf(kiGameLevel* level);

class aCameraZone : public kGameObject, public kABCCollisionListener
{
public:
    static const kTypeInfo s_typeinfo;
    struct tItems
    {
        std::optional<kVectorF3> bounds;
        std::optional<bool> fixedLookAt;
        // Zone-local; only read with fixedLookAt.
        std::optional<kVectorF3> lookAtPoint;
        std::optional<float> smoothingFactor;
        std::optional<float> drawDistance;
        std::optional<float> fovVertical;
        std::optional<bool> defaultFov;
        std::optional<bool> keepActiveOnExit;
    };

    ~aCameraZone() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;

    // A placed zone: the object's own items, its zone items from the record
    // and its collision box. False with err naming the level file and the
    // record when an item is missing or unusable or the box cannot be made.
    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    // The camera target reports the contact; the zone has nothing to do.
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }

    // transform: the zone's placement. false with err filled on failure.
    bool initialise(const tItems& items, const kTransform& transform, const aCameraZoneSource& source,
                    kString& err);
    // A missing priority is not fatal: the zone keeps 0 and err says so.
    void readPriority(std::optional<std::int32_t> priority, kString& err);
    kCollisionInstance* getCollisionInstance() const { return m_collision; }

    virtual kVectorF3 updatePosition(const kVectorF3& target) { return target; }
    kVectorF3 updateLookAt(const kVectorF3& target) const { return m_fixedLookAt ? m_lookAtPoint : target; }

    std::int32_t getPriority() const { return m_priority; }
    float getDrawDistance() const { return m_drawDistance; }
    float getFovVertical() const { return m_fovVertical; }
    bool usesDefaultFov() const { return m_defaultFov; }
    float getSmoothingFactor() const { return m_smoothingFactor; }
    const kVectorF3& getBounds() const { return m_bounds; }

protected:
    // The zone items of the class, read from a placed zone's record.
    virtual bool initialiseFromRecord(const tItems& items, const kGameObjectRecord& record,
                                      const aCameraZoneSource& source, kString& err);
    const kTransform& getZoneTransform() const { return m_zoneTransform; }
    // Appends the standard text for a missing item to err.
    static void missing(const char* item, const aCameraZoneSource& source, kString& err);
    static void unusable(const char* item, const aCameraZoneSource& source, kString& err);

private:
    kTransform m_zoneTransform;
    kVectorF3 m_bounds;
    bool m_fixedLookAt = false;
    kVectorF3 m_lookAtPoint;
    float m_smoothingFactor = 0.0f;
    float m_drawDistance = 0.0f;
    float m_fovVertical = 0.0f;
    bool m_defaultFov = false;
    std::int32_t m_priority = 0;
    bool m_keepActiveOnExit = false;
    kCollisionInstance* m_collision = nullptr;
};

class aCameraZone_Fixed : public aCameraZone
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    using aCameraZone::initialise;
    // cameraPosition: zone-local.
    bool initialise(const tItems& items, const std::optional<kVectorF3>& cameraPosition,
                    const kTransform& transform, const aCameraZoneSource& source, kString& err);
    kVectorF3 updatePosition(const kVectorF3&) override { return m_cameraPosition; }

protected:
    bool initialiseFromRecord(const tItems& items, const kGameObjectRecord& record,
                              const aCameraZoneSource& source, kString& err) override;

private:
    kVectorF3 m_cameraPosition;
};

class aCameraZone_Rail : public aCameraZone
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    using aCameraZone::initialise;
    // guideLine and railSpline: zone-local; movementThreshold: world units.
    bool initialise(const tItems& items, const ktArray<kVectorF3>* guideLine,
                    const ktArray<kVectorF3>* railSpline, std::optional<float> movementThreshold,
                    const kTransform& transform, const aCameraZoneSource& source, kString& err);
    kVectorF3 updatePosition(const kVectorF3& target) override;
    // The target's projection on the guide line: 0 at its start, 1 at its end.
    float calculateDistAlongGuideLine(const kVectorF3& target) const;

    float getRailParameter() const { return m_railParameter; }
    float getMovementThreshold() const { return m_movementThreshold; }
    const aSpline& getRail() const { return m_rail; }

protected:
    bool initialiseFromRecord(const tItems& items, const kGameObjectRecord& record,
                              const aCameraZoneSource& source, kString& err) override;

private:
    aSpline m_rail;
    kVectorF3 m_guideStart;
    kVectorF3 m_guideEnd;
    float m_movementThreshold = 0.0f;
    float m_railParameter = 0.0f;
};
