/*
 * Reads the data shared by all spawn points, factories or sound emitters of one kind, loads the
 * engine elements they need, and makes the placed objects. Each initialise runs the base reading
 * first and gives up with false at the first failure, writing err itself where a step other than
 * an item read fails. Placed objects are made with the archetype at hand, so they can take the
 * loaded elements through its getters.
 */
#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Component.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/SpawnSystem/aSpawnSystem_Factory.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"
#include "game/SpawnSystem/aSpawnSystem_SoundEmitter.h"
#include "game/SpawnSystem/aSpawnSystem_SpawnPoint.h"

TESSAN_DEFINE_TYPEINFO(aSpawnPointArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aSpawnPointArchetype, kGameObjectArchetype)

bool aSpawnPointArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                      kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    if (!aReadRecordItem(record, kToken("spawnObject"), m_spawnObject, err))
        return false;
    // Needs the name read just above. A refusal fails the whole archetype before the zone and the
    // count are looked at.
    if (!addPrerequisite(m_spawnObject))
    {
        err = "Failed to Add the SpawnObject to the Object Factory.";
        return false;
    }
    // The count is read only after the zone succeeded, so a failed zone leaves it at 0.
    return aReadRecordItem(record, kToken("spawnZone"), m_spawnZone, err) &&
           aReadRecordItem(record, kToken("initialSpawnCount"), m_initialSpawnCount, err);
}

kGameObject* aSpawnPointArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aSpawnPoint>(*this, record, err);
}

TESSAN_DEFINE_TYPEINFO(aFactoryArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aFactoryArchetype, kGameObjectArchetype)

bool aFactoryArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                   kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    // The element may stay null without an error here; aFactory then places no model.
    if (!aReadPropElementItems(record, kToken("propElement"), kToken("propXMLFile"), level, m_propElement,
                               err))
        return false;
    kVectorF3 extends;
    if (!aReadRecordItem(record, kToken("extends"), extends, err))
        return false;
    // Tested before anything uses the size, so an unusable one is refused instead of reaching the
    // collision component.
    if (!aIsUsableHalfSize(extends))
    {
        err = "Unusable value of item: extends";
        return false;
    }
    // A size of (0, 0, 0) is valid and means no box: the element stays null and aFactory skips its
    // collision. A size of (3, 4, 12) has length 13 and goes on to load one.
    if (extends.length() == 0.0f)
        return true;
    kCollisionComponent* collision = aCollisionComponentOfWorld(level.getWorld());
    // A world without a collision component ends in the same error as a failed load, because a box
    // was asked for.
    m_collisionElement = collision ? collision->loadCollisionBox(extends, getObjectMask(), 0) : nullptr;
    if (!m_collisionElement)
    {
        err = "Failed to create a Collision Element.";
        return false;
    }
    return true;
}

kGameObject* aFactoryArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    // The model and box come from this archetype, while the production items are read from each
    // object's own record.
    return aInstantiateObject<aFactory>(*this, record, err);
}

TESSAN_DEFINE_TYPEINFO(aSoundEmitterArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aSoundEmitterArchetype, kGameObjectArchetype)

bool aSoundEmitterArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                        kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    kWorld* world = level.getWorld();
    kSoundSystem* sound = kSoundSystem::get();
    // The sound system serves as the key for the world's component, so both must exist before the
    // lookup.
    m_soundComponent = world && sound ? world->getWorldComponentAs<kSoundComponent>(*sound) : nullptr;
    if (!m_soundComponent)
    {
        err = "Sound component doesn't exist in the world.";
        return false;
    }
    m_soundElement = m_soundComponent->loadSoundElement(1.0f);
    if (!m_soundElement)
    {
        err = "Sound Element creation failed.";
        return false;
    }
    // The interval is read even when loops is false, so a failed read of it still fails the
    // archetype.
    return aReadRecordItem(record, kToken("soundEffectName"), m_soundEffectName, err) &&
           aReadRecordItem(record, kToken("loops"), m_loops, err) &&
           aReadRecordItem(record, kToken("loopInterval"), m_loopInterval, err);
}

kGameObject* aSoundEmitterArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aSoundEmitter>(*this, record, err);
}
