#pragma once
// aLedgeGrabComponent: lets a falling hero catch the edge of a ledge, hang
// from it and notice when it is gone. Ticked by the hero's pad controller,
// it acts only through the frame's command record: "GRAB_LEDGE" or
// "LOSE_LEDGE", the grabbed object's id as a state-engine variable, an
// instant turn toward the wall and a teleport to the hanging position. All
// searches are ray casts along the body's gravity direction; the developer
// switch draws each one as a white line through the renderer.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aControllerCommandStructure;
class kCollisionComponent;
class kCollisionInstance;
class kDynamicsBody;
class kGameObjectRecord;
struct kRaycastData;

class aLedgeGrabComponent
{
public:
    static const kToken GRAB_LEDGE_EVENT;
    static const kToken LOSE_LEDGE_EVENT;
    static const kToken ATTACHABLE_LEDGE_ID_INT;
    static const kToken DDFVALUE_GRABBABLE_LEDGE_SURFACE_MASK;
    static const kToken DDFVALUE_WALL_SURFACE_MASK;
    static const kToken DDFVALUE_ANIM_NODE_OFFSET_WHEN_HANGING;
    static const kToken DDFVALUE_LEDGE_GRAB_REENABLE_COOL_DOWN;
    static const kToken DDFVALUE_FIND_LEDGE_RAY_CAST_ANIM_NODE_OFFSET;
    static const kToken DDFVALUE_FIND_LEDGE_RAY_CAST_LENGTH;
    static const kToken DDFVALUE_ACCEPTABLE_ANGLE_COS;
    // Samples along the path moved since the last tick lie at most this far apart.
    static constexpr float SAMPLE_SPACING = 1.5f;
    // The most ledge rays one tick casts along the path moved.
    static constexpr float MAX_SAMPLES = 64.0f;
    // The wall ray starts this far below the ledge top.
    static constexpr float WALL_RAY_DROP = 0.25f;
    static constexpr float WALL_RAY_BASE_LENGTH = 3.0f;
    // The hanging hero keeps this far beyond its radius from the wall.
    static constexpr float WALL_CLEARANCE = 0.15f;

    aLedgeGrabComponent() = default;
    virtual ~aLedgeGrabComponent() = default;
    aLedgeGrabComponent(const aLedgeGrabComponent&) = delete;
    aLedgeGrabComponent& operator=(const aLedgeGrabComponent&) = delete;

    // Keeps the body and reads the seven items in order; false with
    // "Could not get item: ..." at the first missing one. Then a full reset.
    bool initialise(const kGameObjectRecord& record, const kDynamicsBody& body, kString& error);
    void onPostCreate(float radius, kCollisionComponent& collision);
    void tick(float seconds, const kTransform& heroTransform, aControllerCommandStructure& record);
    void setLedgeGrabbing(bool enable);
    void attachToLedge(std::int32_t id);
    void detachLedgeGrab();
    void reset(bool keep);
    void processResetMessage(bool keep) { reset(keep); }
    std::int32_t getGOIDFromCollisionInstance(const kCollisionInstance& instance) const;

    bool isAttached() const { return m_attached; }
    std::int32_t getLedgeObjectId() const { return m_ledgeObjectId; }
    bool isGrabbingEnabled() const { return m_grabbingEnabled; }
    float getReenableTimer() const { return m_reenableTimer; }
    // Developer switch: every ray cast is drawn, its whole length, as a
    // white debug line of the renderer.
    static void DEBUGshouldDrawRayCasts(bool on) { s_drawRayCasts = on; }
    static bool DEBUGisDrawingRayCasts() { return s_drawRayCasts; }

protected:
    // The nearest hit of a ray against the mask; null on a miss. Tests
    // answer their own scenery here.
    virtual kCollisionInstance* castRay(const kVectorF3& origin, const kVectorF3& direction, float length,
                                        kMask mask, kRaycastData& out) const;

private:
    // castRay, drawn first when the developer switch is on.
    kCollisionInstance* traceRay(const kVectorF3& origin, const kVectorF3& direction, float length, kMask mask,
                                 kRaycastData& out) const;
    kVectorF3 gravity() const;
    kVectorF3 searchOrigin(const kVectorF3& position, const kQuatF4& rotation) const;
    kCollisionInstance* rayCastToFindGrabbableSurface(const kVectorF3& origin, kVectorF3& normal,
                                                      kVectorF3& point) const;
    void tryToGrabLedge(const kTransform& transform, aControllerCommandStructure& record);
    void repositionFlushAgainstWall(const kTransform& transform, const kVectorF3& point,
                                    const kVectorF3& normal, aControllerCommandStructure& record) const;
    void updateLedgeGrabValidity(const kTransform& transform, aControllerCommandStructure& record);

    kMask m_grabbableLedgeSurfaceMask = 0;
    kMask m_wallSurfaceMask = 0;
    const kDynamicsBody* m_body = nullptr;
    kCollisionComponent* m_collision = nullptr;
    float m_radius = 0.0f;
    float m_animNodeOffsetWhenHanging = 0.0f;
    float m_ledgeGrabReenableCoolDown = 0.0f;
    kVectorF3 m_findLedgeRayCastAnimNodeOffset{0.0f, 0.0f, 0.0f};
    float m_findLedgeRayCastLength = 0.0f;
    float m_acceptableAngleCos = 0.0f;
    bool m_attached = false;
    std::int32_t m_ledgeObjectId = -1;
    bool m_grabbingEnabled = false;
    float m_reenableTimer = 0.0f;
    kVectorF3 m_lastPosition{0.0f, 0.0f, 0.0f};

    static inline bool s_drawRayCasts = false;
};
