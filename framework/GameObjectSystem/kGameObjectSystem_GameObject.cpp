/*
 * Carries a level object from set-up through moves, links, events and activation to teardown.
 * initialise comes first, since the manager and the level are reached through the archetype it
 * stores; onPostCreate then looks up other objects by name. A setter changes m_transform and puts
 * the object and its riders on the manager's dirty list; finalizeTransform later settles the
 * attachee, the constraint and the body, in that order. A link is held on both sides, as the
 * rider's m_attachmentPoint and an entry in the attachee's m_attachments, so cutting it has to
 * clear both.
 */
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_AttachmentPoint.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectFactory.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/ProximitySystem/kProximitySystem.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kGameObject)
TESSAN_DEFINE_ROOT_FACTORY(kGameObject)

const kToken kGameObject::DDFVALUE_SCRIPT("script");
const kToken kGameObject::DDFVALUE_ACTIVATION_RADIUS("activationRadius");
const kToken kGameObject::DDFVALUE_CONSTRAINT_OBJECT("constraintObject");
const kToken kGameObject::DDFVALUE_ATTACHEE_NAME("attacheeName");
const kToken kGameObject::DDFVALUE_ATTACHEE_BONE_NAME("attacheeBoneName");
const kToken kGameObject::DDFVALUE_IGNORE_ATTACHMENT_SCALE("ignoreAttachmentScale");
const kToken kGameObject::FUNCNAME_SET_POSITION("setPosition");
// As a bone name, DEFAULT stands for the attachee's own default bone and NONE for its object
// space; createAttachmentPoint resolves both.
const kToken kGameObject::DEFAULT_TOKEN("DEFAULT");
const kToken kGameObject::NONE_TOKEN("NONE");
const kToken kGameObject::EVENT_NAME_ON_INITIALISE("onInitialise");

// With NONE as the default bone, a request for DEFAULT gives the object space until
// setAttachmentPointInstance names a bone.
kGameObject::kGameObject() : m_attachmentPointDefaultBone(NONE_TOKEN)
{
    // A slot of 0 means the table gave none. The constructor cannot report that, so initialise
    // tests it and refuses the object.
    m_handleSlot = kGameObjectHandle::openSlot(*this, m_handleGeneration);
}

// Safe to call twice: once the slot is closed a handle to this object answers null, so the first
// test returns.
void kGameObject::expireHandles()
{
    // An object ended without being deregistered (one its archetype refused
    // and deleted, whose set-up had already subscribed it somewhere) would
    // leave its holders listed under a key no later object has, never told:
    // they are told here, while the key still answers.
    if (kGameObjectHandle(this).get() != this)
        return;
    if (kGameObjectManager* manager = getGameObjectManager())
        if (kReferenceManager* references = manager->getReferenceManager())
            references->removeGameObject(*this);
    // Closed last, because the reference manager still needs the key to find the holders.
    kGameObjectHandle::closeSlot(m_handleSlot, m_handleGeneration);
}

kGameObject::~kGameObject()
{
    // The message handlers are bound to the derived parts, already gone
    // when the object is deleted without its factory: they go before the
    // links, whose notices may run script that messages the object.
    if (m_messageComponent && kMessageSystem::get())
        kMessageSystem::get()->releaseMessageComponent(*m_messageComponent);
    // Cleared because the detaches below may send this object messages; processMessage then
    // answers from the script alone.
    m_messageComponent = nullptr;
    // In the factory's order: the links first, while the object can still
    // be named (a platform's "onExit" names its rider), then the handles.
    detachAsGone();
    expireHandles();
    kGameObjectManager* manager = getGameObjectManager();
    if (m_proximityObject && manager)
        manager->releaseProximityObject(*m_proximityObject);
    if (m_body)
    {
        if (kiGameLevel* level = getGameLevel())
            level->releaseBody(*m_body);
    }
    // Kept until after the detaches, whose notices may still broadcast on this object.
    delete m_minaret;
    if (m_scriptInstance && kScriptSystem::get())
        kScriptSystem::get()->releaseScriptInstance(*m_scriptInstance);
    // An object its archetype refuses is deleted without the manager, maybe
    // on its dirty list still (a script moved it in "initialiseSelf"), and
    // the detaches above may have put it there: it leaves every list last.
    kGameObjectManager::tDirtyList::remove(this);
    kGameObjectManager::tObjectList::remove(this);
#ifdef QV_ASSERTIONS
    // Whoever deletes an object deregisters it first (its holders were
    // asked for when its handles expired).
    if (manager)
        QV_ASSERT(manager->getGameObject(m_id) != this);
#endif
}

