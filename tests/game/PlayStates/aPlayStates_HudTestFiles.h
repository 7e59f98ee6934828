#pragma once
// The data of small HUD files, shared by the HUD component's tests and its
// fuzz target: the DDF text of every HUD element kind (none with models),
// layouts, the records of a full HUD, a DDF system holding those kinds, and
// HUD files written by the engine's own archive writer ("TBR" files in the
// binary form, others as text).
#include <string>
#include <utility>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"
#include "game/HudSystem/aHudSystem_Fade.h"
#include "game/HudSystem/aHudSystem_HudBar.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"
#include "game/HudSystem/aHudSystem_Nif.h"
#include "game/HudSystem/aHudSystem_Radar.h"
#include "game/HudSystem/aHudSystem_Reticule.h"

namespace hudfiles
{
using tFiles = std::vector<std::pair<std::string, std::string>>;

inline const char* const DRIVER =
    "element driverElement = null;\nstring driverNodeName = \"\";\n"
    "float driverFadeStart = 5;\nfloat driverFadeEnd = 10;\nbool driverHasFade = true;\n";

inline std::string layoutDDF(std::int32_t location,
                             const std::vector<std::pair<std::string, std::string>>& places)
{
    std::string names, vectors;
    for (const auto& [name, vector] : places)
    {
        names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
        vectors += std::string(vectors.empty() ? "" : ", ") + vector;
    }
    return "string typeName = \"aHudLayout\";\nint layoutLocation = " + std::to_string(location) +
           ";\nstring[] layoutTypeNames = {" + names + "};\nvector[] layoutTypeVectors = {" + vectors +
           "};\n";
}

// (DDF name, text); the icon kind's class is iconClass.
inline tFiles hudDDFs(const char* iconClass)
{
    const std::string d = DRIVER;
    tFiles files = {
        {"HudPower", "string typeName = \"aHudBarPower\";\n" + d},
        {"HudHealth", "string typeName = \"aHudBarHealth\";\n" + d},
        {"HudBoss", "string typeName = \"aHudBarBoss\";\n" + d},
        {"HudRadar", "string typeName = \"aHudRadar\";\n" + d +
                         "element background = null;\nelement blob = null;\nfloat rangeSquared = 10000;\n"
                         "float screenScale = 0.01;\n"},
        {"HudIcon", "string typeName = \"" + std::string(iconClass) + "\";\n" + d +
                        "element[] textElements = {};\nstring textString = \"\";\nfloat[] textWidths = {};\n"
                        "int textAlignment = 1;\nchild element[] itemElements = {};\n"
                        "string[] itemElementsNames = {};\nvector startTextPos = (0, 0, 0);\n"},
        {"HudNif", "string typeName = \"aHudNif\";\n" + d +
                       "element[] itemElements = {};\nstring[] itemElementsNames = {};\n"},
        {"HudFade",
         "string typeName = \"aHudFade\";\nelement[] fadeElements = {};\nstring[] fadeNames = {};\n"
         "int[] fadeLayouts = {};\n"},
        {"HudReticule", "string typeName = \"aHudReticule\";\nelement reticule = null;\n"},
        {"HudUnknown", "string typeName = \"aHudNothing\";\n"},
        {"HudNoType", "int layoutLocation = 4;\n"},
        // Bars and radar top left, three icons and a model place top
        // centre, an icon and the boss bar top right.
        {"LayoutBars", layoutDDF(0, {{"aHudBarPower", "(0.1, 0, -0.05)"},
                                     {"aHudBarHealth", "(0.1, 0, -0.1)"},
                                     {"aHudRadar", "(0.2, 0, -0.3)"}})},
        {"LayoutIcons", layoutDDF(1, {{"aHudIcon", "(-0.1, 0, -0.1)"},
                                      {"aHudIcon", "(0, 0, -0.1)"},
                                      {"aHudNif", "(0, 0, -0.2)"},
                                      {"aHudIcon", "(0.1, 0, -0.1)"}})},
        {"LayoutRight", layoutDDF(2, {{"aHudIcon", "(-0.1, 0, -0.1)"}, {"aHudBarBoss", "(-0.2, 0, -0.2)"}})},
    };
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 33; ++i)
        many.emplace_back("class" + std::to_string(i), "(" + std::to_string(i) + ", 0, 0)");
    files.emplace_back("LayoutMany", layoutDDF(4, many));
    return files;
}

// The records of a full HUD: (object name, archetype).
using tRecords = std::vector<std::pair<const char*, const char*>>;
inline const tRecords FULL_HUD = {
    {"power", "HudPower"},       {"health", "HudHealth"}, {"radar", "HudRadar"},    {"icon", "HudIcon"},
    {"icon2", "HudIcon"},        {"fade", "HudFade"},     {"nif", "HudNif"},        {"boss", "HudBoss"},
    {"reticule", "HudReticule"}, {"bars", "LayoutBars"},  {"icons", "LayoutIcons"}, {"right", "LayoutRight"},
};

// The HUD element kinds the files name, in their archetype factory.
inline void registerHudKinds()
{
    for (void (*reg)() : {&aHudBarPowerArchetype::registerCreate, &aHudBarHealthArchetype::registerCreate,
                          &aHudBarBossArchetype::registerCreate, &aHudLayoutArchetype::registerCreate,
                          &aHudReticuleArchetype::registerCreate, &aHudNifArchetype::registerCreate,
                          &aHudFadeArchetype::registerCreate, &aHudRadarArchetype::registerCreate,
                          &aHudIconArchetype::registerCreate})
        reg();
}

// Puts the DDF files "DDF\<name>.DDF" into the DDF system's pak; false when
// the pak does not read.
inline bool loadDDFs(kDDFSystem& system, const tFiles& named)
{
    kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("DDF"));
    for (const auto& [name, text] : named)
    {
        kString body;
        body.set(text.data(), static_cast<std::int32_t>(text.size()));
        if (!builder.addFile(kTokenPath(("DDF\\" + name + ".DDF").c_str()), body))
            return false;
    }
    kScribe scribe(kScribe::BINARY_WRITE);
    builder.transcribe(scribe);
    scribe.close();
    if (scribe.failed())
        return false;
    const ktArray<char>& bytes = scribe.getSavedBytes();
    system.unloadPak();
    return static_cast<kTextPak*>(system.getDDFTextPak())->loadBuffer(bytes.begin(), bytes.getCount());
}

// A HUD file of those records at path; false (message set) when it could
// not be written.
inline bool writeHudFile(const kTokenPath& path, bool binary, const tRecords& records, kiDDFOwner* owner,
                         kString& message)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kGameLevelRecord level;
    kWorld* world = new (heap) kWorld();
    if (!world || !kWorldSystem::get()->addWorld(world))
        return false;
    level.setWorld(world);
    kRecordManager* manager = new (heap) kRecordManager();
    level.setRecordManager(manager);
    std::int32_t id = 1;
    for (const auto& [name, archetype] : records)
    {
        kGameObjectRecord* record = new (heap) kGameObjectRecord();
        record->setName(kToken(name));
        record->setArchetypeName(kToken(archetype));
        record->setID(id++);
        if (!manager->backwardsCompatibilityAdd(record))
        {
            delete record;
            return false;
        }
    }
    return level.transcribeSelf(path, binary ? kScribe::BINARY_WRITE : kScribe::TEXT_WRITE, message, owner,
                                false);
}
} // namespace hudfiles
