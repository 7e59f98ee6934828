#pragma once
// The fixture of a session test that traces one gallery act's log once for
// all its cases. Session (the test's own fixture, derived from this one)
// names the log (log()), the temporary folder (FOLDER), the pictures' file
// prefix (PREFIX), the frame the act's level starts on (LEVEL_FRAME) and
// its pictures (pictures(), each taken at its offset from that frame; and
// measured(), pictures it measures without a hash, when it has some). Every
// case first checks that the log still reaches the act on that frame: a
// log that comes to it later or earlier would make every frame it checks
// mean something else.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// Every picture of the frames (kept in folder with the prefix) shows the
// hero of body colour (r, g, b) drawn lit, at least `seen` pixels of its hue
// (one drawn before his model or his lights were ready shows none of it, or
// only its darkest shades), and inside the picture, off its top and bottom
// rows.
inline void expectHeroDrawnInPictures(const std::string& folder, const char* prefix,
                                      const std::vector<std::uint64_t>& frames, float r, float g, float b,
                                      std::size_t seen, const char* who)
{
    for (std::uint64_t frame : frames)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(shotPath(folder, prefix, frame), width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << frame;
        const tHueBox hero = boxOfHue(rgb, width, r, g, b);
        EXPECT_GE(hero.count, seen) << who << " not drawn, or drawn dark, in the picture of frame " << frame;
        EXPECT_GT(hero.top, 0) << frame;
        EXPECT_LT(hero.bottom, 479) << frame;
    }
}

template <class Session> class tActSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>(Session::FOLDER);
        std::vector<std::uint64_t> frames;
        for (const auto& p : Session::pictures())
            frames.push_back(static_cast<std::uint64_t>(Session::LEVEL_FRAME + p.offset));
        // Pictures measured, not hashed (offsets from the same frame), when
        // the session names some.
        if constexpr (requires { Session::measured(); })
            for (int offset : Session::measured())
                frames.push_back(static_cast<std::uint64_t>(Session::LEVEL_FRAME + offset));
        s_trace = std::make_unique<Trace>(
            trace(Session::log(), *s_folder, "trace", shotArgs(frames, s_folder->path(), Session::PREFIX)));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ(s_trace->status, 0) << s_trace->errors;
        const std::vector<Event> level = s_trace->all("level");
        // A log may go on to another act after this one (a second level).
        ASSERT_FALSE(level.empty());
        ASSERT_EQ(level[0].frame, Session::LEVEL_FRAME) << "the log reaches the act on another frame";
    }
    // A waiting hero comes in on the second frame after the swap button's
    // press (the input's frame, then the play state's tick).
    static int swapFrame(int offset) { return Session::LEVEL_FRAME + 2 + offset; }

    // Every measured picture at the offsets: see heroDrawnInView.
    static void expectHeroDrawnInView(const std::vector<int>& offsets, float r, float g, float b, std::size_t seen,
                                      const char* who)
    {
        std::vector<std::uint64_t> frames;
        for (int offset : offsets)
            frames.push_back(static_cast<std::uint64_t>(Session::LEVEL_FRAME + offset));
        expectHeroDrawnInPictures(s_folder->path(), Session::PREFIX, frames, r, g, b, seen, who);
    }

    inline static std::unique_ptr<kTestTempFolder> s_folder;
    inline static std::unique_ptr<Trace> s_trace;
};

// The values of a "hero-in" event (a hero coming in): NAME TYPE X Y Z
// HEALTH MAX, then the one he replaced as last seen, OUT OX OY OZ QX QY QZ
// QW ("-" for OUT at the start).
namespace actSession
{
enum eHeroIn
{
    NAME,
    TYPE,
    X,
    Y,
    Z,
    HEALTH,
    MAX,
    OUT,
    OX,
    OY,
    OZ,
    QX,
    QY,
    QZ,
    QW
};
} // namespace actSession
