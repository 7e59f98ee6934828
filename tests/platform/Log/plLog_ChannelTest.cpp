/*
 * Checks what a log report prints on standard error and what it keeps in memory. Most tests pass a
 * report to one helper, which empties the kept records, captures the stream and returns both
 * results together. The lowest level written and the kept records belong to the whole process, so
 * the test that changes the level sets it back to Info for those that follow. Which assertion test
 * is built depends on whether QV_ASSERTIONS is defined.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log/plLog_Channel.h"
#include "platform/Log/plLog_Sim.h"

namespace
{

// What one report wrote: the bytes on standard error and the lines kept.
struct LogChannelOutput
{
    std::string printed;
    std::vector<pl::LogRecord> kept;
};

// The records are cleared before the report runs, so only its own lines come back. GoogleTest
// allows one capture of a stream at a time, so a report must not start another on standard error.
template <typename Report> LogChannelOutput logChannelOutputOf(Report report)
{
    pl::clearLogRecords();
    testing::internal::CaptureStderr();
    report();
    LogChannelOutput out;
    out.printed = testing::internal::GetCapturedStderr();
    out.kept = pl::getLogRecords();
    return out;
}

// The text is written as given, one line per line of it, with no level or
// system added: the lines that tests and tools read stay the same words.
TEST(LogChannel, WritesEachLineOfTheTextAsGiven)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* printed;
        std::vector<std::string> lines;
    };
    const std::string longWord(3000, 'x');
    // After a missing final line end is added, each line end makes one kept line: "usage\n\n"
    // keeps two and "\n" keeps one empty line. Empty text gets no line end and keeps nothing. The
    // long case leaves printed null because its expected text is built from longWord, which must
    // outlive this table.
    const Case cases[] = {
        {"a line end is added", "disc error", "disc error\n", {"disc error"}},
        {"a final line end is not doubled", "disc error\n", "disc error\n", {"disc error"}},
        {"every line its own", "first\nsecond\n", "first\nsecond\n", {"first", "second"}},
        {"a blank line is kept", "usage\n\n", "usage\n\n", {"usage", ""}},
        {"an empty line is a line", "\n", "\n", {""}},
        {"an empty text writes nothing", "", "", {}},
        {"longer than the stack's buffer", longWord.c_str(), nullptr, {longWord}},
    };
    for (const Case& c : cases)
    {
        // The text goes in as an argument of "%s", so a percent sign in it would not be read as a
        // format.
        const LogChannelOutput out =
            logChannelOutputOf([&] { pl::logLine(pl::LogLevel::Warning, "FileSystem", "%s", c.text); });
        EXPECT_EQ(out.printed, c.printed ? std::string(c.printed) : longWord + "\n") << c.name;
        ASSERT_EQ(out.kept.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
        {
            EXPECT_EQ(out.kept[i].text, c.lines[i]) << c.name << ", line " << i;
            EXPECT_EQ(out.kept[i].level, pl::LogLevel::Warning) << c.name;
            EXPECT_EQ(out.kept[i].system, "FileSystem") << c.name;
        }
    }
    const LogChannelOutput formatted = logChannelOutputOf(
        [] { pl::logLine(pl::LogLevel::Error, "SoundSystem", "%s: %d of %u at %#x", "bank", -1, 7u, 0x88u); });
    EXPECT_EQ(formatted.printed, "bank: -1 of 7 at 0x88\n");
}

// Lines below the level set are dropped; the level and system go with each
// line written.
TEST(LogChannel, LevelsChooseTheLinesWritten)
{
    using pl::LogLevel;
    struct Case
    {
        LogLevel level;
        const char* name;
    };
    const Case levels[] = {{LogLevel::Debug, "debug"},
                           {LogLevel::Info, "info"},
                           {LogLevel::Warning, "warning"},
                           {LogLevel::Error, "error"},
                           {LogLevel::Fatal, "fatal"}};
    // This holds only while no earlier test has left another level set.
    EXPECT_EQ(pl::getLogLevel(), LogLevel::Info) << "debug lines are dropped at start-up";
    for (const Case& c : levels)
        EXPECT_STREQ(pl::logLevelName(c.level), c.name);
    // A value outside the enumeration must still give a printable name.
    EXPECT_STREQ(pl::logLevelName(static_cast<LogLevel>(99)), "?");

    for (const Case& lowest : levels)
    {
        pl::setLogLevel(lowest.level);
        for (const Case& c : levels)
        {
            const LogChannelOutput out = logChannelOutputOf([&] { pl::logLine(c.level, "GameStates", "%s", c.name); });
            // The comparison needs the enumerators to be numbered in rising severity. With Warning
            // the lowest, debug and info vanish while warning, error and fatal are written.
            const bool written = static_cast<int>(c.level) >= static_cast<int>(lowest.level);
            EXPECT_EQ(out.printed, written ? std::string(c.name) + "\n" : "")
                << c.name << " with " << lowest.name << " the lowest";
            ASSERT_EQ(out.kept.size(), written ? 1u : 0u) << c.name << " with " << lowest.name << " the lowest";
            if (written)
            {
                EXPECT_EQ(out.kept[0].level, c.level);
                EXPECT_EQ(out.kept[0].system, "GameStates");
            }
        }
    }
    pl::setLogLevel(LogLevel::Info);
}

TEST(LogChannel, KeepsOnlyTheLatestLines)
{
    pl::clearLogRecords();
    testing::internal::CaptureStderr();
    // Three lines more than the limit are logged, numbered from 0, so 0, 1 and 2 fall out and "3"
    // becomes the oldest kept.
    for (std::size_t i = 0; i < pl::LOG_RECORDS_KEPT + 3; ++i)
        pl::logLine(pl::LogLevel::Info, "Test", "%zu", i);
    // The text is thrown away; the call is needed to end the capture.
    testing::internal::GetCapturedStderr();
    const std::vector<pl::LogRecord> kept = pl::getLogRecords();
    ASSERT_EQ(kept.size(), pl::LOG_RECORDS_KEPT);
    EXPECT_EQ(kept.front().text, "3");
    EXPECT_EQ(kept.back().text, std::to_string(pl::LOG_RECORDS_KEPT + 2));
    pl::clearLogRecords();
}

// Counts how often the asserted expression is really evaluated, which a build without assertions
// must never do.
int logChannelSideEffects = 0;

bool logChannelCountedFalse()
{
    ++logChannelSideEffects;
    return false;
}

#ifdef QV_ASSERTIONS
TEST(LogChannelDeathTest, AFalseAssertionNamesItsPlaceAndStops)
{
    // In this style the child process runs the test binary anew up to the death statement instead
    // of continuing from a bare fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int held = 2;
    // A true condition has to pass without stopping the process, or the test would end here.
    QV_ASSERT(held == 2);
    EXPECT_DEATH(QV_ASSERT(held < 0), "plLog_ChannelTest\\.cpp:[0-9]+: assertion failed: held < 0");
    EXPECT_DEATH(QV_ASSERT(logChannelCountedFalse()),
                 "plLog_ChannelTest\\.cpp:[0-9]+: assertion failed: logChannelCountedFalse\\(\\)");
}
#else
TEST(LogChannel, AssertionsAreNotEvaluatedInTheOptimisedBuild)
{
    QV_ASSERT(logChannelCountedFalse());
    EXPECT_EQ(logChannelSideEffects, 0);
}
#endif

} // namespace
