/*
 * Gives a bone of its owner a visible prop and a collision box that others can stand on, and
 * reports who gets on and off. Creation has two stages: initialise makes the prop and registers
 * the message, and that message then brings the box, the bone name and the owner's id. After that,
 * transform updates move prop and box together, while attach and detach events go through
 * tellOwner to the owner. The owner is held by handle and registered as a reference, and both are
 * given up together in releaseCollision.
 */
#include "game/EnemySystem/aEnemySystem_GiantRobotBodyPart.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

TESSAN_DEFINE_TYPEINFO(aGiantRobotBodyPartArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aGiantRobotBodyPartArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aGiantRobotBodyPart, kGameObject)

const char* const aGiantRobotBodyPartArchetype::ERROR_PROP_INSTANCE = "Failed to create the PropInstance.";
const kToken aGiantRobotBodyPart::MESSAGE_SET_COLLISION_INSTANCE("message_setCollisionInstance");
const kToken aGiantRobotBodyPart::MESSAGE_ZONE_STATUS_CHANGED("message_zoneStatusChanged");

kGameObject* aGiantRobotBodyPartArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                 kString& err)
{
    auto* part = new (getHeap()) aGiantRobotBodyPart();
    // A part that fails to initialise is deleted here, so the caller gets either a complete part
    // or null.
    if (part && !part->initialise(record, *this, err))
    {
        delete part;
        return nullptr;
    }
    return part;
}

bool aGiantRobotBodyPartArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                              kiGameLevel& level, kString& err)
{
    kToken file;
    if (!kGameObjectArchetype::initialise(record, manager, level, err) ||
        !aReadRecordItem(record, kToken("propFileName"), file, err))
        return false;
    // With no file name, or no animation component in the world, nothing is loaded and the
    // archetype still succeeds. The lack of a prop element shows up later, when a part's own
    // initialise fails with ERROR_PROP_INSTANCE.
    if (!file.isEmpty())
        if (kAnimationComponent* animations = aAnimationComponentOfWorld(level.getWorld()))
            m_propElement = animations->loadPropElement(kTokenPath(file), kToken("Default"));
    return true;
}

void aGiantRobotBodyPartArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    preloadAssets(m_propElement);
}

void aGiantRobotBodyPartArchetype::onDeload() const
{
    // Undoes onLoad in reverse order, releasing the prop's assets before the base class deloads.
    unPreloadAssets(m_propElement);
    kGameObjectArchetype::onDeload();
}

// ------------------------------------------------------------------- part

aGiantRobotBodyPart::~aGiantRobotBodyPart()
{
    // The box goes first because it points back at this part as its listener.
    releaseCollision();
    if (m_prop)
        m_prop->submitDestroyTransaction();
}

std::ptrdiff_t aGiantRobotBodyPart::getThunk(const char* name) const
{
    // Lets the collision code get from a game object to its listener interface by name; the offset
    // is that of the interface within this object, and -1 means the name is not supported.
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    return -1;
}

bool aGiantRobotBodyPart::initialise(const kGameObjectRecord& record,
                                     const aGiantRobotBodyPartArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    kPropElement* element = archetype.getPropElement();
    // The prop is required: without it the part is refused, whereas a missing collision box is
    // tolerated later.
    m_prop = element ? static_cast<kPropInstance*>(element->createInstance(getTransform())) : nullptr;
    if (!m_prop)
    {
        err = aGiantRobotBodyPartArchetype::ERROR_PROP_INSTANCE;
        return false;
    }
    m_prop->submitPropertyChangeTransaction(
        kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10 | kInstance::PROPERTY_LIT, false);
    m_prop->submitActivationTransaction();
    setAttachmentPointInstance(m_prop, kToken("AnimNode"));
    // The creator sends the box at once, before the part is ever active.
    registerMessage(MESSAGE_SET_COLLISION_INSTANCE,
                    ktMessageFunc(this, &aGiantRobotBodyPart::message_setCollisionInstance, getHeap()));
    return true;
}

