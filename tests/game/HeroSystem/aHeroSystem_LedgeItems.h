#pragma once
// The ledge-grab items of a hero's record that the ledge and controller
// tests share: a search origin 1 ahead of and 2 above the hero, a 3-unit
// search, a 2-unit hang, a 1-second cool-down and faces up to 60 degrees
// from flat accepted; and the controller's own items besides them.
#include "tests/support/kTestSupport_ItemRecord.h"

inline void fillLedgeItems(kItemArchetypeRecord& items)
{
    setItem(items, "grabbableLedgeSurfaceMask", tokenList({"Ledge"}));
    setItem(items, "wallSurfaceMask", tokenList({"Wall"}));
    setItem(items, "animNodeOffsetWhenHanging", 2.0f);
    setItem(items, "ledgeGrabReenableCoolDown", 1.0f);
    setItem(items, "findLedgeRayCastAnimNodeOffset", kVectorF3(0.0f, -1.0f, 2.0f));
    setItem(items, "findLedgeRayCastLength", 3.0f);
    setItem(items, "acceptableLedgeSurfaceAndGravityDirectionAngleCos", -0.5f);
}

// The ledge items, a 0.5-second charge, a 2-second area-attack cool-down and
// the strafe animations "left", "right", "forwards" and "backwards".
inline void fillControllerItems(kItemArchetypeRecord& items)
{
    fillLedgeItems(items);
    setItem(items, "chargeAttackTimeThreshold", 0.5f);
    setItem(items, "areaAttackCoolDown", 2.0f);
    setItem(items, "strafeLeftAnimName", kToken("left"));
    setItem(items, "strafeRightAnimName", kToken("right"));
    setItem(items, "strafeForwardsAnimName", kToken("forwards"));
    setItem(items, "strafeBackwardsAnimName", kToken("backwards"));
}
