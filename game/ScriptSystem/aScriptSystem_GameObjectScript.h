#pragma once
// aGameObjectScript: the native half of the script class "aGameObjectScript"
// that every object's own script class extends. Through its 44 functions a
// script reaches the object it speaks for (self), other objects by name, the
// players, timers it owns, the level's inventory, dialog, music, camera
// shake, the players' HUDs (each call one level event), event callbacks
// between objects, its scripted sequence and damage masks.
//
// The class is bound once per script machine, by the binding registry; the
// machine makes the native object when a script instance is constructed and
// destroys it when the instance is collected. Self is null until the script
// calls "setSelf"; until then every function that goes through self does
// nothing and answers null, false, 0 or (for "_typeof") the empty string.
//
// A fixed-argument function checks its receiver ("Invalid Instance Type"),
// then its arguments in order, each by kind ("Incorrect function
// argument"): integers only for integers, integers or floats for floats,
// strings for names, "kVectorF3" instances for vectors and "kGameObject"
// instances that wrap an object for objects. The first that fails ends the
// call before the native function runs. "synchronizeTo",
// "registerCallbackEvent" and "convertToDamageMask" read their own
// arguments and never raise an error.
//
// Timers made by "createTimer" belong to the script: it holds a reference
// on each and destroys those still alive when it dies.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "framework/ScriptSystem/kScriptSystem_SquirrelVM.h"

class kGameObject;
class kInventory;
class kiGameLevel;

class aGameObjectScript : public kiGameObjectReferent, public kPooledObject
{
    TESSAN_DECLARE_FACTORY()

public:
    // The one archetype "createTimer" makes, and the node of self it is
    // attached at.
    static const kToken TIMER_ARCHETYPE;
    static const kToken TIMER_ATTACH_NODE;

    aGameObjectScript() = default;
    aGameObjectScript(const aGameObjectScript&) = delete;
    aGameObjectScript& operator=(const aGameObjectScript&) = delete;

    // Virtual operations, in the order of the class's own table.
    // An owned object that dies before the script leaves the owned list.
    void detachReference(kGameObject& object) override;
    static const kTypeInfo s_typeinfo;
    virtual const kTypeInfo* typeinfo() const { return &s_typeinfo; }
    // Deregisters and destroys every owned object still alive, in order.
    virtual ~aGameObjectScript();

    // Registers the script class and its functions into the current machine.
    static void staticScriptInitFunction();

    // The script's functions, in binding order.
    const char* _typeof();
    // Null once self is deleted: a script may keep its own instance (or
    // hand another object to setSelf) past the object's life.
    kGameObject* getSelf() const { return m_self.get(); }
    void setSelf(kGameObject* self) { m_self = self; }
    kGameObject* getGameObject(const kToken& name);
    kGameObject* createTimer();
    void sqDebugBreak() {}
    void wait();
    kGameObject* getPlayer(std::int32_t number);
    void playDialog(const kToken& name);
    void showText(std::int32_t, std::int32_t, const kToken&) {}
    void destroyGameObject(kGameObject* object);
    void screenShake(float duration, float strength);
    void playMusic(const kToken& track);
    float rand();
    void Inventory_AddItem(const kToken& item, std::int32_t count);
    void Inventory_RemoveItem(const kToken& item, std::int32_t count);
    bool Inventory_HasItem(const kToken& item, std::int32_t count);

    void hud_fadeRemove(std::int32_t player);
    void hud_fadeOutToBlack(std::int32_t player);
    void hud_fadeInFromBlack(std::int32_t player);
    void hud_fadeOutToBlackIris(std::int32_t player);
    void hud_fadeInFromBlackIris(std::int32_t player);
    void hud_fadeOutToBlackSwipe(std::int32_t player);
    void hud_fadeInFromBlackSwipe(std::int32_t player);
    void hud_letterBoxEnter(std::int32_t player);
    void hud_letterBoxExit(std::int32_t player);
    void hud_clockActivate(std::int32_t player);
    void hud_clockDeactivate(std::int32_t player);
    void hud_clockTextSet(std::int32_t player, const kToken& text);
    void hud_clockTextColourSet(std::int32_t player, const kVectorF3& colour);
    void hud_inventoryIconActivate(std::int32_t player, const kToken& item);
    void hud_inventoryIconDeactivate(std::int32_t player, const kToken& item);
    void hud_inventoryTextSet(std::int32_t player, const kToken& item, const kToken& text);
    void hud_inventoryTextColourSet(std::int32_t player, const kToken& item, const kVectorF3& colour);
    void hud_bossHealthBarActivate(std::int32_t player);
    void hud_bossHealthBarAmmount(std::int32_t player, float amount);
    void hud_bossHealthBarDectivate(std::int32_t player);
    void hud_nifActivateDuration(std::int32_t player, const kToken& a, const kToken& b, float duration);
    void hud_nifActivate(std::int32_t player, const kToken& a, const kToken& b);
    void hud_nifDeactivate(std::int32_t player, const kToken& name);
    void hud_textPut(std::int32_t player, const kToken& text, float duration);

    // Read their own arguments; each answers the number of values it hands
    // back. They raise no error.
    SQInteger synchronizeTo(HSQUIRRELVM vm);
    SQInteger registerCallbackEvent(HSQUIRRELVM vm);
    SQInteger convertToDamageMask(HSQUIRRELVM vm);

    std::int32_t getOwnedCount() const { return m_ownedObjects.getCount(); }

private:
    // Self's level; null before "setSelf".
    kiGameLevel* level() const;
    kInventory* inventory() const;
    // The level event message with args; nothing before "setSelf".
    template <class... T> void levelEvent(const kToken& message, const T&... args);

    kGameObjectHandle m_self;
    // By handle: a timer another script destroyed is skipped at teardown.
    ktArray<kGameObjectHandle> m_ownedObjects;
};

void registerFactory_aGameObjectScript();