std::ptrdiff_t kGameObject::getThunk(const char*) const
{
    // Callers take a negative offset as "not implemented"; the base class offers no interface of
    // its own.
    return -1;
}

void kGameObject::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    scribe.transcribeRevision("kGameObject", 1, 1);
}

kGameObjectManager* kGameObject::getGameObjectManager() const
{
    // Null until initialise has stored the archetype, which is why the callers here test the
    // result.
    return m_archetype ? m_archetype->getGameObjectManager() : nullptr;
}

kiGameLevel* kGameObject::getGameLevel() const
{
    return m_archetype ? m_archetype->getGameLevel() : nullptr;
}

ktTokenMask<kObjectMask> kGameObject::getObjectMask() const
{
    return ktTokenMask<kObjectMask>(m_archetype ? m_archetype->getObjectMask() : 0);
}

bool kGameObject::isObjectType(const kToken& typeName) const
{
    return m_archetype && m_archetype->isObjectType(typeName);
}

// On failure nothing is undone here: what was already made stays in its member, and the destructor
// releases it.
bool kGameObject::initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype,
                             kString& err)
{
    // Stored before anything else, as getGameObjectManager and getGameLevel go through it.
    m_archetype = &archetype;
    m_transform = record.getTransform();
    m_name = record.getName();
    m_id = record.getID();
    // Without a slot no handle, list move or reference could reach the
    // object: it would be in play and yet unreachable.
    if (m_handleSlot == 0)
    {
        err.printf("the table of object handles cannot grow: object %d is not made", static_cast<int>(m_id));
        return false;
    }

    // getValueFromRecord reports a failure through err alone, so err is tested after each read
    // before the value is used. An empty token is valid and means no script.
    const kToken script = kGameObjectArchetype::getValueFromRecord<kToken>(record, DDFVALUE_SCRIPT, err);
    if (!err.isEmpty())
        return false;
    if (!script.isEmpty())
        createScriptInstance(script);
    m_activationRadius =
        kGameObjectArchetype::getValueFromRecord<float>(record, DDFVALUE_ACTIVATION_RADIUS, err);
    if (!err.isEmpty())
        return false;
    if (kGameObjectManager* manager = getGameObjectManager())
        m_proximityObject = manager->createProximityObject(getPosition(), m_activationRadius, *this);
    // Reached without a manager too: the object then has no proximity object, and isActive could
    // never answer true.
    if (!m_proximityObject)
    {
        err.printf("Could not create the proximity object of %s", m_name.str());
        return false;
    }
    m_ignoreAttachmentScale =
        kGameObjectArchetype::getValueFromRecord<bool>(record, DDFVALUE_IGNORE_ATTACHMENT_SCALE, err);
    if (!err.isEmpty())
        return false;
    registerMessage(FUNCNAME_SET_POSITION,
                    ktMessageFunc(this, &kGameObject::onSetPositionMessage, getHeap()));
    return true;
}

