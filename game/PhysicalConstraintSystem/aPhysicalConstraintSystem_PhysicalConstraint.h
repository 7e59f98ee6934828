#pragma once
// aPhysicalConstraint: an invisible oriented box placed in a level that keeps
// objects inside it. Objects that name it as their constraint are pushed
// back into it; NPC controllers ask it whether a player is within their area.
// The box is centred on the object's position and turned by its rotation;
// the object's scale does not enter.
// Limitations:
// [ ] debug drawing: the debug switch is kept, nothing is drawn
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aPhysicalConstraint : public kGameObject, public kiConstraint
{
    TESSAN_DECLARE_TYPEINFO();

public:
    static const kToken DDFVALUE_EXTENTS;

    aPhysicalConstraint() = default;
    ~aPhysicalConstraint() override = default;

    std::ptrdiff_t getThunk(const char* interfaceName) const override;

    // The base items, then "extents" from the object record; false with err
    // set when one is missing.
    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);

    kGameObject* getGameObject() const override { return const_cast<aPhysicalConstraint*>(this); }
    // Clamps the position into the box shrunk by radius on every axis (a
    // radius larger than the box pulls to its centre line on that axis).
    void repositionWithinConstraints(float radius, kTransform& transform) const override;
    // Strictly inside: a point on a face is outside.
    bool isPositionWithinConstraints(const kVectorF3& position) const override;

    void setExtents(const kVectorF3& extents) { m_extents = extents; }
    const kVectorF3& getExtents() const { return m_extents; }

    static void DEBUGshouldDrawConstraints(bool on) { s_drawConstraints = on; }
    static bool DEBUGisDrawingConstraints() { return s_drawConstraints; }

private:
    // The position in the box's own axes.
    kVectorF3 toLocal(const kVectorF3& position) const;

    kVectorF3 m_extents;
    kColour m_debugColour;

    static bool s_drawConstraints;
};
