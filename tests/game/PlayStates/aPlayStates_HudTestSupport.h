#pragma once
// For the HUD component's tests: a DDF system holding the HUD element kinds
// (none with models, so every element enters and leaves at once), a world
// system, the GUI system with its default font (no glyphs, so every
// character is 5 pixels wide: 0.0125 of the screen at the texts' scale 2),
// HUD files written by the engine's own archive writer into a temporary
// folder, and text-pak owners that take a given number of frames to load.
//
// The icon kind "aHudSlowIcon" is an icon whose exit animation can be held,
// so that a test sees an element wait in the leaving list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/DDFSystem/kDDFSystem_TestSupport.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "game/HudSystem/aHudSystem_Fade.h"
#include "game/HudSystem/aHudSystem_HudBar.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"
#include "game/HudSystem/aHudSystem_Nif.h"
#include "game/HudSystem/aHudSystem_Radar.h"
#include "game/HudSystem/aHudSystem_Reticule.h"
#include "game/PlayStates/aPlayStates_HudComponent.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "support/kTestSupport_TempFolder.h"

namespace hudcomptest
{
// An icon that, while holdExit is set, leaves its exit animation running
// until the test ends it.
class SlowIcon : public aHudIcon
{
public:
    static inline bool holdExit = false;
    aHudBase* clone() override { return cloneAs<SlowIcon>(); }
    void onAnimationEnd(const kToken& animation) override
    {
        if (holdExit && getDriverState() == DRIVER_STATE_EXIT)
            return;
        aHudIcon::onAnimationEnd(animation);
    }
    void onHide(bool hide) override
    {
        hidden = hide;
        aHudIcon::onHide(hide);
    }
    bool hidden = false;
};

class SlowIconArchetype : public aHudIconArchetype
{
public:
    static void* make(kABCHeap& heap) { return new (heap) SlowIconArchetype(); }
    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override
    {
        return makeElement<SlowIcon>(record, *this, err);
    }
};

// Loaded from the frame given, counted by the test's frame counter.
class PakOwner : public kiTextPakOwner
{
public:
    PakOwner(const std::int32_t& frame, std::int32_t readyFrame) : m_frame(frame), m_readyFrame(readyFrame) {}
    void setPakDirectory(const kString&, const kString&) override {}
    bool loadPak(bool) override
    {
        ++loads;
        return loadSucceeds;
    }
    bool isPakLoaded() override { return m_frame >= m_readyFrame; }
    void unloadPak() override { ++unloads; }

