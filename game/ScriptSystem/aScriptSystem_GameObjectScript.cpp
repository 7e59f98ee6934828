/*
 * Gives Squirrel scripts their calls into the level on behalf of one game object, the one getSelf
 * returns. Where a call has to go from that object to its level, manager or inventory, a missing
 * link makes it do nothing or return null or false. The HUD, camera and music calls only broadcast
 * a level event through levelEvent and leave the work to its listeners. Timers are what the script
 * owns: createTimer registers and lists them, detachReference strikes one off, and the destructor
 * destroys those left. staticScriptInitFunction binds the methods under the names scripts use.
 */
#include "game/ScriptSystem/aScriptSystem_GameObjectScript.h"

#include "engine/External/kExternal_System.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ScriptArguments.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "framework/ScriptSystem/kScriptSystem_SqBind.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/ScriptSystem/aScriptSystem_ScriptedSequence.h"

TESSAN_DEFINE_ROOT_TYPEINFO(aGameObjectScript)
TESSAN_DEFINE_ROOT_FACTORY(aGameObjectScript)

const kToken aGameObjectScript::TIMER_ARCHETYPE("Timer");
const kToken aGameObjectScript::TIMER_ATTACH_NODE("AnimNode");

namespace
{

// The level events the HUD and the level answer, made once rather than per call.
const kToken EVENT_SHAKE_CAMERA("message_shakeCamera");
const kToken EVENT_PLAY_MUSIC("message_playMusic");
const kToken EVENT_CLOCK_TEXT_SET("message_clockTextSet");
const kToken EVENT_CLOCK_TEXT_COLOUR_SET("message_clockTextColourSet");
const kToken EVENT_INVENTORY_ICON_ACTIVATE("message_inventoryIconActivate");
const kToken EVENT_INVENTORY_ICON_DEACTIVATE("message_inventoryIconDeactivate");
const kToken EVENT_INVENTORY_TEXT_SET("message_inventoryTextSet");
const kToken EVENT_INVENTORY_TEXT_COLOUR_SET("message_inventoryTextColourSet");
// The spelling is part of the event's identity, so a listener has to use the same text; correcting
// it here alone would cut the two apart.
const kToken EVENT_BOSS_HEALTH_BAR_AMMOUNT("message_bossHealthBarAmmount");
const kToken EVENT_HUD_NIF_ACTIVATE_DURATION("message_hudNifActivateDuration");
const kToken EVENT_HUD_NIF_ACTIVATE("message_hudNifActivate");
const kToken EVENT_HUD_NIF_DEACTIVATE("message_hudNifDeactivate");
const kToken EVENT_HUD_TEXT_PUT("message_hudTextPut");

// Constructed during static initialisation, this hands the binding function to the script system,
// so nothing in this code has to call staticScriptInitFunction itself.
const kScriptBindingRegistrar s_scriptBindingRegistrar(&aGameObjectScript::staticScriptInitFunction);

// The "kGameObject" instance at index, or null (also for a wrapper of null).
kGameObject* objectAt(HSQUIRRELVM vm, SQInteger index)
{
    // The index is an absolute stack position. In a native Squirrel call position 1 holds the
    // script object itself, so the script's own arguments start at 2. The top is checked first
    // because there is no value to ask the type of beyond it.
    if (sq_gettop(vm) < index || sq_gettype(vm, index) != OT_INSTANCE)
        return nullptr;
    return static_cast<kGameObject*>(SqBind::GetNativeObject(vm, index, SqBind::typeTag<kGameObject>()));
}

// The string at index as a token; the empty token when there is none.
kToken tokenAt(HSQUIRRELVM vm, SQInteger index)
{
    const char* text = nullptr;
    if (sq_gettop(vm) < index || sq_gettype(vm, index) != OT_STRING ||
        SQ_FAILED(sq_getstring(vm, index, &text)))
        return kToken::EMPTY;
    // The characters belong to the script VM, so they are made into a token at once instead of the
    // pointer being kept.
    return SqBind::tokenOfScriptString(text);
}

// The values from index to the top.
kMessageVariantArray filterFrom(HSQUIRRELVM vm, SQInteger index)
{
    kMessageVariantArray filter;
    // An index past the top means an empty range: with three values on the stack and index 4 there
    // is nothing to read, and the filter stays empty.
    kScriptArguments::read(vm, index, sq_gettop(vm), filter);
    return filter;
}

} // namespace

