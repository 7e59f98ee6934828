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

#include "engine/GuiSystem/kGuiSystem.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/DDFSystem/kDDFSystem_TestSupport.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"
#include "game/PlayStates/aPlayStates_HudComponent.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "support/kTestSupport_TempFolder.h"
#include "tests/game/PlayStates/aPlayStates_HudTestFiles.h"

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

using hudfiles::FULL_HUD;
using hudfiles::tRecords;

class HudFixture : public ddftest::DDFFixture
{
protected:
    void SetUp() override
    {
        DDFFixture::SetUp();
        setDDFs(hudfiles::hudDDFs("aHudSlowIcon"));
        registerFactory_kWorld();
        registerBrevindoClasses();
        hudfiles::registerHudKinds();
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
        kString message;
        EXPECT_TRUE(hudfiles::writeHudFile(path, std::string(fileName).ends_with(".TBR"), records, &system(),
                                           message))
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
