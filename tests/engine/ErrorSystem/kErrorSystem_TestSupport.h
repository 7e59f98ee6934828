#pragma once
// A fresh console error system over scripted host stand-ins: the drive's
// status, the buttons, the video interface and the ways out. The exit hook
// records the exit and unwinds to the test by throwing tExit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/HomeMenu/plHomeMenu_Library.h"
#include "platform/System/plSystem_Power.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"
#include "platform/System/plSystem_Sim.h"

struct tExit
{
    pl::SystemExit how;
    std::uint32_t code;
};

struct ErrorSystemFixture : ::testing::Test
{
    void SetUp() override
    {
        pl::discResetDriveStatus();
        pl::resetPowerState();
        pl::viReset();
        pl::homeMenuResetBlackOut();
        pl::setSystemExitHook(&throwExit);
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
        es = static_cast<kErrorSystemWii*>(kErrorSystem::create());
        ASSERT_NE(es, nullptr);
    }

    void TearDown() override
    {
        kErrorSystem::destroy();
        kRenderer::destroy();
        kSoundSystem::destroy();
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        pl::discResetDriveStatus();
        pl::resetPowerState();
        pl::viReset();
    }

    [[noreturn]] static void throwExit(pl::SystemExit how, std::uint32_t code) { throw tExit{how, code}; }

    // The drive answers statuses one per poll, then idle.
    static void script(std::initializer_list<std::int32_t> statuses, std::int32_t then = 0)
    {
        pl::discScriptDriveStatus(statuses.begin(), statuses.size(), then);
    }

    static kNDLRenderer* ndl() { return static_cast<kNDLRenderer*>(kRenderer::get()); }
    static std::uint32_t frames() { return ndl() ? ndl()->getPresentedFrames() : 0; }

    // The single text of the last presented frame ("" when none).
    static std::string shownText()
    {
        if (!ndl() || ndl()->getLastFrameText().getCount() == 0)
            return std::string();
        return ndl()->getLastFrameText()[0].text.c_str();
    }

    // The message a table entry becomes with the application title.
    static std::string expected(const kToken* table, int entry)
    {
        char buffer[kErrorSystemWii::MESSAGE_BUFFER_SIZE];
        if (entry <= 1)
            std::snprintf(buffer, sizeof(buffer), table[entry].str(), kErrorSystemWii::APPLICATION_TITLE);
        else
            std::snprintf(buffer, sizeof(buffer), "%s", table[entry].str());
        return buffer;
    }

    kErrorSystemWii* es = nullptr;
};