aGameObjectScript::~aGameObjectScript()
{
    // A handle yields null for an object that is already gone, and such an entry is skipped. The
    // manager is taken from the owned object, so this cleanup does not depend on getSelf.
    for (const kGameObjectHandle& owned : m_ownedObjects)
        if (kGameObject* object = owned.get();
            kGameObjectManager* manager = object ? object->getGameObjectManager() : nullptr)
        {
            // The reference goes before the object does, so that the destruction does not come
            // back through detachReference and change m_ownedObjects while this loop walks it.
            manager->deregisterReference(*object, *this);
            manager->destroyGameObject(*object);
        }
    m_ownedObjects.clear();
}

// The counterpart of registerReference in createTimer: it only strikes the object off the list, so
// that the destructor does not deal with it again. It must not destroy the object.
void aGameObjectScript::detachReference(kGameObject& object)
{
    m_ownedObjects.del(kGameObjectHandle(&object));
}

kiGameLevel* aGameObjectScript::level() const
{
    // Null until a self has been set. inventory and levelEvent build on this, so they inherit the
    // same check.
    return getSelf() ? getSelf()->getGameLevel() : nullptr;
}

kInventory* aGameObjectScript::inventory() const
{
    kiGameLevel* game = level();
    return game ? game->getInventory() : nullptr;
}

template <class... T> void aGameObjectScript::levelEvent(const kToken& message, const T&... args)
{
    kiGameLevel* game = level();
    if (!game)
        return;
    kMessageVariantArray values;
    // The fold adds the values in the order given and stops at the first add that fails. Nothing
    // is broadcast then, so listeners do not see an event with part of its values. The order is
    // what tells the values apart: hud_textPut sends player, text, duration.
    if ((values.add(args) && ...))
        game->broadcastLevelEvent(message, values);
}

const char* aGameObjectScript::_typeof()
{
    // Squirrel calls _typeof for its typeof operator, so a script asking the type of this object
    // gets the engine type name of its self, not the name of the script class.
    return getSelf() ? tessan_typename(getSelf()) : "";
}

kGameObject* aGameObjectScript::getGameObject(const kToken& name)
{
    kGameObjectManager* manager = getSelf() ? getSelf()->getGameObjectManager() : nullptr;
    return manager ? manager->getGameObject(name) : nullptr;
}

kGameObject* aGameObjectScript::createTimer()
{
    kGameObjectManager* manager = getSelf() ? getSelf()->getGameObjectManager() : nullptr;
    if (!manager)
        return nullptr;
    // The timer starts out at the transform of self and is attached to it only at the end, once
    // both steps that can still fail have succeeded.
    kGameObject* timer = manager->createGameObject(TIMER_ARCHETYPE, getSelf()->getTransform());
    if (!timer)
        return nullptr;
    // A timer this script could not be told the end of, or could not list,
    // is not made: the script would keep it past its destruction.
    if (!manager->registerReference(*timer, *this))
    {
        manager->destroyGameObject(*timer);
        return nullptr;
    }
    if (!m_ownedObjects.add(kGameObjectHandle(timer)))
    {
        // Here the registration has already succeeded, so it is undone before the timer is
        // destroyed; the failure branch above has no reference to take back.
        manager->deregisterReference(*timer, *this);
        manager->destroyGameObject(*timer);
        return nullptr;
    }
    timer->attachRigidlyToObject(*getSelf(), TIMER_ATTACH_NODE, kTransform());
    return timer;
}

void aGameObjectScript::wait()
{
    // Only a scripted sequence can wait. On another kind of self the call has no effect.
    if (aScriptedSequence* sequence = tessan_cast<aScriptedSequence>(getSelf()))
        sequence->wait();
}

kGameObject* aGameObjectScript::getPlayer(std::int32_t number)
{
    // Players count from 1; anything below has no player (and the lowest
    // integer a script can pass has no predecessor).
    kiGameLevel* game = level();
    // Scripts count from 1 and the level from 0, so getPlayer(1) asks for logical player 0. The
    // range test stands before the subtraction and guards it.
    return game && number >= 1 ? game->getLogicalPlayer(number - 1) : nullptr;
}

void aGameObjectScript::playDialog(const kToken& name)
{
    if (aDialogSystem* dialog = aDialogSystem::get())
        dialog->primeDialog(name);
}