void kGameObject::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    kGameObjectManager* manager = getGameObjectManager();
    const kDDFVariant* attachee = record.getVariant(DDFVALUE_ATTACHEE_NAME);
    const kDDFVariant* bone = record.getVariant(DDFVALUE_ATTACHEE_BONE_NAME);
    // The two attachee items are optional, so they are read as raw variants and their types
    // checked; a lack of either, or a name no object has, leaves the object unattached without an
    // error. The constraint below goes through getValueFromRecord, which does report a lack.
    if (manager && attachee && bone && attachee->getType() == kDDFVariant::tagOf<kToken>() &&
        bone->getType() == kDDFVariant::tagOf<kToken>() && !attachee->get<kToken>().isEmpty())
        if (kGameObject* target = manager->getGameObject(attachee->get<kToken>()))
        {
            // attachToAttachmentPoint makes the same test but refuses silently; asking here first
            // lets err name both objects.
            if (wouldCloseCircle(*target))
                err.printf("\"%s\" cannot ride on \"%s\": the attachment would close a circle", m_name.str(),
                           target->getName().str());
            else
                attachToObjectSpace(*target, bone->get<kToken>());
        }

    const kToken& constraint =
        kGameObjectArchetype::getValueFromRecord<kToken>(record, DDFVALUE_CONSTRAINT_OBJECT, err);
    // An object that does not implement "kiConstraint" leaves m_constraint unset, and this one
    // moves freely.
    if (manager && !constraint.isEmpty())
        if (kGameObject* object = manager->getGameObject(constraint))
            m_constraint.reset("kiConstraint", object);

    // The flag starts out true, so an activation before this point sends no "onInitialise"; the
    // next one after it does.
    m_initialiseEventSent = false;
}

// For example, placed A claims a prop, then placed B: B's claim fails with "A" in its text, and
// contest makes A give the prop up. A placed C that follows is stopped by getContestedOwner, again
// with A's name. Outside the placing of records B would simply be refused and A would keep the
// prop.
bool kGameObject::claimInstance(kInstance& instance, const char* kind, const char* item, kString& err)
{
    if (m_ownerKey == 0)
        m_ownerKey = kGameObjectHandle(this).toKey();
    // A key of 0 is no identity, so it never counts as holding the instance already.
    if (m_ownerKey != 0 && instance.getOwner() == m_ownerKey)
        return true;
    kGameObjectManager* manager = getGameObjectManager();
    kGameObjectFactory* factory = manager ? manager->getFactory() : nullptr;
    const bool placed = factory && factory->isPlacing(*this);
    // Two placed records already claimed it: the level's load gives it to
    // neither, nor to any later placed record.
    if (const kString* first = placed ? factory->getContestedOwner(instance) : nullptr)
    {
        refusalText(kind, item, *first, err);
        return false;
    }
    if (instance.claimOwner(m_ownerKey))
        return true;
    // The holder's key no longer leads to a living object, so there is no name to give and the
    // text says the prop is being destroyed.
    kGameObject* owner = kGameObjectHandle::fromKey(instance.getOwner()).get();
    if (!owner)
    {
        err.printf("%s \"%s\" cannot own the prop its \"%s\" names: it is being destroyed", kind, m_name.str(),
                   item);
        return false;
    }
    const kString ownerName(owner->getName().str());
    refusalText(kind, item, ownerName, err);
    // Both placed: the first gives the instance up too, as it would have
    // been refused had it been made second.
    if (placed)
        factory->contest(instance, *owner, kString(m_name.str()));
    return false;
}

bool kGameObject::giveUpInstance(kInstance& instance, const kString&, kString&)
{
    releaseInstance(instance);
    return true;
}

void kGameObject::refusalText(const char* kind, const char* item, const kString& other, kString& err) const
{
    err.printf("%s \"%s\" cannot own the prop its \"%s\" names: \"%s\" names it too", kind, m_name.str(), item,
               other.c_str());
}

void kGameObject::releaseInstance(kInstance& instance)
{
    instance.releaseOwner(m_ownerKey);
}

// An animation moves the bones while the object itself stands still. Its riders are therefore
// flagged again on each tick that the instance plays, without a jump, so that their bodies are
// swept along.
void kGameObject::tick(float)
{
    kAnimationInstance* instance = m_attachmentPointInstance;
    if (instance && instance->isActive() && instance->isAnimating())
        nudgeAttachments(false);
}

bool kGameObject::processMessage(const kToken& message, const kMessageVariantArray& args)
{
    // The script hears every message, but the handlers decide the answer
    // when there are any.
    const bool handledByScript = m_scriptInstance && callScript(message, args);
    if (m_messageComponent)
        return m_messageComponent->processMessage(message, args);
    return handledByScript;
}

void kGameObject::onFinalizeTransform(const kTransform& transform)
{
    if (m_proximityObject)
        m_proximityObject->setPosition(transform.getTranslate());
}

void kGameObject::onAttach(kGameObject& attached, kAttachmentPoint& point)
{
    m_attachments.add({kGameObjectHandle(&attached), &point});
}

