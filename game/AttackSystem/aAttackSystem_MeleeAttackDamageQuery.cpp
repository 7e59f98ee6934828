/*
 * Turns one frame of a melee swing into a list of hits. attack derives the swing's tip from the
 * strike node and the attack's range, createSlerpedAttackSpheres spreads spheres over the arc
 * since the previous frame's swing, and createAttackSphere tests each one against the candidates.
 * The previous swing and the victim set carry over between frames, so initialise comes first and
 * reset separates one swing from the next. debugUpdate works apart from this, drawing and ageing
 * the spheres remembered while echoes are on.
 */
#include "game/AttackSystem/aAttackSystem_MeleeAttackDamageQuery.h"

#include <cmath>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "engine/Math/kMath.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/QuerySystem/kQuerySystem_Selection.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackData.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"

bool aMeleeAttackDamageQuery::initialise(kCollisionComponent& collision)
{
    // One draw per statement: red, green, blue in that order.
    const float red = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float green = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float blue = static_cast<float>(kSystem::rand()) / 32767.0f;
    m_debugColour = kColour(red, green, blue, 1.0f);
    m_collision = &collision;
    m_sightInclude = LINE_OF_SIGHT_INCLUDE;
    m_sightExclude = kObjectMask::getMaskFromToken(kToken(CAN_MELEE_THROUGH));
    reset();
    return true;
}

void aMeleeAttackDamageQuery::reset()
{
    // Without a previous swing there is no arc to fill, so the next sweep places one sphere at its
    // tip. Echoes already recorded are kept.
    m_victims.clear();
    m_firstSweep = true;
    m_previousSwing = kVectorF3();
}

void aMeleeAttackDamageQuery::attack(const aMeleeAttackData& data, const kVectorF3& attackerPosition,
                                     const kTransform& strikeNode, const kGameObjectSelection& candidates,
                                     ktArray<tHitGameObject>& hits)
{
    // The swing points along the strike node's local negative Y axis.
    const kVectorF3 facing = strikeNode.rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    const kVectorF3 node = strikeNode.getTranslate();
    const kVectorF3 tip = node + facing * data.getRange();
    createSlerpedAttackSpheres(data, attackerPosition, node, tip, candidates, hits);
}

void aMeleeAttackDamageQuery::createSlerpedAttackSpheres(const aMeleeAttackData& data,
                                                         const kVectorF3& attackerPosition,
                                                         const kVectorF3& nodePosition, const kVectorF3& tip,
                                                         const kGameObjectSelection& candidates,
                                                         ktArray<tHitGameObject>& hits)
{
    // Both swings are offsets from their own frame's node, so the arc covers the turn only: the
    // old swing is replayed from where the node is now.
    const kVectorF3 current = tip - nodePosition;
    const float d = current.normalized().dot(m_previousSwing.normalized());
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp.
    const float theta = std::acos(d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d));
    const float sinTheta = std::sin(theta);
    const float arc = theta * data.getRange();
    // The step is the share of the arc between two spheres. With range 10, radius 4 and a quarter
    // turn the arc is 15.71 and the step 3 / 15.71 = 0.19, so spheres land at t = 0, 0.19, 0.38,
    // 0.57, 0.76, 0.95 and 1.
    const float step = arc > 0.0f ? 0.75f * data.getRadius() / arc : 0.0f;
    // One sphere: the first sweep, a small turn, an opposite swing (no
    // plane to turn in), or a radius or range that gives no usable step.
    if (m_firstSweep || 1.0f - d <= 0.05f || sinTheta < MIN_SIN_ANGLE || !(step > 0.0f) ||
        !std::isfinite(step))
    {
        createAttackSphere(data, attackerPosition, tip, candidates, hits);
    }
    else
    {
        const float inverseSin = 1.0f / sinTheta;
        for (float t = 0.0f;;)
        {
            // Spherical interpolation: at t = 0 the weights are 0 and 1 (the previous swing), at t
            // = 1 they are 1 and 0 (the current one).
            const kVectorF3 centre = nodePosition + current * (std::sin(t * theta) * inverseSin) +
                                     m_previousSwing * (std::sin((1.0f - t) * theta) * inverseSin);
            createAttackSphere(data, attackerPosition, t >= 1.0f ? tip : centre, candidates, hits);
            if (t >= 1.0f)
                break;
            t += step;
            if (t > 1.0f)
                t = 1.0f;
        }
    }
    m_firstSweep = false;
    m_previousSwing = current;
}

