/*
 * Runs placed props: aProp joins a model instance, an action component and a prop component, and
 * passes ticks, moves, actions and hits on to them. initialise has to succeed first, because it
 * creates the model the others rely on; onActivate then connects the messages. Hits arrive by
 * message or straight through sufferDamage and end in m_prop.onHit. A prop with a linked animation
 * is also a gate, whose guardian count rises in doObjectLink and falls in onLinkDestroy until the
 * gate opens at zero. aItemActivatedProp puts an inventory check in front of the same action.
 */
#include "game/PropSystem/aPropSystem_Prop.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/PropSystem/aPropSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aProp, kGameObject)
TESSAN_DEFINE_TYPEINFO(aItemActivatedProp, aProp)

const kToken aProp::DDFVALUE_LINKED_ANIM_NAME("linkedAnimName");
const char* const aProp::ERROR_PROP_INSTANCE = "Failed to create the Prop Instance.";

const kToken aItemActivatedProp::DDFVALUE_REQUIRED_ITEM_NAME("requiredItemName");
const kToken aItemActivatedProp::DDFVALUE_REQUIRED_ITEM_COUNT("requiredItemCount");
const kToken aItemActivatedProp::DDFVALUE_USE_CONSUMES_ITEMS("useConsumesItems");
const kToken aItemActivatedProp::EVENT_ON_NOT_ENOUGH_ITEMS("onNotEnoughItems");
const char* const aItemActivatedProp::ERROR_NO_ITEM_NAME =
    "Item activated props must specify an item name. If you don't wan't one, leave the default item name and "
    "give it a required count of zero.";
const char* const aItemActivatedProp::ERROR_NEGATIVE_COUNT =
    "Item activated props can not specify a negative number as an item count.";

aProp::~aProp()
{
    if (m_model)
    {
        m_model->submitDestroyTransaction();
    }
    m_guardians.clear();
    m_linkedAnimation = kToken();
    // The prop component, then the action component, go with the members,
    // before the model instance is deleted at the world's next flush.
}

// Gives the distance from the object to the base class asked for by name. With several base
// classes each one lies at its own offset, so a caller cannot simply cast the address. An
// interface added to aProp needs a branch here to be found by name; -1 means the name is unknown.
std::ptrdiff_t aProp::getThunk(const char* name) const
{
    if (std::strcmp(name, aiActionable::INTERFACE_NAME) == 0)
        return interfaceOffset<aiActionable>(this);
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    if (std::strcmp(name, aiAutoAimTarget::INTERFACE_NAME) == 0)
        return interfaceOffset<aiAutoAimTarget>(this);
    if (std::strcmp(name, aiStackableProp::INTERFACE_NAME) == 0)
        return interfaceOffset<aiStackableProp>(this);
    if (std::strcmp(name, "aiLinkedGuardian") == 0)
        return interfaceOffset<aiLinkedGuardian>(this);
    if (std::strcmp(name, aiLinkedGate::INTERFACE_NAME) == 0)
        return interfaceOffset<aiLinkedGate>(this);
    return -1;
}

bool aProp::initialise(const kGameObjectRecord& record, const aPropArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    // The instance is placed at the object's transform, which kGameObject::initialise has to have
    // dealt with before. m_prop takes the model by reference, so a null one must end the method
    // here.
    m_model = aPlacePropInstance(archetype.getPropElement(), getTransform());
    if (!m_model)
    {
        err = ERROR_PROP_INSTANCE;
        return false;
    }
    setAttachmentPointInstance(m_model, kToken());
    if (!m_prop.initialise(*this, record, archetype.getPropData(), *m_model, err))
        return false;
    if (kGameObjectManager* manager = getGameObjectManager())
        m_action.initialise(*this, getTransform(), *manager, archetype.getActionableData());
    setAttachmentPointInstance(m_model, NONE_TOKEN);
    if (!aReadRecordItem(record, DDFVALUE_LINKED_ANIM_NAME, m_linkedAnimation, err))
        return false;
    // The linked animation's name alone decides whether the prop is a gate. With an empty name
    // m_hasLinkedAnimation stays false, and both link methods then ignore their callers.
    if (m_linkedAnimation.length() > 0)
    {
        m_hasLinkedAnimation = true;
        m_liveGuardians = 0;
    }
    // isBreakable looks at the component's data, so this has to come after m_prop.initialise.
    // Props that break under hits have the shadow caster property switched off.
    if (isBreakable())
        m_model->submitPropertyChangeTransaction(
            kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10, false);
    return true;
}

void aProp::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    kGameObject::onPostCreate(record, err);
}

void aProp::tick(float dt)
{
    kGameObject::tick(dt);
    m_action.tick(dt);
    m_prop.tick(dt);
}

void aProp::onFinalizeTransform(const kTransform& transform)
{
    // The model gets its move as a transaction, as its destruction does, while the two components
    // are told directly.
    if (m_model)
        m_model->submitTransformTransaction(transform);
    m_action.onFinalizeTransform(transform);
    m_prop.onFinalizeTransform(transform);
    kGameObject::onFinalizeTransform(transform);
}

// Connects messages to handlers. The two collision messages go straight to the prop component, so
// a derived prop cannot step in by overriding a method of aProp, whereas message_hit goes through
// the virtual message_onHit.
void aProp::onActivate()
{
    kGameObject::onActivate();
    kABCHeap& heap = getHeap();
    aProp* self = this;
    aPropComponent* prop = &m_prop;
    // Asked at each activation. A prop whose component declines gets no message_hit handler here,
    // but sufferDamage can still be called directly.
    if (m_prop.shouldRegisterHitEvent())
        registerMessage(kToken("message_hit"), ktMessageFunc(self, &aProp::message_onHit, heap));
    registerMessage(kToken("disableCollisions"),
                    ktMessageFunc(prop, &aPropComponent::disableCollisions, heap));
    registerMessage(kToken("enableCollisions"), ktMessageFunc(prop, &aPropComponent::enableCollisions, heap));
    m_prop.registerMessages(*this);
    m_prop.onActivate();
}