void aGiantRobotBodyPart::releaseCollision()
{
    if (m_collision)
    {
        // Cleared before the destroy is submitted, so the instance no longer points at this part
        // whenever that transaction is carried out.
        m_collision->setListener(nullptr);
        m_collision->submitDestroyTransaction();
        m_collision = nullptr;
    }
    // The deregistration needs the owner alive; if it has already gone, resetting the handle is
    // enough.
    if (kGameObject* owner = m_owner.get())
        if (kGameObjectManager* manager = getGameObjectManager())
            manager->deregisterReference(*owner, *this);
    m_owner.reset();
}

void aGiantRobotBodyPart::message_setCollisionInstance(const kToken& bone, const kVectorF3& extents,
                                                       std::int32_t ownerId)
{
    // Drops any earlier box and owner first, so sending the message twice replaces them instead of
    // leaking a box or leaving a stale registration.
    releaseCollision();
    kiGameLevel* level = getGameLevel();
    // Each step passes null on to the next, so a missing level, component or box ends with
    // m_collision null, and the part then has no owner to report to.
    kCollisionComponent* collision = level ? aCollisionComponentOfWorld(level->getWorld()) : nullptr;
    kCollisionBox* box = collision ? collision->loadCollisionBox(extents, BOX_MASK, 0) : nullptr;
    m_collision = box ? static_cast<kCollisionInstance*>(box->createInstance(getTransform())) : nullptr;
    if (m_collision)
    {
        m_collision->setListener(this);
        m_collision->submitActivationTransaction();
        kGameObjectManager* manager = getGameObjectManager();
        kGameObject* owner = manager ? manager->getGameObject(ownerId) : nullptr;
        // The owner is kept only if the manager accepted the reference, since that is what brings
        // detachReference when the owner goes. Otherwise m_owner stays empty and tellOwner sends
        // nothing.
        if (owner && manager->registerReference(*owner, *this))
            m_owner = owner;
        m_boneName = bone;
    }
    m_extents = extents;
}

void aGiantRobotBodyPart::tick(float seconds)
{
    kGameObject::tick(seconds);
    // The outline uses the extents from the message and is drawn only while a box exists.
    if (m_collision)
        if (kABCRenderer* renderer = kRenderer::get())
            renderer->debugRectangle(getPosition(), m_extents, getTransform().rotation,
                                     kColour(1.0f, 0.0f, 0.0f, 1.0f));
}

void aGiantRobotBodyPart::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    // Prop and box are separate instances that have to be given the same transform; updating one
    // alone would part the visible platform from the one that is stood on.
    if (m_prop)
        m_prop->submitTransformTransaction(transform);
    if (m_collision)
        m_collision->submitTransformTransaction(transform);
}

void aGiantRobotBodyPart::tellOwner(const kGameObject& object, bool entered)
{
    kGameObject* owner = m_owner.get();
    if (!owner)
        return;
    // The order must match the robot's message_zoneStatusChanged: zone, object name, entered. A
    // player "P" stepping onto the part on bone "Head" sends "Head", "P", true, and the robot
    // looks the object up again by that name.
    kMessageVariantArray args;
    args.add(m_boneName);
    args.add(object.getName());
    args.add(entered);
    owner->processMessage(MESSAGE_ZONE_STATUS_CHANGED, args);
}

void aGiantRobotBodyPart::onAttach(kGameObject& attached, kAttachmentPoint& point)
{
    kGameObject::onAttach(attached, point);
    // Standing on a platform means being attached to it, so attaching counts as entering its zone
    // and detaching as leaving it.
    tellOwner(attached, true);
}

void aGiantRobotBodyPart::onDetach(kGameObject& attached, kAttachmentPoint& point)
{
    kGameObject::onDetach(attached, point);
    tellOwner(attached, false);
}

void aGiantRobotBodyPart::detachReference(kGameObject& object)
{
    // Other objects are ignored. For the owner the handle is simply reset, which turns later
    // reports from tellOwner into no-ops.
    if (m_owner == kGameObjectHandle(&object))
        m_owner.reset();
}
