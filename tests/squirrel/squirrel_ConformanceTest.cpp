// Runs every script of conformance/ and compares what it prints (including
// error reports with their call stacks and compile errors) with the
// expectation next to it (same name, .out), worked out from the language's
// definition. Every script must also leave no memory behind once its machine
// is closed. Also: the debug hook as a host uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "squirrel_Harness.h"
#include "tests/support/kTestSupport_Paths.h"

namespace
{

namespace fs = std::filesystem;

std::vector<std::string> Scripts()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kTestPath("SQ_CONFORMANCE_DIR")))
        if (e.path().extension() == ".nut")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Conformance : public ::testing::TestWithParam<std::string>
{
};

TEST_P(Conformance, OutputMatches)
{
    const std::string base = kTestPath("SQ_CONFORMANCE_DIR") + "/" + GetParam();
    const std::string src = sqtest::ReadFile(base + ".nut");
    ASSERT_FALSE(src.empty()) << base;
    std::string out;
    {
        sqtest::Harness h;
        h.Run(src, GetParam() + ".nut");
        out = h.Output();
        h.Close();
        EXPECT_EQ(h.LiveBytes(), 0u) << "memory left after closing the machine";
    }
    const std::string expected = sqtest::ReadFile(base + ".out");
    EXPECT_EQ(out, expected) << "script " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<std::string>& param)
                         {
                             std::string n = param.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// A host stops a script that runs too long from a native debug hook: the
// error the hook raises ends the script where it is, and the machine stays
// usable afterwards.
SQInteger g_lineEvents = 0;
SQInteger StopAfterLines(HSQUIRRELVM v)
{
    SQInteger event = 0;
    sq_getinteger(v, 2, &event);
    if (event == 'l' && ++g_lineEvents == 1000)
        return sq_throwerror(v, "stopped by host");
    return 0;
}

TEST(DebugHook, NativeHookStopsARunawayScript)
{
    sqtest::Harness h;
    HSQUIRRELVM v = h.vm();
    sq_newclosure(v, StopAfterLines, 0);
    sq_setdebughook(v);
    g_lineEvents = 0;
    EXPECT_FALSE(h.Run("local n = 0;\nwhile (true) {\n  n++;\n}\n", "runaway"));
    EXPECT_EQ(g_lineEvents, 1000);
    EXPECT_NE(h.Output().find("ERROR: stopped by host"), std::string::npos) << h.Output();
    sq_pushnull(v);
    sq_setdebughook(v);
    EXPECT_TRUE(h.Run("print(\"still running\");", "after"));
    EXPECT_NE(h.Output().find("still running"), std::string::npos) << h.Output();
    h.Close();
    EXPECT_EQ(h.LiveBytes(), 0u);
}

} // namespace
