/*
 * Runs a shop that sells its whole stock once. Setup builds the action box, collision and model,
 * then makes one good for each non-empty item text in the record; the first tick places the goods
 * and later ticks move them. The actionable callbacks turn an approaching or pressing object into
 * a player number, and tell the HUD and the bank about it through level events. The goods belong
 * to m_goods until a sale or the destructor deletes them.
 */
#include "game/VendingMachineSystem/aVendingMachineSystem_VendingMachine.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/AudioSystem/aAudioSystem_Output.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/VendingMachineSystem/aVendingMachineSystem_Archetypes.h"
#include "game/VendingMachineSystem/aVendingMachineSystem_VendableItem.h"

TESSAN_DEFINE_TYPEINFO(aVendingMachine, kGameObject)

const char* const aVendingMachine::ERROR_COLLISION_INSTANCE =
    "Failed to create a collision Instance for a vending machine";
const char* const aVendingMachine::ERROR_PROP_INSTANCE =
    "Failed to create a prop instance for a vending machine";

aVendingMachine::~aVendingMachine()
{
    // Either pointer is still null when initialise stopped early, since it leaves what it had
    // already made for this destructor to release.
    if (m_model)
        m_model->submitDestroyTransaction();
    if (m_collision)
    {
        // The listener is cleared before the destroy request, so the instance is left with no link
        // to one from here on.
        m_collision->setListener(nullptr);
        m_collision->submitDestroyTransaction();
    }
    // A good's own object stays in the level.
    for (aVendableItem* good : m_goods)
        delete good;
    m_goods.clear();
}

std::ptrdiff_t aVendingMachine::getThunk(const char* name) const
{
    // aiActionable is the second base and does not start where the object does, so the caller
    // needs its byte offset; any other name gets -1.
    if (std::strcmp(name, aiActionable::INTERFACE_NAME) == 0)
        return interfaceOffset<aiActionable>(this);
    return -1;
}

const aVendingMachineArchetype& aVendingMachine::getMachineArchetype() const
{
    // The cast is unchecked. It holds because initialise accepts only this archetype type and
    // passes it to the base class.
    return *static_cast<const aVendingMachineArchetype*>(getArchetype());
}

kTransform aVendingMachine::getRaisedTransform() const
{
    return raise(getTransform());
}

kTransform aVendingMachine::raise(const kTransform& transform) const
{
    kTransform raised = transform;
    // The lift is along the world's z axis whatever the rotation: with an orbit height of 2, a
    // machine at z 5 gives z 7, with x and y unchanged.
    raised.setTranslate(transform.getTranslate() +
                        kVectorF3(0.0f, 0.0f, getMachineArchetype().getOrbitHeight()));
    return raised;
}

bool aVendingMachine::initialise(const kGameObjectRecord& record, const aVendingMachineArchetype& archetype,
                                 kString& err)
{
    // The base goes first because the steps below read the transform, the manager and the
    // archetype through it.
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    kGameObjectManager* manager = getGameObjectManager();
    // A null manager skips the action box here, but still fails the setup below as soon as there
    // is a good to make.
    if (manager && !m_action.initialise(*this, getRaisedTransform(), *manager, archetype.getActionableData()))
    {
        err = aActionableArchetypeComponent::ERROR_ACTION_BOX;
        return false;
    }
    kCollisionBox* box = archetype.getCollisionBox();
    // An archetype without a box and a box that makes no instance both end in null, and so in the
    // same error.
    m_collision = box ? static_cast<kCollisionInstance*>(box->createInstance(getTransform())) : nullptr;
    if (!m_collision)
    {
        err = ERROR_COLLISION_INSTANCE;
        return false;
    }
    m_collision->submitActivationTransaction();
    kTransform scaled = getTransform();
    // Only this local copy is scaled; the collision instance above was made from the plain
    // transform.
    scaled.setScale(archetype.getScaling());
    m_model = aCreatePropInstance(archetype.getPropElement(), scaled);
    if (!m_model)
    {
        err = ERROR_PROP_INSTANCE;
        return false;
    }
    m_model->submitPropertyChangeTransaction(
        kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10, false);
    m_model->submitActivationTransaction();
    ktArray<kToken> texts;
    if (!aReadRecordItem(record, kToken("containedItems"), texts, err))
        return false;
    for (const kToken& text : texts)
    {
        // Empty slots make no good: "Coin", "" and "Blaster(25)" give two.
        if (text.length() == 0)
            continue;
        auto* good = new (getHeap()) aVendableItem();
        if (!good || !manager || !good->initialise(*manager, text, err) || !m_goods.add(good))
        {
            // The good is not in m_goods on any of these failures, so it must be deleted here;
            // those added earlier are left to the destructor.
            delete good;
            return false;
        }
    }
    return aReadRecordItem(record, kToken("cost"), m_cost, err);
}

