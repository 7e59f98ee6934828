// levelseeds: writes the seed inputs of the level-file fuzz target with the
// engine's own archive writer: a level record holding a world and a record
// manager with each kind of record it keeps (two derived archetypes, so that
// their map has more than one entry, and placed objects) and, in the first
// archetype's overridden items and an object's own values, a value of every
// kind an item can hold (the pointers to world items empty, as the target's
// world has none). Each form of the archive is written, behind the byte that
// picks it for the target ('B' binary, 'T' text).
//
//   levelseeds <corpus folder>
//
// Not part of the build's default targets: its output is kept in the
// repository (tests/fuzz/level_corpus) and made again only when the level
// format changes.
#include <cstdio>
#include <string>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/common/seedfile.h"

namespace
{
template <class T> ktArray<T> listOf(std::initializer_list<T> items)
{
    ktArray<T> list;
    for (const T& item : items)
        list.add(item);
    return list;
}

// One value of each of the variant's kinds, under the kind's name.
void fillEveryKind(kRecordSystemImp::tValueMap& map)
{
    const auto put = [&map](const char* item, const kDDFVariant& value) { map.replace(kToken(item), value); };
    put("aBool", kDDFVariant(true));
    put("aLong", kDDFVariant(std::int32_t{-42}));
    put("aFloat", kDDFVariant(2.5f));
    put("aString", kDDFVariant(kString("text, with a comma")));
    put("aVector", kDDFVariant(kVectorF3(1.0f, -2.0f, 3.5f)));
    put("anInstance", kDDFVariant(kInstanceHandle()));
    put("bools", kDDFVariant(listOf<bool>({true, false, true})));
    put("longs", kDDFVariant(listOf<std::int32_t>({1, -2, 2147483647})));
    put("floats", kDDFVariant(listOf<float>({0.5f, -1.0e6f, 0.0f})));
    put("strings", kDDFVariant(listOf<kString>({kString("a"), kString(""), kString("b c")})));
    put("vectors", kDDFVariant(listOf<kVectorF3>({kVectorF3(0, 0, 1), kVectorF3(-1, 0.5f, 0)})));
    put("instances", kDDFVariant(listOf<kInstanceHandle>({kInstanceHandle(), kInstanceHandle()})));
    put("anElement", kDDFVariant(static_cast<kElement*>(nullptr)));
    put("elements", kDDFVariant(listOf<kElement*>({nullptr})));
    kTransform local;
    local.setTranslate(kVectorF3(0.0f, 1.0f, 0.0f));
    put("aChild", kDDFVariant(kChildElement(nullptr, local)));
    put("children", kDDFVariant(listOf<kChildElement>({kChildElement(), kChildElement(nullptr, local)})));
    put("aToken", kDDFVariant(kToken("Token")));
    put("tokens", kDDFVariant(listOf<kToken>({kToken("A"), kToken("B")})));
}

kGameObjectRecord* placed(kABCHeap& heap, const char* name, const char* archetype, std::int32_t id)
{
    auto* record = new (heap) kGameObjectRecord();
    record->setName(kToken(name));
    record->setArchetypeName(kToken(archetype));
    record->setID(id);
    kTransform at(kVectorF3(1.0f * id, -2.0f, 0.5f), 2.0f, kQuatF4(0.0f, 0.0f, 0.70710677f, 0.70710677f));
    record->setTransform(at);
    return record;
}

bool build(kGameLevelRecord& level, kABCHeap& heap)
{
    kWorld* world = new (heap) kWorld();
    if (!world || !kWorldSystem::get()->addWorld(world))
        return false;
    level.setWorld(world);
    auto* records = new (heap) kRecordManager();
    level.setRecordManager(records);
    auto* derived = new (heap) kDerivedArchetypeRecord();
    derived->setArchetypeName(kToken("Derived"));
    derived->setDDFName(kToken("Base"));
    fillEveryKind(derived->getOverriddenItems());
    if (!records->addDerivedArchetype(derived))
        return false;
    auto* sibling = new (heap) kDerivedArchetypeRecord();
    sibling->setArchetypeName(kToken("Sibling"));
    sibling->setDDFName(kToken("Base"));
    sibling->getOverriddenItems().replace(kToken("aLong"), kDDFVariant(std::int32_t{7}));
    sibling->getOverriddenItems().replace(kToken("aToken"), kDDFVariant(kToken("Other")));
    if (!records->addDerivedArchetype(sibling))
        return false;
    kGameObjectRecord* everything = placed(heap, "Everything", "Derived", 1);
    fillEveryKind(everything->getInstanceValues());
    return records->backwardsCompatibilityAdd(everything) &&
           records->backwardsCompatibilityAdd(placed(heap, "Plain", "Base", 5));
}

bool write(const std::string& file, char form, kScribe::keScribeMode mode, kABCHeap& heap)
{
    kGameLevelRecord level;
    if (!build(level, heap))
    {
        std::fprintf(stderr, "levelseeds: cannot build the level\n");
        return false;
    }
    kScribe scribe(mode);
    scribe.transcribe("GameLevelRecord", level);
    scribe.close();
    if (scribe.failed())
    {
        std::fprintf(stderr, "levelseeds: cannot write %s\n", file.c_str());
        return false;
    }
    const ktArray<char>& saved = scribe.getSavedBytes();
    std::string bytes(1, form);
    bytes.append(saved.begin(), static_cast<std::size_t>(saved.getCount()));
    return writeSeedFile("levelseeds", file, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: levelseeds <corpus folder>\n");
        return 2;
    }
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerFactory_kWorld();
    registerBrevindoClasses();
    bool ok = kWorldSystem::create("kWorldSystem", heap);
    if (ok)
    {
        const std::string folder = argv[1];
        ok = write(folder + "/every_value_binary", 'B', kScribe::BINARY_WRITE, heap) &&
             write(folder + "/every_value_text", 'T', kScribe::TEXT_WRITE, heap);
        kWorldSystem::get()->releaseAllWorlds();
    }
    kWorldSystem::destroy();
    return ok ? 0 : 1;
}