    bool loadSucceeds = true;
    std::int32_t loads = 0;
    std::int32_t unloads = 0;

private:
    const std::int32_t& m_frame;
    std::int32_t m_readyFrame;
};

inline const char* const DRIVER = "element driverElement = null;\nstring driverNodeName = \"\";\n"
                                  "float driverFadeStart = 5;\nfloat driverFadeEnd = 10;\nbool driverHasFade = true;\n";

inline std::string layoutDDF(std::int32_t location, const std::vector<std::pair<std::string, std::string>>& places)
{
    std::string names, vectors;
    for (const auto& [name, vector] : places)
    {
        names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
        vectors += std::string(vectors.empty() ? "" : ", ") + vector;
    }
    return "string typeName = \"aHudLayout\";\nint layoutLocation = " + std::to_string(location) +
           ";\nstring[] layoutTypeNames = {" + names + "};\nvector[] layoutTypeVectors = {" + vectors + "};\n";
}

inline ddftest::tFiles hudDDFs()
{
    const std::string d = DRIVER;
    ddftest::tFiles files = {
        {"HudPower", "string typeName = \"aHudBarPower\";\n" + d},
        {"HudHealth", "string typeName = \"aHudBarHealth\";\n" + d},
        {"HudBoss", "string typeName = \"aHudBarBoss\";\n" + d},
        {"HudRadar", "string typeName = \"aHudRadar\";\n" + d +
                         "element background = null;\nelement blob = null;\nfloat rangeSquared = 10000;\n"
                         "float screenScale = 0.01;\n"},
        {"HudIcon", "string typeName = \"aHudSlowIcon\";\n" + d +
                        "element[] textElements = {};\nstring textString = \"\";\nfloat[] textWidths = {};\n"
                        "int textAlignment = 1;\nchild element[] itemElements = {};\n"
                        "string[] itemElementsNames = {};\nvector startTextPos = (0, 0, 0);\n"},
        {"HudNif", "string typeName = \"aHudNif\";\n" + d +
                       "element[] itemElements = {};\nstring[] itemElementsNames = {};\n"},
        {"HudFade", "string typeName = \"aHudFade\";\nelement[] fadeElements = {};\nstring[] fadeNames = {};\n"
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
    {"power", "HudPower"},     {"health", "HudHealth"},      {"radar", "HudRadar"},
    {"icon", "HudIcon"},       {"icon2", "HudIcon"},         {"fade", "HudFade"},
    {"nif", "HudNif"},         {"boss", "HudBoss"},          {"reticule", "HudReticule"},
    {"bars", "LayoutBars"},    {"icons", "LayoutIcons"},     {"right", "LayoutRight"},
};

class HudFixture : public ddftest::DDFFixture
{
protected:
    void SetUp() override
    {
        DDFFixture::SetUp();
        setDDFs(hudDDFs());
        registerFactory_kWorld();
        registerBrevindoClasses();
        for (void (*reg)() : {&aHudBarPowerArchetype::registerCreate, &aHudBarHealthArchetype::registerCreate,
                              &aHudBarBossArchetype::registerCreate, &aHudLayoutArchetype::registerCreate,
                              &aHudReticuleArchetype::registerCreate, &aHudNifArchetype::registerCreate,
                              &aHudFadeArchetype::registerCreate, &aHudRadarArchetype::registerCreate})
            reg();
        aHudBaseArchetype::getFactory().reg(kToken("aHudSlowIconArchetype"), &SlowIconArchetype::make);
        SlowIcon::holdExit = false;
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kWorldSystem::create("kWorldSystem", heap));
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap));
        ASSERT_TRUE(temp.made());
    }
    void TearDown() override
    {
        kGuiSystem::destroy();
        kWorldSystem::destroy();
        DDFFixture::TearDown();
    }

    // A HUD file of those records in the temporary folder; the extension
    // "TBR" writes the binary form.
    kTokenPath writeHud(const char* fileName, const tRecords& records)
    {
        const kTokenPath path((temp / fileName).c_str());
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        kGameLevelRecord level;
        kWorld* world = new (heap) kWorld();
        EXPECT_TRUE(kWorldSystem::get()->addWorld(world));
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
            EXPECT_TRUE(manager->backwardsCompatibilityAdd(record));
        }
        const bool binary = std::string(fileName).ends_with(".TBR");
        kString message;
        EXPECT_TRUE(level.transcribeSelf(path, binary ? kScribe::BINARY_WRITE : kScribe::TEXT_WRITE, message,
                                         &system(), false))
            << message.c_str();
        return path;
    }

    // Loads, primes and settles the HUD; false when the load failed.
    static bool loadAll(aHudComponent& hud, const kTokenPath& path)
    {
        hud.initialise(path);
        hud.startLoadHud();
        keResult result = K_RESULT_SUCCEEDED;
        float progress = 0.0f;
        bool done = false;
        for (int i = 0; i < 20 && !done; ++i)
            done = hud.updateLoad(result, progress);
        if (!done || result == K_RESULT_FAILED)
            return false;
        hud.startPrimeHud();
        done = false;
        for (int i = 0; i < 20 && !done; ++i)
            done = hud.updatePrimeHud(0.0f, progress);
        hud.levelLoadComplete();
        return done;
    }

    kTestTempFolder temp{"quorvel_hud"};
};
} // namespace hudcomptest
