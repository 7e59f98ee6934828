/*
 * Checks how the host's settings are read from the command line and from environment variables.
 * ScopedVariable arranges the environment, and parse hands a list of arguments to
 * pl::hostParseOptions, which fills the options, the arguments left for the game and an error.
 * Parsing refuses a malformed value by name, while the console getters and hostRasterThreads read
 * the environment themselves and fall back to a default. The tests change the environment and the
 * CPU affinity, which outlive a single call, so they must not run at the same time in threads of
 * one process.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/Host/plHost_Options.h"

namespace
{

// Sets a variable for the life of the object and puts the old value back.
class ScopedVariable
{
public:
    // Null removes the variable instead of setting it, which is how a test asks for the unset
    // case. The name is kept as a pointer, so it must outlive the object; the string literals and
    // case tables used here do.
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied before setenv runs, because a later change of the environment
        // may overwrite or invalidate what getenv returned.
        if (const char* old = std::getenv(name))
        {
            m_had = true;
            m_old = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // m_had tells a variable that was empty from one that was not there, so an empty value comes
    // back as empty. Objects for the same name may nest, since they are destroyed in reverse order
    // and each restores what it found.
    ~ScopedVariable() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

// The vector is taken by value so that a brace list can be passed directly. It has no closing null
// pointer, so the count is the only end of the arguments.
bool parse(std::vector<const char*> argv, pl::HostOptions& options, std::vector<std::string>& rest,
           std::string& error)
{
    return pl::hostParseOptions(static_cast<int>(argv.size()), argv.data(), options, rest, error);
}

TEST(HostOptions, CommandLineWinsOverTheEnvironmentAndLeavesTheGamesArguments)
{
    ScopedVariable data("QUORVEL_DATA", "/env/disc");
    ScopedVariable frames("QUORVEL_FRAMES", "50");
    ScopedVariable headless("QUORVEL_HEADLESS", nullptr);
    ScopedVariable noShot("QUORVEL_SCREENSHOT", nullptr);
    pl::HostOptions o;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(parse({"quorvel"}, o, rest, error)) << error;
    EXPECT_EQ(o.dataFolder, "/env/disc");
    EXPECT_EQ(o.frameLimit, 50u);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.help);

    EXPECT_EQ(o.screenshot, "");

    // --frames 120 and --data /cli must win over variables that are still set to 50 and /env/disc.
    ASSERT_TRUE(parse({"quorvel", "-level", "--frames", "120", "--headless", "--data", "/cli", "--screenshot",
                       "shot.png", "x"},
                      o, rest, error));
    EXPECT_EQ(o.dataFolder, "/cli");
    EXPECT_EQ(o.frameLimit, 120u);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenshot, "shot.png");
    // rest already held the program's name from the first call, so this exact match also shows
    // that parsing starts the list over. What is left for the game keeps its order, with a dash or
    // without.
    EXPECT_EQ(rest, (std::vector<std::string>{"quorvel", "-level", "x"}));
    {
        ScopedVariable shot("QUORVEL_SCREENSHOT", "/env/shot.png");
        // The options still hold shot.png, from an option that is no longer given, so it must give
        // way to the variable.
        ASSERT_TRUE(parse({"quorvel"}, o, rest, error));
        EXPECT_EQ(o.screenshot, "/env/shot.png");
    }

    ASSERT_TRUE(parse({"quorvel", "--help"}, o, rest, error));
    EXPECT_TRUE(o.help);
}

TEST(HostOptions, ReplayOptionsAndWhichRunsRepeatExactly)
{
    ScopedVariable headless("QUORVEL_HEADLESS", nullptr);
    pl::HostOptions o;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(parse({"quorvel", "--replay-input", "in.qvil", "--screenshot-at", "600:a.png", "--state-hash",
                       "--screenshot-at", "1:dir:with:colons.png", "--first-frame", "first.txt"},
                      o, rest, error))
        << error;
    EXPECT_EQ(o.replayInput, "in.qvil");
    EXPECT_EQ(o.recordInput, "");
    EXPECT_TRUE(o.stateHash);
    EXPECT_EQ(o.firstFrame, "first.txt");
    // The shots keep the order of the command line, 600 before 1. Only the first colon parts frame
    // from file, so 1:dir:with:colons.png gives frame 1 and the name dir:with:colons.png.
    ASSERT_EQ(o.screenshotsAt.size(), 2u);
    EXPECT_EQ(o.screenshotsAt[0].frame, 600u);
    EXPECT_EQ(o.screenshotsAt[0].file, "a.png");
    EXPECT_EQ(o.screenshotsAt[1].frame, 1u);
    EXPECT_EQ(o.screenshotsAt[1].file, "dir:with:colons.png");
    EXPECT_EQ(rest, (std::vector<std::string>{"quorvel"}));

    // Headless, recording and replaying each fix the step on their own; a state hash or a
    // screenshot does not. The rows share the options, so the last one is false only if parsing
    // has cleared the settings left by the rows before it.
    const struct
    {
        std::vector<const char*> argv;
        bool fixed;
    } runs[] = {{{"quorvel"}, false},
                {{"quorvel", "--headless"}, true},
                {{"quorvel", "--record-input", "out.qvil"}, true},
                {{"quorvel", "--replay-input", "in.qvil"}, true},
                {{"quorvel", "--state-hash", "--screenshot-at", "5:x.png"}, false}};
    for (const auto& r : runs)
    {
        ASSERT_TRUE(parse(r.argv, o, rest, error)) << error;
        EXPECT_EQ(o.fixedStep(), r.fixed) << r.argv.back();
    }
}

// "1" is on, "0" or nothing off; any other value is refused (below), not
// taken as off.
TEST(HostOptions, HeadlessFromTheEnvironmentOnlyForOne)
{
    // An empty value counts as off here, unlike QUORVEL_DATA, where an empty value is refused.
    const struct
    {
        const char* value;
        bool headless;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
    {
        ScopedVariable headless("QUORVEL_HEADLESS", c.value);
        pl::HostOptions o;
        std::vector<std::string> rest;
        std::string error;
        ASSERT_TRUE(parse({"quorvel"}, o, rest, error)) << error;
        EXPECT_EQ(o.headless, c.headless) << (c.value ? c.value : "(unset)");
    }
}

TEST(HostOptions, MalformedValuesAreRefusedWithTheirName)
{
    // Removed so that a bad value in the caller's environment cannot be what gets refused in place
    // of the option under test.
    ScopedVariable frames("QUORVEL_FRAMES", nullptr);
    // In each row argv[1] is the option the error must name. Screenshot frames count from 1, so
    // 0:a.png is refused, as is a value lacking either side of the colon. In the last row both
    // options are well formed, but replaying and recording exclude each other.
    const std::vector<std::vector<const char*>> bad = {{"quorvel", "--frames"},
                                                       {"quorvel", "--frames", "-3"},
                                                       {"quorvel", "--frames", "12x"},
                                                       {"quorvel", "--data"},
                                                       {"quorvel", "--data", ""},
                                                       {"quorvel", "--frames", ""},
                                                       {"quorvel", "--screenshot"},
                                                       {"quorvel", "--screenshot", ""},
                                                       {"quorvel", "--record-input"},
                                                       {"quorvel", "--replay-input", ""},
                                                       {"quorvel", "--first-frame"},
                                                       {"quorvel", "--screenshot-at", "12"},
                                                       {"quorvel", "--screenshot-at", "12:"},
                                                       {"quorvel", "--screenshot-at", ":a.png"},
                                                       {"quorvel", "--screenshot-at", "x:a.png"},
                                                       {"quorvel", "--screenshot-at", "0:a.png"},
                                                       {"quorvel", "--screenshot-at", "-1:a.png"},
                                                       {"quorvel", "--replay-input", "a", "--record-input", "b"}};
    for (const auto& argv : bad)
    {
        pl::HostOptions o;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_FALSE(parse(argv, o, rest, error)) << argv[1];
        EXPECT_NE(error.find(argv[1]), std::string::npos) << error;
    }
    // An empty folder named by the variable is refused as the option's is;
    // the option given beside it is the folder.
    {
        ScopedVariable emptyData("QUORVEL_DATA", "");
        pl::HostOptions o;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_FALSE(parse({"quorvel"}, o, rest, error));
        EXPECT_EQ(error, "QUORVEL_DATA needs a value");
        ASSERT_TRUE(parse({"quorvel", "--data", "/cli"}, o, rest, error)) << error;
        EXPECT_EQ(o.dataFolder, "/cli");
        // Stacked on emptyData: this object goes first and puts the empty value back, then
        // emptyData restores what the test began with.
        ScopedVariable data("QUORVEL_DATA", "/env");
        ASSERT_TRUE(parse({"quorvel"}, o, rest, error)) << error;
        EXPECT_EQ(o.dataFolder, "/env");
    }
    ScopedVariable badFrames("QUORVEL_FRAMES", "many");
    pl::HostOptions o;
    std::vector<std::string> rest;
    std::string error;
    EXPECT_FALSE(parse({"quorvel"}, o, rest, error));
    EXPECT_NE(error.find("QUORVEL_FRAMES"), std::string::npos) << error;
}

TEST(HostOptions, ConsoleSettingsOutsideTheirValuesAreRefusedWithTheirName)
{
    ScopedVariable frames("QUORVEL_FRAMES", nullptr);
    // The rows probe the limits: 1 and 64 threads pass where 0 and 100 fail, and languages 0 and 9
    // pass where -1 and 10 fail. The whole value must be a number, so 8MB is refused, and so is a
    // 1 followed by a space.
    const struct
    {
        const char* name;
        const char* value;
        bool accepted;
    } cases[] = {
        {"QUORVEL_RASTER_THREADS", "0", false},
        {"QUORVEL_RASTER_THREADS", "100", false},
        {"QUORVEL_RASTER_THREADS", "abc", false},
        {"QUORVEL_RASTER_THREADS", "64", true},
        {"QUORVEL_RASTER_THREADS", "1", true},
        {"QUORVEL_MEM2_MB", "abc", false},
        {"QUORVEL_MEM2_MB", "0", false},
        {"QUORVEL_MEM2_MB", "128", true},
        {"QUORVEL_MEM1_MB", "8MB", false},
        {"QUORVEL_MEM1_MB", "5000", false},
        {"QUORVEL_CONSOLE_LANGUAGE", "xyz", false},
        {"QUORVEL_CONSOLE_LANGUAGE", "-1", false},
        {"QUORVEL_CONSOLE_LANGUAGE", "10", false},
        {"QUORVEL_CONSOLE_LANGUAGE", "9", true},
        {"QUORVEL_CONSOLE_LANGUAGE", "0", true},
        {"QUORVEL_WIDESCREEN", "2", false},
        {"QUORVEL_WIDESCREEN", "yes", false},
        {"QUORVEL_WIDESCREEN", "1 ", false},
        {"QUORVEL_WIDESCREEN", "0", true},
        {"QUORVEL_WIDESCREEN", "1", true},
        {"QUORVEL_HEADLESS", "yes", false},
        {"QUORVEL_HEADLESS", "true", false},
        {"QUORVEL_HEADLESS", "2", false},
        {"QUORVEL_HEADLESS", "0", true},
        {"QUORVEL_HEADLESS", "1", true},
    };
    for (const auto& c : cases)
    {
        ScopedVariable setting(c.name, c.value);
        pl::HostOptions o;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_EQ(parse({"quorvel"}, o, rest, error), c.accepted) << c.name << "=" << c.value;
        if (!c.accepted)
        {
            EXPECT_NE(error.find(c.name), std::string::npos) << error;
            // The value is looked for together with its quotes, which make a trailing space
            // visible in the message.
            EXPECT_NE(error.find(std::string("\"") + c.value + "\""), std::string::npos) << error;
        }
    }
}

TEST(HostOptions, TheTableNamesEverySetting)
{
    std::size_t count = 0;
    const pl::HostOptionInfo* table = pl::hostOptionTable(count);
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
    {
        // An entry may lack an option or a variable, but not both. The one it lacks is an empty
        // string and not null, since both pointers are read through here.
        EXPECT_TRUE(*table[i].option || *table[i].variable) << i;
        EXPECT_NE(*table[i].meaning, '\0') << i;
        std::string variable = table[i].variable;
        // A variable may be listed with its values after an equals sign; only the part before it
        // is the name. Without the sign, find gives npos and substr keeps the whole string.
        // Options are kept whole, so the names below include their placeholders, as in --frames
        // <n>.
        names.insert(variable.substr(0, variable.find('=')));
        names.insert(table[i].option);
    }
    for (const char* name : {"QUORVEL_DATA", "QUORVEL_FRAMES", "QUORVEL_HEADLESS", "QUORVEL_SAVE_DIR",
                             "QUORVEL_CONSOLE_LANGUAGE", "QUORVEL_WIDESCREEN", "QUORVEL_MEM1_MB",
                             "QUORVEL_MEM2_MB", "QUORVEL_SCREENSHOT", "--data <folder>", "--frames <n>",
                             "--headless", "--screenshot <file>", "--record-input <file>",
                             "--replay-input <file>", "--screenshot-at <n>:<file>", "--state-hash",
                             "--first-frame <file>", "--help"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(HostOptions, ConsoleSettingsFallBackToTheirDefaults)
{
    // No parsing comes before these getters, and a bad value gives the default instead of an
    // error: language 1 and aspect 0. The 7 passed to hostArenaSize is the default it must return;
    // no whole number of megabytes makes 7 bytes, so it cannot be mistaken for a setting. A value
    // of 32 gives 32 x 1048576 = 33554432 bytes.
    const struct
    {
        const char* language;
        int code;
        const char* widescreen;
        int aspect;
        const char* mem1;
        std::size_t mem1Bytes;
    } cases[] = {
        {nullptr, 1, nullptr, 0, nullptr, 7},
        {"3", 3, "1", 1, "32", 32u << 20},
        {"x", 1, "2", 0, "0", 7},
        {"-1", 1, "", 0, "5000", 7},
        {"9", 9, "1 ", 0, "8MB", 7},
    };
    for (const auto& c : cases)
    {
        ScopedVariable language("QUORVEL_CONSOLE_LANGUAGE", c.language);
        ScopedVariable widescreen("QUORVEL_WIDESCREEN", c.widescreen);
        ScopedVariable mem1("QUORVEL_MEM1_MB", c.mem1);
        EXPECT_EQ(pl::hostConsoleLanguage(), c.code) << (c.language ? c.language : "(unset)");
        EXPECT_EQ(pl::hostAspectRatio(), c.aspect) << (c.widescreen ? c.widescreen : "(unset)");
        EXPECT_EQ(pl::hostArenaSize(0, 7), c.mem1Bytes) << (c.mem1 ? c.mem1 : "(unset)");
    }
}

TEST(HostOptions, RasterThreadsFollowTheSettingElseTheAffinity)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
    const int allowed = CPU_COUNT(&all);
    // Without a valid setting the count is the CPUs allowed, at most 8: 4 allowed give 4, 12 give
    // 8. A valid setting is not held to that limit, so 64 gives 64 threads on a small machine too.
    const std::uint32_t fromAffinity = static_cast<std::uint32_t>(allowed > 8 ? 8 : allowed);
    const struct
    {
        const char* value;
        std::uint32_t threads; // 0: what the affinity gives
    } cases[] = {
        {nullptr, 0}, {"3", 3}, {"1", 1}, {"64", 64}, {"0", 0}, {"65", 0}, {"x", 0}, {"2 ", 0}, {"-2", 0},
    };
    for (const auto& c : cases)
    {
        ScopedVariable threads("QUORVEL_RASTER_THREADS", c.value);
        EXPECT_EQ(pl::hostRasterThreads(), c.threads ? c.threads : fromAffinity) << (c.value ? c.value : "(unset)");
    }

    // Pinned to one core, the process gets one thread, whatever the machine has.
    int first = 0;
    // A thread's mask holds at least one CPU, so the search ends. The core is taken from the
    // allowed set because CPU 0 need not be in it.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    // The count is only stored here; the full mask is put back before the check, so that later
    // tests in this process do not stay on one core.
    const std::uint32_t pinned = pl::hostRasterThreads();
    ASSERT_EQ(::sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(pinned, 1u);
}

TEST(HostOptions, HelpListsTheTable)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    pl::hostPrintOptions(out);
    // text and size can be relied on only once the stream is flushed or closed, so the close must
    // come before the copy. The buffer then belongs to the caller, who releases it with free.
    std::fclose(out);
    const std::string printed(text, size);
    std::free(text);
    std::size_t count = 0;
    const pl::HostOptionInfo* table = pl::hostOptionTable(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // The search walks the table itself, so an entry added there is checked here without a
        // change to this test.
        EXPECT_NE(printed.find(table[i].meaning), std::string::npos) << table[i].meaning;
        if (*table[i].variable)
        {
            EXPECT_NE(printed.find(table[i].variable), std::string::npos) << table[i].variable;
        }
    }
    // Under the table, the one count that every frame number uses.
    for (const char* said : {"Frames are the television's retraces, counted from 1",
                             "--frames, --screenshot-at and --first-frame count them",
                             "an input log's entry n\nin frame n", "demoplan's trace numbers an event by the frame"})
        EXPECT_NE(printed.find(said), std::string::npos) << said;
}

} // namespace
