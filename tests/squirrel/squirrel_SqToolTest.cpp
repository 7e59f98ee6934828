// The command-line interpreter: output on standard output, error reports on
// standard error with a failing exit status, and the io library confined to
// the script's folder (not the working folder); arguments after the
// script reach it as ARGS.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "squirrel_Harness.h"
#include "tests/support/kTestSupport_Paths.h"

namespace
{

namespace fs = std::filesystem;

// Runs the interpreter binary through a shell and checks its exit status and both output streams.
// Each test gets a fresh temporary tree with a scripts folder, an unrelated elsewhere folder and a
// file above both. Run starts the tool in elsewhere and captures its streams in files under base,
// and RunScript first saves the source as main.nut. SetUp must fill base before either is called,
// and TearDown deletes the whole tree.
class SqTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array, not a
        // pointer to a literal.
        char tmpl[] = "/tmp/sqtool_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        fs::create_directories(base / "scripts");
        fs::create_directories(base / "elsewhere");
        Write(base / "scripts" / "data.txt", "AB");
        Write(base / "scripts" / "lib.nut", "return 40 + 2;");
        // Placed one level above scripts so that "../secret.txt" names a real file; a failed open
        // then can't be put down to absence.
        Write(base / "secret.txt", "secret");
    }
    void TearDown() override { fs::remove_all(base); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool starts.
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    struct Result
    {
        int status;
        std::string out, err;
    };
    // Runs the tool from an unrelated working folder.
    Result Run(const std::string& args)
    {
        // Paths are quoted here, but args is pasted in raw, so callers must quote their own words
        // for the shell.
        std::string cmd = "cd '" + (base / "elsewhere").string() + "' && '" + kTestPath("SQ_TOOL_PATH") +
                          "' " + args + " >'" + (base / "out").string() + "' 2>'" + (base / "err").string() +
                          "'";
        // system returns an encoded wait status, not the exit code, so it is unpacked below; -1
        // marks an abnormal end.
        int raw = std::system(cmd.c_str());
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, sqtest::ReadFile((base / "out").string()),
                 sqtest::ReadFile((base / "err").string())};
        return r;
    }
    Result RunScript(const std::string& src)
    {
        Write(base / "scripts" / "main.nut", src);
        return Run("'" + (base / "scripts" / "main.nut").string() + "'");
    }
    fs::path base;
};

TEST_F(SqTool, PrintsToStandardOutputAndReportsErrorsOnStandardError)
{
    struct Case
    {
        const char* src;
        int status;
        const char* out;
        const char* errContains; // "" : standard error stays empty
    };
    // Text printed before a throw must survive: the second case expects both "before " and status
    // 1.
    const Case cases[] = {
        {"print(\"hello \" + (1 + 2)); print(\"\\n\");", 0, "hello 3\n", ""},
        {"function f() { local n = 5; throw \"bad\"; }\nprint(\"before \");\nf();", 1, "before ",
         "AN ERROR HAS OCCURED [bad]"},
        {"function f() { local n = 5; throw \"bad\"; }\nf();", 1, "", "*FUNCTION [f()]"},
        {"function f() { local n = 5; throw \"bad\"; }\nf();", 1, "", "[n] 5"},
        {"local a = ;", 1, "", "main.nut line = (1) column = ("},
        {"local b = blob(2); b[0] = 65; print(b.len() + \" \" + b[0]);", 0, "2 65", ""},
    };
    for (const Case& c : cases)
    {
        Result r = RunScript(c.src);
        EXPECT_EQ(r.status, c.status) << c.src << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.src;
        // An empty string starts with the terminating zero, which selects the exact check for
        // silence.
        if (*c.errContains)
            EXPECT_NE(r.err.find(c.errContains), std::string::npos) << c.src << "\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << c.src;
    }
}

TEST_F(SqTool, FilesAreOpenedInTheScriptsFolderOnly)
{
    // 'A' reads back as byte 65, lib.nut returns 42, and the refused open is caught, so the script
    // still exits with 0.
    Result r =
        RunScript("local f = file(\"data.txt\", \"rb\"); print(f.readn('b') + \" \" + dofile(\"lib.nut\"));\n"
                  "try { file(\"../secret.txt\", \"r\"); } catch (e) { print(\" \" + e); }\n"
                  "local w = file(\"made.txt\", \"w\"); w.writen('z', 'b'); w.close();\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "65 42 cannot open file");
    EXPECT_TRUE(fs::exists(base / "scripts" / "made.txt"));
    EXPECT_FALSE(fs::exists(base / "elsewhere" / "made.txt"));
}

TEST_F(SqTool, ArgumentsAfterTheScriptAreItsArgsArray)
{
    // tointeger makes 12 and 30 add up to 42; joined as strings they would give 1230.
    Write(base / "scripts" / "args.nut",
          "print(ARGS.len() + \":\"); foreach (a in ARGS) print(\" [\" + a + \"]\");\n"
          "if (ARGS.len() == 2) print(\" sum \" + (ARGS[0].tointeger() + ARGS[1].tointeger()));");
    const std::string script = "'" + (base / "scripts" / "args.nut").string() + "'";
    struct Case
    {
        const char* args;
        const char* out;
    };
    // The leading space separates the arguments from the quoted script path. The empty '' still
    // counts, giving 3.
    const Case cases[] = {
        {"", "0:"},
        {" 12 30", "2: [12] [30] sum 42"},
        {" 'two words' -x ''", "3: [two words] [-x] []"},
    };
    for (const Case& c : cases)
    {
        Result r = Run(script + c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

TEST_F(SqTool, MissingScriptOrArgumentFails)
{
    Result missing = Run("'" + (base / "scripts" / "none.nut").string() + "'");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("none.nut"), std::string::npos) << missing.err;
    Result usage = Run("");
    EXPECT_NE(usage.status, 0);
    EXPECT_NE(usage.err.find("usage"), std::string::npos) << usage.err;
}

} // namespace