void aGameObjectScript::destroyGameObject(kGameObject* object)
{
    kGameObjectManager* manager = getSelf() ? getSelf()->getGameObjectManager() : nullptr;
    // A timer from createTimer may be passed too: it was registered with the manager, and
    // detachReference is what takes it off m_ownedObjects.
    if (manager && object)
        manager->destroyGameObject(*object);
}

void aGameObjectScript::screenShake(float duration, float strength)
{
    levelEvent(EVENT_SHAKE_CAMERA, duration, strength);
}

void aGameObjectScript::playMusic(const kToken& track)
{
    levelEvent(EVENT_PLAY_MUSIC, track);
}

float aGameObjectScript::rand()
{
    // The same scaling as for a raw value of 16384, which gives about 0.5; a raw 32767 gives
    // exactly 1.0, so a script that turns the result into an index must allow for 1.
    return static_cast<float>(kSystem::rand()) / 32767.0f;
}

void aGameObjectScript::Inventory_AddItem(const kToken& item, std::int32_t count)
{
    if (kInventory* held = inventory())
        held->addItem(item, false, count);
}

void aGameObjectScript::Inventory_RemoveItem(const kToken& item, std::int32_t count)
{
    if (kInventory* held = inventory())
        held->removeItem(item, count);
}

bool aGameObjectScript::Inventory_HasItem(const kToken& item, std::int32_t count)
{
    // Without an inventory the answer is false, even for a count of 0, while adding and removing
    // are silently dropped.
    const kInventory* held = inventory();
    return held && held->exists(item, count);
}

// The HUD: one level event each, the player number first.
#define AGOS_HUD(NAME, MESSAGE)                                                                              \
    void aGameObjectScript::NAME(std::int32_t player)                                                        \
    {                                                                                                        \
        levelEvent(kToken(MESSAGE), player);                                                                 \
    }
// Each line defines one method that sends the player number alone. The first name has to match the
// declaration and the binding below, the second the listeners, and the two may differ in spelling,
// as they do for hud_bossHealthBarDectivate.
AGOS_HUD(hud_fadeRemove, "message_fadeRemove")
AGOS_HUD(hud_fadeOutToBlack, "message_fadeOutToBlack")
AGOS_HUD(hud_fadeInFromBlack, "message_fadeInFromBlack")
AGOS_HUD(hud_fadeOutToBlackIris, "message_fadeOutToBlackIris")
AGOS_HUD(hud_fadeInFromBlackIris, "message_fadeInFromBlackIris")
AGOS_HUD(hud_fadeOutToBlackSwipe, "message_fadeOutToBlackSwipe")
AGOS_HUD(hud_fadeInFromBlackSwipe, "message_fadeInFromBlackSwipe")
AGOS_HUD(hud_letterBoxEnter, "message_letterBoxEnter")
AGOS_HUD(hud_letterBoxExit, "message_letterBoxExit")
AGOS_HUD(hud_clockActivate, "message_clockActivate")
AGOS_HUD(hud_clockDeactivate, "message_clockDeactivate")
AGOS_HUD(hud_bossHealthBarActivate, "message_bossHealthBarActivate")
AGOS_HUD(hud_bossHealthBarDectivate, "message_bossHealthBarDeactivate")
#undef AGOS_HUD

void aGameObjectScript::hud_clockTextSet(std::int32_t player, const kToken& text)
{
    levelEvent(EVENT_CLOCK_TEXT_SET, player, text);
}

void aGameObjectScript::hud_clockTextColourSet(std::int32_t player, const kVectorF3& colour)
{
    levelEvent(EVENT_CLOCK_TEXT_COLOUR_SET, player, colour);
}

void aGameObjectScript::hud_inventoryIconActivate(std::int32_t player, const kToken& item)
{
    levelEvent(EVENT_INVENTORY_ICON_ACTIVATE, player, item);
}

void aGameObjectScript::hud_inventoryIconDeactivate(std::int32_t player, const kToken& item)
{
    levelEvent(EVENT_INVENTORY_ICON_DEACTIVATE, player, item);
}

void aGameObjectScript::hud_inventoryTextSet(std::int32_t player, const kToken& item, const kToken& text)
{
    levelEvent(EVENT_INVENTORY_TEXT_SET, player, item, text);
}

void aGameObjectScript::hud_inventoryTextColourSet(std::int32_t player, const kToken& item,
                                                   const kVectorF3& colour)
{
    // The item stands between the player and the colour, unlike in the clock's colour event, which
    // has no item. A listener reading by position depends on this.
    levelEvent(EVENT_INVENTORY_TEXT_COLOUR_SET, player, item, colour);
}