void kGameObject::onDetach(kGameObject&, kAttachmentPoint& point)
{
    for (tAttachment& attachment : m_attachments)
        if (attachment.point == &point)
        {
            // The loop must end here, as the array it walks has just changed.
            m_attachments.remove(&attachment);
            return;
        }
}

void kGameObject::createBody()
{
    if (kiGameLevel* level = getGameLevel())
        m_body = level->createBody(*this, getPosition());
}

void kGameObject::setActivationRadius(float radius)
{
    m_activationRadius = radius;
    if (m_proximityObject)
        m_proximityObject->setActivationRadius(radius);
}

bool kGameObject::isActive() const
{
    // The active state lives in the proximity object; without one the object counts as inactive.
    return m_proximityObject && m_proximityObject->isActive();
}

void kGameObject::setPosition(const kVectorF3& position)
{
    m_transform.setTranslate(position);
    flagTransformModified(true);
}

// The delta is added to the position at once: from (1, 0, 0), a delta of (0, 0, 2) gives (1, 0,
// 2). As this is no jump, a body is swept there in finalizeTransform.
void kGameObject::addImpulse(const kVectorF3& delta)
{
    m_transform.setTranslate(getPosition() + delta);
    flagTransformModified(false);
}

void kGameObject::setRotation(const kQuatF4& rotation)
{
    m_transform.rotation = rotation;
    flagTransformModified(false);
}

void kGameObject::setTransform(const kTransform& transform)
{
    m_transform = transform;
    flagTransformModified(true);
}

// For moves the object makes itself. Its own point is told, so that a free point derives the
// relative transform anew; nudge alone leaves the point untold.
void kGameObject::flagTransformModified(bool jump)
{
    if (m_attachmentPoint)
        m_attachmentPoint->flagAttachmentTransformModified();
    nudge(jump);
}

void kGameObject::nudge(bool jump)
{
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->flagDirty(*this);
    nudgeAttachments(jump);
    // Raised only: setPosition followed by addImpulse before the same pass still teleports the
    // body, to the sum of both.
    if (jump)
        m_jump = true;
}

// Goes down the whole tree of riders, and ends because wouldCloseCircle keeps circles out. Riders
// already gone are skipped, their points with them.
void kGameObject::nudgeAttachments(bool jump)
{
    kGameObjectManager* manager = getGameObjectManager();
    for (const tAttachment& attachment : m_attachments)
    {
        kGameObject* object = attachment.object.get();
        if (!object)
            continue;
        attachment.point->flagAttacheeTransformModified(jump);
        if (manager)
            manager->flagDirty(*object);
        object->nudgeAttachments(jump);
        if (jump)
            object->m_jump = true;
    }
}

// May be reached from the dirty list and from a rider or a constrained object in the same pass;
// the pass number lets the work run once. A new object holds 0, so a pass numbered 0 would skip
// it.
void kGameObject::finalizeTransform(std::int32_t pass)
{
    if (pass == m_lastFinalisedPass)
        return;
    // Noted before the calls below, so that a constrainer which itself depends on this object
    // finds it done instead of recursing without end.
    m_lastFinalisedPass = pass;

    if (m_attachmentPoint)
    {
        // The point is computed from its owner's transform, which must be settled first.
        m_attachmentPoint->getOwner()->finalizeTransform(pass);
        const kTransform before = m_transform;
        // keepModified is true when a constraint or body may still change this result further
        // down. A constraint counts here even while it is switched off.
        m_attachmentPoint->calculateAttachmentWorldTransform(m_transform, m_body || getConstraint());
        // Position and rotation still follow the point: an object of scale 1 on a point of scale 2
        // stays at scale 1.
        if (m_ignoreAttachmentScale)
            m_transform.scale = before.scale;
        // Told before the constraint and the body act, so the second transform may differ from the
        // final one.
        onAttachmentMovement(before, m_transform);
    }
    // A constraint a script destroyed holds nothing any more.
    kiConstraint* constraint = m_constraintEnabled ? getConstraint() : nullptr;
    if (constraint)
    {
        // Settled first, so that the region is where it will be this pass, not where it was in the
        // last.
        if (kGameObject* constrainer = constraint->getGameObject())
            constrainer->finalizeTransform(pass);
        // Comes before the body, so that the body is sent to a position already inside the region.
        constraint->repositionWithinConstraints(m_constraintRadius, m_transform);
    }
    if (m_body)
    {
        if (m_jump)
            m_body->teleport(getPosition());
        else
        {
            // The object takes the position where the body ended: asked for x = 5 and ending at x
            // = 3, the object stands at 3. A teleport is not read back.
            m_body->sweepTo(getPosition());
            m_transform.setTranslate(m_body->getPosition());
        }
    }
    // Lowered before the notice, so that a jump an override makes in onFinalizeTransform stays
    // raised for the next pass.
    m_jump = false;
    onFinalizeTransform(m_transform);
}