void aMeleeAttackDamageQuery::createAttackSphere(const aMeleeAttackData& data,
                                                 const kVectorF3& attackerPosition, const kVectorF3& centre,
                                                 const kGameObjectSelection& candidates,
                                                 ktArray<tHitGameObject>& hits)
{
    const float radius = data.getRadius();
    if (s_drawAttackSphereEchoes)
        m_echoes.add(tDebugAttackSphereEcho{centre, radius, 1.0f});
    kGameObjectSelection touched;
    candidates.select(centre, radius, touched);
    for (const kGameObjectInstances::tEntry& entry : touched)
    {
        kGameObject* object = entry.object.get();
        if (!object)
            continue;
        kABCCollisionListener* listener =
            internal_query_interface<kABCCollisionListener>("kABCCollisionListener", object);
        for (const kGameObjectInstances::tShape& shape : entry.instances)
        {
            kCollisionInstance* instance = shape.get();
            if (!instance)
                continue;
            // Victims are shapes, not objects, so one object with two shapes in reach can give two
            // hits.
            if (m_victims.exists(kInstanceHandle(instance)))
                continue;
            if (m_collision)
            {
                // Sight runs from the attacker, not from the sphere, to the shape's origin. A
                // blocked shape does not become a victim and may still be struck by a later
                // sphere. At distance zero there is no direction to cast along, so the shape
                // counts as visible.
                const kVectorF3 toInstance = instance->getTransform().getTranslate() - attackerPosition;
                const float distance = toInstance.length();
                kRaycastData ray;
                if (distance > 0.0f &&
                    m_collision->raycast(attackerPosition, toInstance * (1.0f / distance), distance,
                                         m_sightInclude, m_sightExclude, listener, ray))
                    continue;
            }
            tHitGameObject hit;
            hit.object = object;
            hit.direction = (object->getPosition() - attackerPosition).normalized();
            if (aiBodyComponentOwner* owner =
                    internal_query_interface<aiBodyComponentOwner>("aiBodyComponentOwner", object))
            {
                kToken part;
                // The part stays an empty token when the object has no body component owner or the
                // owner names no part for this shape.
                if (owner->getBodyPartName(instance, part))
                    hit.bodyPart = part;
            }
            // The hit is stored before the shape becomes a victim, so a shape whose hit could not
            // be added can be struck again later.
            if (!hits.add(hit))
                return;
            m_victims.insert(kInstanceHandle(instance), kEmptyType());
        }
    }
}

void aMeleeAttackDamageQuery::debugUpdate(float seconds)
{
    // While echoes are off the remembered ones neither age nor disappear.
    if (!s_drawAttackSphereEchoes)
        return;
    kABCRenderer* renderer = kRenderer::get();
    ktArray<tDebugAttackSphereEcho> living;
    for (tDebugAttackSphereEcho& echo : m_echoes)
    {
        // Each echo fades out over its second of life.
        if (renderer)
        {
            kColour colour = m_debugColour;
            // Opacity starts at 0.5 and follows the remaining life: 0.25 after half a second.
            colour.a = 0.5f * echo.life;
            renderer->debugSphere(echo.centre, echo.radius, colour);
        }
        // Ageing comes after drawing, so a new echo is shown at least once when there is a
        // renderer. The small threshold below drops echoes left with only a rounding remainder of
        // life.
        echo.life -= seconds;
        if (echo.life >= 0.000001f)
            living.add(echo);
    }
    m_echoes = living;
}
