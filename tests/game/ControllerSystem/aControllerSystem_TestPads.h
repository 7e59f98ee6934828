#pragma once
// The controller tests' world: the input system over scripted Wii Remotes on
// a frozen clock, and the asset system over an in-memory disc that holds the
// mapping files a test writes; and, for other tests, one Remote with a
// mapping of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/InputSystem/kInputSystem.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Input/plInput_Wpad.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Time/plTime_Sim.h"

namespace padtest
{

// A mapping file of Controllers (each given whole, "<Controller ...>...").
inline std::string mappingFile(const std::vector<std::string>& controllers)
{
    std::string text = "<?xml version=\"1.0\"?>\n<Base>\n<Mappings>\n";
    for (const std::string& c : controllers)
        text += c + "\n";
    return text + "</Mappings>\n</Base>\n";
}

// A mapping for the Remote alone and a preferred one that needs the Nunchuk
// too.
inline const std::string kRemoteOnly = R"(<Controller name="Remote" priority="2" devices="WiiRemote">
  <Action name="MENU_SELECT" input="WiiRemote_A"/>
</Controller>)";
inline const std::string kRemoteAndNunchuk =
    R"(<Controller name="Both" priority="1" devices="WiiRemote WiiNunchuk">
  <Action name="MENU_SELECT" input="WiiNunchuk_C OR WiiRemote_A"/>
</Controller>)";

// The input system over source with a Remote at port 0, and pad's
// mapping read from text (a whole input map) and chosen for that Remote.
inline void startRemote(pl::ScriptedPadSource& source, aLocalController& pad, const char* mapping)
{
    pl::padSetSource(&source);
    ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), *kMemorySystem::get().getDefaultHeap()));
    ASSERT_TRUE(kInputSystem::get()->initialise());
    source.attach(0);
    static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(1.0f / 60.0f);
    kXmlDocument document;
    ASSERT_TRUE(document.LoadMemory(static_cast<unsigned long>(std::strlen(mapping)), mapping));
    pad.loadControllerMappings(&document);
    unsigned long missing = 0;
    ASSERT_TRUE(pad.hasValidControllerMapping(missing));
}

// Undoes startRemote.
inline void stopRemote()
{
    kInputSystem::destroy();
    pl::padSetSource(nullptr);
    pl::padShutdown();
}

struct PadFixture : assettest::AssetFixture
{
    pl::ScriptedPadSource source;
    kInputSystem* input = nullptr;

    void SetUp() override
    {
        AssetFixture::SetUp();
        pl::setManualTimeBase(1000 * pl::TIME_BASE_TICKS_PER_SECOND);
        kTimer::initialise();
        pl::padSetSource(&source);
        ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), *kMemorySystem::get().getDefaultHeap()));
        input = kInputSystem::get();
        ASSERT_TRUE(input->initialise());
    }
    void TearDown() override
    {
        kInputSystem::destroy();
        pl::padSetSource(nullptr);
        pl::padShutdown();
        pl::useSteadyTimeBase();
        AssetFixture::TearDown();
    }
    // The disc holds these files (name, text).
    void disc(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::vector<pakformat::File> packed;
        for (const auto& f : files)
            packed.push_back(disctest::file(f.first, assettest::text(f.second.c_str())));
        ASSERT_NO_FATAL_FAILURE(start(packed));
    }
    // One frame of the input system: pads read, notices sent.
    void inputFrame() { static_cast<kABCTemporalSystem*>(input)->tick(1.0f / 60.0f); }
    // The Remote at port sends a record: buttons held and the Nunchuk stick.
    void send(long port, std::uint32_t held, float stickX = 0.0f, float stickY = 0.0f)
    {
        pl::PadStatus record = pl::ScriptedPadSource::restingRecord(held);
        record.stickX = stickX;
        record.stickY = stickY;
        source.pushRecord(static_cast<std::int32_t>(port), record);
    }
    void attach(long port, bool nunchuk)
    {
        source.attach(static_cast<std::int32_t>(port),
                      nunchuk ? pl::PAD_DEVICE_REMOTE_NUNCHUK : pl::PAD_DEVICE_REMOTE);
        inputFrame();
    }
};

} // namespace padtest