bool kGameObject::registerMessage(const kToken& message, const ktMessageFunc& function)
{
    if (!m_messageComponent && kMessageSystem::get())
        m_messageComponent = kMessageSystem::get()->createMessageComponent();
    return m_messageComponent && m_messageComponent->registerMessageFunc(message, function);
}

bool kGameObject::shouldBroadcast() const
{
    return m_broadcastEnabled && (m_scriptInstance || (m_minaret && m_minaret->getListenerCount() > 0));
}

// Does not ask shouldBroadcast: callers do so first, as activate and the template overload do, or
// a silenced object would still be heard.
void kGameObject::broadcastEvent(const kToken& event, const kMessageVariantArray& args)
{
    if (m_scriptInstance)
        callScript(event, args);
    if (m_minaret)
        m_minaret->broadcast(event, args);
}

bool kGameObject::registerEventCallback(kiEventCallback& callback, kGameObject& listener, const kToken& event,
                                        const kMessageVariantArray& filter, bool persistent)
{
    if (!m_minaret)
    {
        kGameObjectManager* manager = getGameObjectManager();
        if (!manager)
            return false;
        m_minaret = new (getHeap()) kMinaret(*manager);
        if (!m_minaret)
            return false;
    }
    return m_minaret->registerEventCallback(callback, listener, event, filter, persistent);
}

// The archetype is loaded before onActivate, so overrides can use what it loads, and
// "onInitialise" goes out after it.
void kGameObject::activate()
{
    if (m_archetype)
        m_archetype->load();
    onActivate();
    if (!m_initialiseEventSent)
    {
        // Set before the event goes out, so that a nested activation cannot send it twice. It is
        // set with nobody listening too: a later subscriber does not get the event.
        m_initialiseEventSent = true;
        if (shouldBroadcast())
        {
            kMessageVariantArray args;
            if (args.add(this))
                broadcastEvent(EVENT_NAME_ON_INITIALISE, args);
        }
    }
}

void kGameObject::deactivate()
{
    // The load is given back before onDeactivate, so an override must not count on this object's
    // share of it.
    if (m_archetype)
        m_archetype->deload();
    onDeactivate();
}

// With default bone "hand", DEFAULT gives a point on "hand", NONE one in object space, and any
// other name that bone of the current instance. The caller owns the point until it is attached.
kAttachmentPoint* kGameObject::createAttachmentPoint(const kToken& bone)
{
    kAttachmentPoint* point = new (getHeap()) kAttachmentPoint();
    if (!point)
        return nullptr;
    const kToken& resolved = bone == DEFAULT_TOKEN ? m_attachmentPointDefaultBone : bone;
    point->initialise(*this, resolved == NONE_TOKEN ? nullptr : m_attachmentPointInstance, resolved);
    return point;
}

// Points made earlier keep the instance they were given. The instance is not owned, yet tick reads
// it, so it must be replaced or set to null before it is destroyed.
void kGameObject::setAttachmentPointInstance(kAnimationInstance* instance, const kToken& defaultBone)
{
    m_attachmentPointInstance = instance;
    m_attachmentPointDefaultBone = defaultBone;
}

// Takes ownership of the point in either case; after a refusal it is already deleted, so callers
// must not touch it again.
void kGameObject::attachToAttachmentPoint(kAttachmentPoint& point)
{
    if (wouldCloseCircle(*point.getOwner()))
    {
        delete &point;
        return;
    }
    // Done after the test, so that a refused point leaves the present attachment standing.
    detach();
    m_attachmentPoint = &point;
    point.getOwner()->onAttach(*this, point);
}

