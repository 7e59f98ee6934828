#pragma once
// aMeleeAttackDamageQuery: which collision spheres a melee swing strikes,
// frame by frame. The swing runs from the strike node to a tip at the
// attack's range; between frames the tip sweeps an arc, which is filled with
// hit spheres three quarters of a radius apart so that a fast swing cannot
// pass a target between frames. A sphere strikes an instance it overlaps
// when the attacker can see it (walls, moving solids and floors block,
// unless they are marked "CanMeleeThrough"), once until reset.
// While echoes are switched on, every sphere it places is remembered and
// drawn as a debug sphere in the query's own colour, fading over a second.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"

class aMeleeAttackData;
class kCollisionComponent;
class kCollisionInstance;
class kGameObject;
class kGameObjectSelection;

class aMeleeAttackDamageQuery
{
public:
    static constexpr const char* CAN_MELEE_THROUGH = "CanMeleeThrough";
    // Wall, MovingSolid and Floor: the first three classes registered.
    static constexpr kMask LINE_OF_SIGHT_INCLUDE = 7;
    // Below this sin of the swept angle the arc has no usable plane (an
    // opposite swing): one sphere at the tip.
    static constexpr float MIN_SIN_ANGLE = 0.001f;

    struct tHitGameObject
    {
        kGameObject* object = nullptr;
        kVectorF3 direction;
        kToken bodyPart;
    };
    struct tDebugAttackSphereEcho
    {
        kVectorF3 centre;
        float radius = 0.0f;
        float life = 1.0f;
    };

    aMeleeAttackDamageQuery() = default;
    virtual ~aMeleeAttackDamageQuery() = default;

    // Picks the debug colour (three draws of the game's random numbers, so
    // every query made moves the shared sequence on by three), keeps the
    // component and resets.
    virtual bool initialise(kCollisionComponent& collision);
    void reset();
    // One frame's sweep; the new hits are appended.
    void attack(const aMeleeAttackData& data, const kVectorF3& attackerPosition, const kTransform& strikeNode,
                const kGameObjectSelection& candidates, ktArray<tHitGameObject>& hits);
    void createSlerpedAttackSpheres(const aMeleeAttackData& data, const kVectorF3& attackerPosition,
                                    const kVectorF3& nodePosition, const kVectorF3& tip,
                                    const kGameObjectSelection& candidates, ktArray<tHitGameObject>& hits);
    void createAttackSphere(const aMeleeAttackData& data, const kVectorF3& attackerPosition,
                            const kVectorF3& centre, const kGameObjectSelection& candidates,
                            ktArray<tHitGameObject>& hits);
    void debugUpdate(float seconds);

    // Every sphere centre placed since this was switched on, in order (the
    // echoes); tests and debug views read them.
    const ktArray<tDebugAttackSphereEcho>& getEchoes() const { return m_echoes; }
    const kColour& getDebugColour() const { return m_debugColour; }
    static void setDrawAttackSphereEchoes(bool draw) { s_drawAttackSphereEchoes = draw; }
    static bool getDrawAttackSphereEchoes() { return s_drawAttackSphereEchoes; }

private:
    bool m_firstSweep = true;
    kVectorF3 m_previousSwing;
    // The shapes this swing already hit, by handle: a shape destroyed
    // mid-swing and a new one made at its address is a new victim.
    ktHashMap<kInstanceHandle, kEmptyType, 1, 31, 32> m_victims;
    ktArray<tDebugAttackSphereEcho> m_echoes;
    kColour m_debugColour;
    kCollisionComponent* m_collision = nullptr;
    kMask m_sightInclude = LINE_OF_SIGHT_INCLUDE;
    kMask m_sightExclude = 0;

    static inline bool s_drawAttackSphereEchoes = false;
};