void aGameObjectScript::hud_bossHealthBarAmmount(std::int32_t player, float amount)
{
    levelEvent(EVENT_BOSS_HEALTH_BAR_AMMOUNT, player, amount);
}

void aGameObjectScript::hud_nifActivateDuration(std::int32_t player, const kToken& a, const kToken& b,
                                                float duration)
{
    levelEvent(EVENT_HUD_NIF_ACTIVATE_DURATION, player, a, b, duration);
}

void aGameObjectScript::hud_nifActivate(std::int32_t player, const kToken& a, const kToken& b)
{
    levelEvent(EVENT_HUD_NIF_ACTIVATE, player, a, b);
}

void aGameObjectScript::hud_nifDeactivate(std::int32_t player, const kToken& name)
{
    levelEvent(EVENT_HUD_NIF_DEACTIVATE, player, name);
}

void aGameObjectScript::hud_textPut(std::int32_t player, const kToken& text, float duration)
{
    levelEvent(EVENT_HUD_TEXT_PUT, player, text, duration);
}

SQInteger aGameObjectScript::synchronizeTo(HSQUIRRELVM vm)
{
    aScriptedSequence* sequence = tessan_cast<aScriptedSequence>(getSelf());
    kGameObject* target = objectAt(vm, 2);
    if (!sequence || !target)
        return 0;
    // The script passes the target, an event name and then any filter values. In
    // synchronizeTo(door, "opened", 5) they sit at 2, 3 and 4, so the filter holds just the 5. A
    // missing name is passed on as the empty token.
    sequence->synchronizeTo(target, tokenAt(vm, 3), filterFrom(vm, 4));
    return 0;
}

SQInteger aGameObjectScript::registerCallbackEvent(HSQUIRRELVM vm)
{
    kGameObject* target = objectAt(vm, 2);
    if (!target || !getSelf())
        return 0;
    // The arguments are the target at 2, the event name at 3, the callback's name at 4 and the
    // filter from 5 on. The filter starts one place later than in synchronizeTo because of the
    // callback name.
    const kMessageVariantArray filter = filterFrom(vm, 5);
    kEventScriptCallback callback(tokenAt(vm, 4));
    target->registerEventCallback(callback, *getSelf(), tokenAt(vm, 3), filter, true);
    return 0;
}

SQInteger aGameObjectScript::convertToDamageMask(HSQUIRRELVM vm)
{
    // Arguments that are not strings are skipped, and no arguments at all give 0. Masks are
    // combined by OR, so names standing for 1 and 4 give 5, and repeating a name changes nothing.
    kMask mask = 0;
    for (SQInteger i = 2; i <= sq_gettop(vm); ++i)
        if (sq_gettype(vm, i) == OT_STRING)
            mask |= aDamageMask::getMaskFromToken(tokenAt(vm, i));
    // Going through a 32-bit signed integer gives the script the same number whatever the width of
    // SQInteger: a mask of 0x80000000 arrives as -2147483648. Returning 1 tells Squirrel that the
    // pushed value is the result.
    sq_pushinteger(vm, static_cast<SQInteger>(static_cast<std::int32_t>(mask)));
    return 1;
}

