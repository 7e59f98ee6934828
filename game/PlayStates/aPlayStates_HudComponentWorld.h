#pragma once
// The HUD's own world. aHudComponentWorld loads a level-record file whose
// game-object records describe the HUD elements, in five staged steps run
// one per call during the level load (start the text paks, wait for them,
// read the file, make the elements, let the paks go), then owns the world
// and the records and ticks and draws the world.
//
// aHudComponentWorldObjects makes one HUD element per game-object record
// through the element class's archetype ("typeName" + "Archetype", made
// from the HUD archetype factory and shared by all records of one archetype
// name) and hands the elements out as prototypes: the HUD screens clone
// them and the layout reads the layout elements among them.
//
// A file that does not load, or loads with errors, leaves a HUD without
// elements and a load result of 2 (play goes on); the reason, with the file,
// goes to the log and stays readable through getLoadError.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Result.h"

class aHudBarBoss;
class aHudBarHealth;
class aHudBarPower;
class aHudBase;
class aHudBaseArchetype;
class aHudFade;
class aHudIcon;
class aHudLayout;
class aHudNif;
class aHudRadar;
class aHudReticule;
class kArchetypeRecord;
class kGameObjectRecord;
class kRecordManager;
class kWorld;
class kiTextPakOwner;

class aHudComponentWorldObjects
{
public:
    struct tArchetype
    {
        // Owned by the record manager.
        kArchetypeRecord* m_record = nullptr;
        // Owned here.
        aHudBaseArchetype* m_archetype = nullptr;
    };

    aHudComponentWorldObjects() = default;
    ~aHudComponentWorldObjects();
    aHudComponentWorldObjects(const aHudComponentWorldObjects&) = delete;
    aHudComponentWorldObjects& operator=(const aHudComponentWorldObjects&) = delete;

    // One element per game-object record, in record order; records that
    // cannot be made are skipped. result: 2 when the last record left an
    // error text, else 1. Then every element's assets are loaded. Always
    // true.
    bool createObjectsFromRecords(kRecordManager& records, keResult& result, kString& error);
    // Every element's tick, in order.
    void tick(float seconds);
    // Every element's assets released and the element deleted.
    void releaseObjects();

    // The cached archetype of that name, or a new one (null when its record,
    // type name or class is missing or its initialise fails).
    tArchetype* loadArchetype(kRecordManager& records, const kToken& archetypeName, kString& error);
    tArchetype* getArchetype(const kToken& archetypeName);
    // Deletes every cached archetype object.
    void releaseArchetype();

    // The first element of that class or a subclass; null when none.
    aHudBarPower* getHudBarPower() const;
    aHudBarHealth* getHudBarHealth() const;
    aHudBarBoss* getHudBarBoss() const;
    aHudRadar* getHudRadar() const;
    aHudReticule* getHudReticule() const;
    aHudIcon* getHudIcon() const;
    aHudFade* getHudFade() const;
    aHudNif* getHudNif() const;
    // The n-th layout element, counting layouts only; null past the last.
    aHudLayout* getHudLayout(std::int32_t n) const;

    std::int32_t getObjectCount() const { return m_objects.getCount(); }
    aHudBase* getObject(std::int32_t i) const { return m_objects[i]; }
    const kGameObjectRecord* getObjectRecord(std::int32_t i) const { return m_objectRecords[i].second; }
    std::int32_t getArchetypeCount() const { return static_cast<std::int32_t>(m_archetypes.getCount()); }

private:
    template <class T> T* first() const;

    ktArray<aHudBase*> m_objects;
    ktHashMap<kToken, tArchetype, 1, 31, 32> m_archetypes;
    ktArray<ktPair<aHudBase*, const kGameObjectRecord*>> m_objectRecords;
};

class aHudComponentWorld : public kPooledObject
{
public:
    using tLoadStep = bool (aHudComponentWorld::*)(keResult&, kString&);

    // The extension of files read as binary record files.
    static const kToken s_hudWorldExtentionBin;

    aHudComponentWorld() = default;
    virtual ~aHudComponentWorld();
    aHudComponentWorld(const aHudComponentWorld&) = delete;
    aHudComponentWorld& operator=(const aHudComponentWorld&) = delete;

    void initialise(const kTokenPath& file);
    void registerPakOwner(kiTextPakOwner& owner);
    // Rewinds the steps; with no file there are none.
    void startLoadHud();
    // Runs one step. True when the load is over: every step done, or a step
    // failed (result 0). A step that is waiting (result 3) runs again at the
    // next call.
    bool updateLoad(keResult& result, float& progress);
    void startPrimeHud();
    bool updatePrimeHud(float seconds, float& progress);
    // Commits the world's first changes: a flush and three ticks of 0.001 s.
    void levelLoadComplete();
    void tick(float seconds);
    void render();

    aHudBarPower* getHudBarPower() const { return m_objects.getHudBarPower(); }
    aHudBarHealth* getHudBarHealth() const { return m_objects.getHudBarHealth(); }
    aHudBarBoss* getHudBarBoss() const { return m_objects.getHudBarBoss(); }
    aHudRadar* getHudRadar() const { return m_objects.getHudRadar(); }
    aHudReticule* getHudReticule() const { return m_objects.getHudReticule(); }
    aHudIcon* getHudIcon() const { return m_objects.getHudIcon(); }
    aHudFade* getHudFade() const { return m_objects.getHudFade(); }
    aHudNif* getHudNif() const { return m_objects.getHudNif(); }
    aHudLayout* getHudLayout(std::int32_t n) const { return m_objects.getHudLayout(n); }

    kWorld* getWorld() const { return m_world; }
    kRecordManager* getRecordManager() const { return m_recordManager; }
    const kTokenPath& getFile() const { return m_file; }
    const aHudComponentWorldObjects& getObjects() const { return m_objects; }
    std::int32_t getCurrentStep() const { return m_currentStep; }
    std::int32_t getStepCount() const { return m_steps.getCount(); }
    // What the last failed or troubled file load reported (empty when none):
    // the file and the reader's message, which gives the offset or line.
    const kString& getLoadError() const { return m_loadError; }

private:
    bool startPakLoads(keResult& result, kString& error);
    bool waitForPakLoads(keResult& result, kString& error);
    bool loadLevelRecord(keResult& result, kString& error);
    bool initialiseGameObjectManager(keResult& result, kString& error);
    bool unloadPaks(keResult& result, kString& error);

    ktArray<kiTextPakOwner*> m_pakOwners;
    kRecordManager* m_recordManager = nullptr;
    kWorld* m_world = nullptr;
    kTokenPath m_file;
    std::int32_t m_currentStep = 0;
    ktArray<tLoadStep> m_steps;
    aHudComponentWorldObjects m_objects;
    kString m_loadError;
};
