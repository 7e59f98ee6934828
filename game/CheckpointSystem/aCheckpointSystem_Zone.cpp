/*
 * Places a trigger box and a marker from a level record, then runs the one-time reaction to the
 * first contact. initialise creates both instances and works out the fade time and safe box size
 * that later calls use. onCollide, reached through the listener interface, broadcasts two level
 * events and starts the fade, and tick carries the fade to its end. m_reached goes from false to
 * true once and stays so, while m_fading holds only from the contact until the tick that hides the
 * marker.
 */
#include "game/CheckpointSystem/aCheckpointSystem_Zone.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aCheckpointZone, aCheckpoint)

aCheckpointZone::~aCheckpointZone()
{
    // Either pointer may still be null when initialise stopped early. The box's destruction is
    // only submitted here, so the listener is cleared first; a contact reported in between would
    // otherwise call into a deleted object.
    if (m_box)
    {
        m_box->setListener(nullptr);
        m_box->submitDestroyTransaction();
    }
    if (m_marker)
        m_marker->submitDestroyTransaction();
}

// Gives the offset of the listener base within the object, or -1 for any other name. onCollide
// uses the same interface name to get from a listener back to its game object.
std::ptrdiff_t aCheckpointZone::getThunk(const char* name) const
{
    return std::strcmp(name, "kABCCollisionListener") == 0 ? interfaceOffset<kABCCollisionListener>(this)
                                                           : -1;
}

bool aCheckpointZone::initialise(const kGameObjectRecord& record, const aCheckpointZoneArchetype& archetype,
                                 kString& err)
{
    if (!aCheckpoint::initialise(record, archetype, err))
        return false;
    // Kept as a plain pointer because onCollide reads the reached cue from it, so the archetype
    // must outlive the zone.
    m_zoneArchetype = &archetype;
    kVectorF3 bounds;
    kMask collidesWithMask = 0;
    if (!aReadRecordItem(record, kToken("bounds"), bounds, err) ||
        !aReadRecordMask<kObjectMask>(record, kToken("collidesWithMask"), collidesWithMask, err))
        return false;
    if (!aIsUsableHalfSize(bounds))
    {
        err = "Unusable value of item: bounds";
        return false;
    }
    kiGameLevel* level = getGameLevel();
    kCollisionComponent* collision = aCollisionComponentOfWorld(level ? level->getWorld() : nullptr);
    kCollisionElement* boxElement =
        collision ? collision->loadCollisionBox(bounds, archetype.getObjectMask(), collidesWithMask)
                  : nullptr;
    // A missing collision component and a failed load both leave boxElement null, so they share
    // this message.
    if (!boxElement)
    {
        err = "Collision Box element creation Failed";
        return false;
    }
    m_box = static_cast<kCollisionInstance*>(boxElement->createInstance(getTransform()));
    if (!m_box)
    {
        err = "Failed to create the Collision Instance.";
        return false;
    }
    // The listener is set before activation is submitted, so the box does not become active with
    // nobody to report to.
    m_box->setListener(this);
    m_box->submitActivationTransaction();
    // A bigger box fades more slowly: bounds of (2, 3, 6) have length 7, which gives a fade of
    // 0.35.
    m_fadeDuration = 0.05f * bounds.length();
    kVectorF3 offset;
    if (!aReadRecordItem(record, kToken("elementOffset"), offset, err))
        return false;
    // The offset is added along the world axes and is not turned with the checkpoint: position
    // (10, 0, 5) with offset (0, 2, 0) puts the marker at (10, 2, 5) whatever the rotation.
    // Rotation and scale are kept from the checkpoint.
    kTransform markerPlace = getTransform();
    markerPlace.setTranslate(getPosition() + offset);
    m_marker = static_cast<kRenderableInstance*>(archetype.getMarkerElement()->createInstance(markerPlace));
    if (!m_marker)
    {
        err = "Failed to create the Prop Instance.";
        return false;
    }
    m_marker->submitActivationTransaction();
    m_marker->submitPropertyChangeTransaction(
        kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10, false);
    if (!aReadRecordItem(record, kToken("safeBounds"), m_safeBounds, err))
        return false;
    if (!aIsUsableHalfSize(m_safeBounds))
    {
        err = "Unusable value of item: safeBounds";
        return false;
    }
    // The lengths are compared, not the single axes, and the loser is replaced whole: safeBounds
    // (1, 1, 1) against bounds (2, 3, 6) becomes (2, 3, 6). Scaling follows the comparison, so
    // both sizes are compared as the record gives them.
    if (m_safeBounds.length() < bounds.length())
        m_safeBounds = bounds;
    m_safeBounds = m_safeBounds * getTransform().scale;
    return true;
}

void aCheckpointZone::onCollide(kCollisionInstance&, kCollisionInstance&,
                                kABCCollisionListener* otherListener, const kContactData&)
{
    if (m_reached)
        return;
    // Set before the broadcasts, so a further contact raised while they are handled returns at
    // once.
    m_reached = true;
    kGameObject* toucher = otherListener ? internal_query_concrete<kGameObject, kABCCollisionListener>(
                                               "kABCCollisionListener", otherListener)
                                         : nullptr;
    kGeom safeBox = kGeom::box(getPosition(), m_safeBounds, getTransform().rotation);
    // The length of a half size is the distance from the centre to a corner, the radius of a
    // sphere around the box.
    safeBox.centre.w = m_safeBounds.length();
    std::int32_t outside = -1;
    std::int32_t touching = -1;
    kiGameLevel* level = getGameLevel();
    if (level)
    {
        // The toucher never counts as outside, even when its centre is beyond the safe box. With
        // player 0 touching and players 1 and 2 both outside, touching is 0 and outside is 2,
        // since later players overwrite earlier ones. Either stays -1 when no player fits, as when
        // something other than a player touches the box.
        for (std::int32_t p = 0; p < level->getLogicalPlayerCount(); ++p)
        {
            kGameObject* player = level->getLogicalPlayer(p);
            if (!player)
                continue;
            if (player == toucher)
                touching = p;
            else if (!safeBox.intersectsSphere(player->getPosition(), 1.0f))
                outside = p;
        }
        kMessageVariantArray reached;
        reached.add(getNumber());
        reached.add(outside);
        level->broadcastLevelEvent(kToken("message_checkpointReached"), reached);
        kMessageVariantArray hud;
        hud.add(touching);
        level->broadcastLevelEvent(kToken("message_hudTextCheckpointReached"), hud);
    }
    // Fading starts only with a marker present; tick relies on this and uses m_marker without a
    // check.
    if (m_marker)
    {
        m_fading = true;
        m_fadeTimer = m_fadeDuration;
    }
    kSoundSystem* sound = kSoundSystem::get();
    if (sound && sound->cueExists(m_zoneArchetype->getReachedCue()))
        sound->playSound(m_zoneArchetype->getReachedCue());
}

void aCheckpointZone::tick(float dt)
{
    aCheckpoint::tick(dt);
    if (!m_fading)
        return;
    m_fadeTimer -= dt;
    // Alpha is the share of time left: with a duration of 0.35 and 0.25 remaining it is about
    // 0.71. A marker without a model skips this step but is still hidden when the timer runs out.
    if (m_marker->getModelCount() > 0)
        if (kABCModel* model = m_marker->getModel(0))
            model->setValue(MATERIAL_VALUE_ALPHA, m_fadeTimer / m_fadeDuration);
    if (m_fadeTimer <= 0.0f)
    {
        m_marker->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
        m_fading = false;
    }
}
