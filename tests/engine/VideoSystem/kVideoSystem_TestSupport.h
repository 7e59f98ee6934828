/*
 * Gives each video test a fresh renderer and video system, short cuts to them, and helpers that
 * write a small movie, put it on the simulated disc and step one displayed frame. SetUp clears the
 * global simulators before it creates the systems, and TearDown destroys the systems before it
 * clears the simulators again. A test normally calls addMovie, starts the stream through video(),
 * then calls frame() repeatedly.
 */
#pragma once
// A fresh video system over the host's disc, video interface and renderer,
// with movies made by the THP writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "engine/VideoSystem/kVideoSystem_HardwareManagerWii.h"
#include "engine/VideoSystem/kVideoSystem_ThpStream.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Movie/plMovie_Player.h"
#include "platform/System/plSystem_Config.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Movie/plMovie_Sim.h"
#include "platform/System/plSystem_Sim.h"
#include "tools/thp/thpWriter.h"

struct VideoFixture : ::testing::Test
{
    void SetUp() override
    {
        pl::discRemoveAllFiles();
        pl::discClearFaults();
        pl::discResetDriveStatus();
        pl::viReset();
        pl::viSetTvFormat(pl::VI_TVFORMAT_NTSC);
        pl::setAspectRatioSetting(0);
        pl::moviePlayerResetStats();
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
        // The renderer comes first and is destroyed after the video system, which draws through
        // it.
        ASSERT_TRUE(kRenderer::create(heap()));
        ASSERT_TRUE(kVideoSystem::create("kVideoSystem", heap()));
        ASSERT_TRUE(kVideoSystem::get()->initialise());
    }

    void TearDown() override
    {
        kVideoSystem::destroy();
        // SetUp does not create the error system; this removes one that a test with disc errors
        // may have left.
        kErrorSystem::destroy();
        kRenderer::destroy();
        pl::moviePlayerQuit();
        pl::discRemoveAllFiles();
        pl::discClearFaults();
        pl::discResetDriveStatus();
        pl::viReset();
        pl::viSetTvFormat(pl::VI_TVFORMAT_NTSC);
        pl::setAspectRatioSetting(0);
        kLanguage::overrideLanguage(LANGUAGE_NONE);
    }

    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }
    static kVideoSystem& video() { return *kVideoSystem::get(); }
    static kVideoHardwareManagerWii& wii()
    {
        // The cast is unchecked. The first playback test confirms with dynamic_cast that the
        // manager has this type.
        return *static_cast<kVideoHardwareManagerWii*>(kVideoSystem::getHardwareManager());
    }
    static kNDLRenderer& ndl() { return *static_cast<kNDLRenderer*>(kRenderer::get()); }

    static thp::MovieSpec movie(std::uint32_t frames, float rate = 29.97f, std::uint32_t tracks = 1)
    {
        thp::MovieSpec s;
        s.frames = frames;
        s.frameRate = rate;
        s.tracks = tracks;
        s.samplesPerFrame = 40;
        // Small pictures: these tests are about choosing and pacing.
        s.width = 48;
        s.height = 32;
        return s;
    }

    static void addMovie(const char* discPath, const thp::MovieSpec& spec)
    {
        const std::vector<std::uint8_t> bytes = thp::writeMovie(spec);
        // A failed ASSERT leaves just this helper, so the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(pl::discAddFile(discPath, bytes.data(), bytes.size()));
    }

    // One frame of the movie state: the television shows a field, then the
    // game renders.
    static void frame(std::uint32_t retraces = 1)
    {
        // With 0 retraces this renders again within the same field, which the pacing test uses for
        // its starting point.
        for (std::uint32_t i = 0; i < retraces; ++i)
            pl::viWaitForRetrace();
        video().render();
    }
};