void kGameObject::attachToObjectSpace(kGameObject& target, const kToken& bone)
{
    if (kAttachmentPoint* point = target.createAttachmentPoint(bone))
        attachToAttachmentPoint(*point);
}

void kGameObject::attachRigidlyToObject(kGameObject& target, const kToken& bone, const kTransform& offset)
{
    if (kAttachmentPoint* point = target.createAttachmentPoint(bone))
    {
        // Set before attaching, which may delete the point.
        point->setToRigid(offset);
        attachToAttachmentPoint(*point);
    }
}

kGameObject* kGameObject::createAttachment(const kToken& archetypeName, const kToken& bone,
                                           const kTransform& offset)
{
    kGameObjectManager* manager = getGameObjectManager();
    kAttachmentPoint* point = manager ? createAttachmentPoint(bone) : nullptr;
    if (!point)
        return nullptr;
    kTransform pointTransform;
    point->getAttachmentPointTransform(pointTransform);
    // The offset applies first, then the point: an offset of (0, 1, 0) from an unrotated, unscaled
    // point at (5, 0, 0) places the object at (5, 1, 0), where the rigid link will keep it.
    kGameObject* object = manager->createGameObject(archetypeName, offset * pointTransform);
    if (!object)
    {
        // No object has taken the point over yet, so it is deleted here.
        delete point;
        return nullptr;
    }
    point->setToRigid(offset);
    // Replaces a link that the new object's onPostCreate may have made from its record.
    object->attachToAttachmentPoint(*point);
    return object;
}

void kGameObject::releaseAttachmentPoint(kGameObject& attached, kAttachmentPoint& point,
                                         const kGameObject* going)
{
    kGameObject& owner = *point.getOwner();
    // The qualified call skips the overrides of an object being deleted, whose derived part may
    // already be gone.
    if (&owner == going)
        owner.kGameObject::onDetach(attached, point);
    else
        owner.onDetach(attached, point);
    // Deleted after onDetach, which finds its entry by this address, and before the rider is told,
    // so onDetachedFromAttachee must not use the point.
    delete &point;
    if (&attached != going)
        attached.onDetachedFromAttachee();
}

void kGameObject::cutAttachee(const kGameObject* going)
{
    if (!m_attachmentPoint)
        return;
    kAttachmentPoint* point = m_attachmentPoint;
    // Cleared first: a detach called from one of the notices then finds no link and cannot delete
    // the point twice.
    m_attachmentPoint = nullptr;
    releaseAttachmentPoint(*this, *point, going);
}

void kGameObject::cutAttachments(const kGameObject* going)
{
    // A copy: onDetach, which derived classes override, may detach others.
    const ktArray<tAttachment> attachments(m_attachments);
    for (const tAttachment& attachment : attachments)
    {
        kGameObject* object = attachment.object.get();
        // If the notice about rider A detaches rider B, B's entry in the copy names a deleted
        // point. B's own pointer is null by then, so the entry is skipped and the point not
        // touched.
        if (!object || object->m_attachmentPoint != attachment.point)
            continue;
        object->m_attachmentPoint = nullptr;
        releaseAttachmentPoint(*object, *attachment.point, going);
    }
}

void kGameObject::detach()
{
    cutAttachee(nullptr);
}

void kGameObject::detachAttachments()
{
    cutAttachments(nullptr);
}

// The destructor may repeat this after the factory has done it; the second call finds no links
// left.
void kGameObject::detachAsGone()
{
    cutAttachee(this);
    cutAttachments(this);
}

kGameObject* kGameObject::getAttachee() const
{
    return m_attachmentPoint ? m_attachmentPoint->getOwner() : nullptr;
}

// With C on B and B on A, putting A on C walks C, B, A and answers true. The walk starts at the
// attachee itself, so an object cannot ride on itself either.
bool kGameObject::wouldCloseCircle(const kGameObject& attachee) const
{
    // The chains end: every attachment made went through this test.
    for (const kGameObject* object = &attachee; object; object = object->getAttachee())
        if (object == this)
            return true;
    return false;
}