void aGameObjectScript::staticScriptInitFunction()
{
    using T = aGameObjectScript;
    SquirrelObject cls = SqBind::RegisterClassType<T>(SquirrelVM::GetVMPtr(), "aGameObjectScript");
    if (cls.IsNull())
        return;
    // The quoted name is what scripts call, and the pointer is what runs. Renaming a C++ method
    // therefore leaves scripts alone, while changing a string breaks those that use it.
    SqBind::RegisterMember<T>(cls, "_typeof", &T::_typeof);
    SqBind::RegisterMember<T>(cls, "getSelf", &T::getSelf);
    SqBind::RegisterMember<T>(cls, "setSelf", &T::setSelf);
    SqBind::RegisterMember<T>(cls, "getGameObject", &T::getGameObject);
    SqBind::RegisterMember<T>(cls, "createTimer", &T::createTimer);
    SqBind::RegisterMember<T>(cls, "debugBreak", &T::sqDebugBreak);
    SqBind::RegisterMember<T>(cls, "wait", &T::wait);
    SqBind::RegisterMember<T>(cls, "getPlayer", &T::getPlayer);
    SqBind::RegisterMember<T>(cls, "playDialog", &T::playDialog);
    SqBind::RegisterMember<T>(cls, "showText", &T::showText);
    SqBind::RegisterMember<T>(cls, "destroyGameObject", &T::destroyGameObject);
    SqBind::RegisterMember<T>(cls, "screenShake", &T::screenShake);
    SqBind::RegisterMember<T>(cls, "playMusic", &T::playMusic);
    SqBind::RegisterMember<T>(cls, "rand", &T::rand);
    SqBind::RegisterMember<T>(cls, "Inventory_AddItem", &T::Inventory_AddItem);
    SqBind::RegisterMember<T>(cls, "Inventory_RemoveItem", &T::Inventory_RemoveItem);
    SqBind::RegisterMember<T>(cls, "Inventory_HasItem", &T::Inventory_HasItem);
    SqBind::RegisterMember<T>(cls, "hud_fadeRemove", &T::hud_fadeRemove);
    SqBind::RegisterMember<T>(cls, "hud_fadeOutToBlack", &T::hud_fadeOutToBlack);
    SqBind::RegisterMember<T>(cls, "hud_fadeInFromBlack", &T::hud_fadeInFromBlack);
    SqBind::RegisterMember<T>(cls, "hud_fadeOutToBlackIris", &T::hud_fadeOutToBlackIris);
    SqBind::RegisterMember<T>(cls, "hud_fadeInFromBlackIris", &T::hud_fadeInFromBlackIris);
    SqBind::RegisterMember<T>(cls, "hud_fadeOutToBlackSwipe", &T::hud_fadeOutToBlackSwipe);
    SqBind::RegisterMember<T>(cls, "hud_fadeInFromBlackSwipe", &T::hud_fadeInFromBlackSwipe);
    SqBind::RegisterMember<T>(cls, "hud_letterBoxEnter", &T::hud_letterBoxEnter);
    SqBind::RegisterMember<T>(cls, "hud_letterBoxExit", &T::hud_letterBoxExit);
    SqBind::RegisterMember<T>(cls, "hud_clockActivate", &T::hud_clockActivate);
    SqBind::RegisterMember<T>(cls, "hud_clockDeactivate", &T::hud_clockDeactivate);
    SqBind::RegisterMember<T>(cls, "hud_clockTextSet", &T::hud_clockTextSet);
    SqBind::RegisterMember<T>(cls, "hud_clockTextColourSet", &T::hud_clockTextColourSet);
    SqBind::RegisterMember<T>(cls, "hud_inventoryIconActivate", &T::hud_inventoryIconActivate);
    SqBind::RegisterMember<T>(cls, "hud_inventoryIconDeactivate", &T::hud_inventoryIconDeactivate);
    SqBind::RegisterMember<T>(cls, "hud_inventoryTextSet", &T::hud_inventoryTextSet);
    SqBind::RegisterMember<T>(cls, "hud_inventoryTextColourSet", &T::hud_inventoryTextColourSet);
    SqBind::RegisterMember<T>(cls, "hud_bossHealthBarActivate", &T::hud_bossHealthBarActivate);
    SqBind::RegisterMember<T>(cls, "hud_bossHealthBarAmmount", &T::hud_bossHealthBarAmmount);
    SqBind::RegisterMember<T>(cls, "hud_bossHealthBarDectivate", &T::hud_bossHealthBarDectivate);
    SqBind::RegisterMember<T>(cls, "hud_nifActivateDuration", &T::hud_nifActivateDuration);
    SqBind::RegisterMember<T>(cls, "hud_nifActivate", &T::hud_nifActivate);
    SqBind::RegisterMember<T>(cls, "hud_nifDeactivate", &T::hud_nifDeactivate);
    // The script name differs from the method here: scripts call hud_putTextDuration and reach
    // hud_textPut.
    SqBind::RegisterMember<T>(cls, "hud_putTextDuration", &T::hud_textPut);
    // These three take the VM itself and read their arguments from its stack, because the number
    // of values varies from call to call.
    SqBind::RegisterMemberVarArgs<T>(cls, "synchronizeTo", &T::synchronizeTo);
    SqBind::RegisterMemberVarArgs<T>(cls, "registerCallbackEvent", &T::registerCallbackEvent);
    SqBind::RegisterMemberVarArgs<T>(cls, "convertToDamageMask", &T::convertToDamageMask);
}