// Undoes onActivate in reverse order: the component stops before the base object does.
void aProp::onDeactivate()
{
    m_prop.onDeactivate();
    kGameObject::onDeactivate();
}

void aProp::onAction(kGameObject& actor)
{
    m_prop.onAction(actor);
}

bool aProp::shouldAllowAction(kGameObject&) const
{
    return true;
}

void aProp::onEnteredActionableRadius(kGameObject&) {}

void aProp::onExitedActionableRadius(kGameObject&) {}

void aProp::onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*, const kContactData&)
{
}

bool aProp::canBeTargeted() const
{
    return true;
}

bool aProp::isFalling() const
{
    return m_prop.isFalling();
}

void aProp::supportedPropAdded(aiStackableProp& prop)
{
    m_prop.supportedPropAdded(prop);
}

void aProp::supportedPropRemoved(aiStackableProp& prop)
{
    m_prop.supportedPropRemoved(prop);
}

void aProp::supportingPropRemoved()
{
    m_prop.supportingPropRemoved();
}

// The mask travels as a plain 32-bit integer here and in message_onHit, which turns it back into
// an aDamageMask.
void aProp::sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& position,
                         float amount, const kToken& bodyPart)
{
    m_prop.onHit(attackerId, static_cast<std::int32_t>(mask.toMask()), position, amount, bodyPart);
}

void aProp::onObjectLinked(aiLinkedGate*) {}

void aProp::onDestroyLinkNotify(kGameObject*) {}

// A prop that is no gate drops the link silently: the guardian gets no onObjectLinked call and
// nothing is counted.
void aProp::doObjectLink(aiLinkedGuardian* guardian)
{
    if (m_hasLinkedAnimation && guardian)
        aRecordGuardianLink(*this, *guardian, m_guardians, m_liveGuardians);
}

// Reports from guardians that never linked are ignored, so they cannot open the gate. An id stays
// listed after its report; the list tells who has linked, and only the count tells how many links
// remain.
void aProp::onLinkDestroy(aiLinkedGuardian* guardian)
{
    if (!m_hasLinkedAnimation || !guardian || !m_guardians.exists(guardian->getLinkId()))
        return;
    // With guardians A and B linked once each the count is 2: A's end makes it 1 and the gate
    // stays shut, B's makes it 0 and the gate opens. Had A linked twice, it would be listed once
    // but counted twice, and would have to report twice.
    --m_liveGuardians;
    if (m_liveGuardians > 0)
        return;
    m_prop.disable();
    m_prop.disableCollisions();
    m_prop.playAnimation(m_linkedAnimation, false, 1.0f);
}

// Goes through the virtual sufferDamage rather than to m_prop, so a derived prop's override sees
// hits sent as messages too.
void aProp::message_onHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                          float amount, const kToken& bodyPart)
{
    sufferDamage(attackerId, aDamageMask(static_cast<kMask>(damageMask)), direction, amount, bodyPart);
}

// False as long as the component has no archetype data.
bool aProp::isBreakable() const
{
    const aPropArchetypeComponent* data = m_prop.getData();
    return data && data->breaksUnderHits();
}

// Success is judged by err at the end, so err must be empty on entry; text left in it by a caller
// would make a good record fail.
bool aItemActivatedProp::initialise(const kGameObjectRecord& record, const aPropArchetype& archetype,
                                    kString& err)
{
    if (!aProp::initialise(record, archetype, err))
        return false;
    // All three items are read whatever the first two say; each failed
    // check replaces the error, so the last one is what remains.
    kString itemError;
    aReadRecordItem(record, DDFVALUE_REQUIRED_ITEM_NAME, m_requiredItem, itemError);
    // The length is checked only if the read left no error, so a failed read keeps its own
    // message. For an empty name with a count of -1, ERROR_NO_ITEM_NAME is stored first and
    // ERROR_NEGATIVE_COUNT then replaces it.
    if (!itemError.isEmpty())
        err = itemError;
    else if (m_requiredItem.length() == 0)
        err = ERROR_NO_ITEM_NAME;
    // itemError is shared by the three reads, so it is reset before each further one; otherwise
    // the failure of one item would be reported again for the next.
    itemError.empty();
    aReadRecordItem(record, DDFVALUE_REQUIRED_ITEM_COUNT, m_requiredCount, itemError);
    if (!itemError.isEmpty())
        err = itemError;
    else if (m_requiredCount < 0)
        err = ERROR_NEGATIVE_COUNT;
    itemError.empty();
    aReadRecordItem(record, DDFVALUE_USE_CONSUMES_ITEMS, m_useConsumesItems, itemError);
    if (!itemError.isEmpty())
        err = itemError;
    return err.isEmpty();
}

void aItemActivatedProp::onAction(kGameObject& actor)
{
    kiGameLevel* level = getGameLevel();
    kInventory* inventory = level ? level->getInventory() : nullptr;
    // A missing level or inventory counts as not having the items: the prop does not act and the
    // event is sent.
    if (inventory && inventory->exists(m_requiredItem, m_requiredCount))
    {
        // The amount tested is the amount taken: with a required count of 3, three items must be
        // there and three are removed, before the action runs. Without m_useConsumesItems the same
        // items serve again.
        if (m_useConsumesItems)
            inventory->removeItem(m_requiredItem, m_requiredCount);
        aProp::onAction(actor);
        return;
    }
    broadcastEvent(EVENT_ON_NOT_ENOUGH_ITEMS, false);
}