void aVendingMachine::tick(float dt)
{
    kGameObject::tick(dt);
    m_action.tick(dt);
    if (!m_stocked)
    {
        m_stocked = true;
        const aVendingMachineArchetype& type = getMachineArchetype();
        const kTransform raised = getRaisedTransform();
        for (aVendableItem* good : m_goods)
            good->spawn(raised, type.getOrbitMaxInitialOffset(), type.getOrbitMaxInitialVelocity(),
                        type.getOrbitGravity(), type.getOrbitRadius());
        // The goods skip movement on the tick that places them, so this dt is not applied to their
        // orbits.
        return;
    }
    for (aVendableItem* good : m_goods)
        good->tick(dt);
}

void aVendingMachine::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    // The action box stays at the top of the box wherever the machine goes.
    m_action.onFinalizeTransform(raise(transform));
    if (m_collision)
        m_collision->submitTransformTransaction(transform);
    if (m_model)
        m_model->submitTransformTransaction(transform);
}

void aVendingMachine::onDeactivate()
{
    m_action.onDeactivate();
    kGameObject::onDeactivate();
}

std::int32_t aVendingMachine::playerNumberOf(const kGameObject& who) const
{
    const kiGameLevel* level = getGameLevel();
    // Without a level the answer is -1, the value the callers test for as no player.
    return level ? level->getLogicalPlayerNumberFromGameObject(who) : -1;
}

void aVendingMachine::playCue(const kToken& cue) const
{
    aiAudioOutput& output = aiAudioOutput::get();
    if (output.cueExists(cue))
        output.playUnplacedSound(cue);
}

void aVendingMachine::sendLevelEvent(const char* name, std::int32_t player, const std::int32_t* amount) const
{
    kiGameLevel* level = getGameLevel();
    kMessageVariantArray args;
    // The amount is a pointer so that null can mean a message with the player alone, while an
    // amount of 0 is still sent. If an argument cannot be added, nothing is broadcast.
    if (!level || !args.add(player) || (amount && !args.add(*amount)))
        return;
    level->broadcastLevelEvent(kToken(name), args);
}

bool aVendingMachine::shouldAllowAction(kGameObject& who) const
{
    const aiPlayer* player = internal_query_interface<aiPlayer>("aiPlayer", &who);
    // An object without the aiPlayer interface is refused; at a cost of 100, a balance of 100
    // passes and 99 does not.
    return player && player->getBankBalance() >= m_cost;
}

void aVendingMachine::onEnteredActionableRadius(kGameObject& who)
{
    const std::int32_t player = playerNumberOf(who);
    if (player != -1)
        sendLevelEvent("message_purchaseHudActivate", player, &m_cost);
    const aVendingMachineArchetype& type = getMachineArchetype();
    playCue(shouldAllowAction(who) ? type.getSoundCueNameYes() : type.getSoundCueNameNo());
}

void aVendingMachine::onExitedActionableRadius(kGameObject& who)
{
    const std::int32_t player = playerNumberOf(who);
    if (player != -1)
        sendLevelEvent("message_purchaseHudDeactivate", player, nullptr);
}

void aVendingMachine::onAction(kGameObject& buyer)
{
    // A machine sells once: a press that reaches it after the sale is void.
    const std::int32_t player = playerNumberOf(buyer);
    // This check pairs with disableAction at the end of the sale.
    if (player == -1 || !m_action.isActionEnabled())
        return;
    playCue(getMachineArchetype().getSoundCueNamePurchase());
    // The bank message carries a signed change, so a cost of 250 goes out as -250.
    const std::int32_t charge = -m_cost;
    sendLevelEvent("message_bankTransaction", player, &charge);
    while (m_goods.getCount() > 0)
    {
        // The head is sold and deleted before its slot is removed, so the loop ends with an empty
        // list and the destructor has no sold good to delete again.
        aVendableItem* good = m_goods[0];
        good->vendableSold(buyer);
        delete good;
        m_goods.delHead();
    }
    broadcastEvent(kToken("onVendor"));
    m_action.disableAction();
}
