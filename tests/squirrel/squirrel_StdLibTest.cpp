// The standard libraries the engine registers: error handlers printing the
// call stack, blobs, and files confined to the data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "squirrel_Harness.h"
#include "squirrel/include/sqstdaux.h"
#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"

namespace
{

using sqtest::Harness;
namespace fs = std::filesystem;

// Every test gets its own VM with the blob and io libraries in the root table. Teardown doubles as
// a leak check: after the VM is closed the harness must count zero live bytes, so anything a test
// leaves behind has to be released by that close.
class StdLib : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HSQUIRRELVM v = h.vm();
        // Both register calls add to the table on top of the stack, so the root table is pushed
        // for them and popped again, leaving the stack empty for the test.
        sq_pushroottable(v);
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_bloblib(v)));
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_iolib(v)));
        sq_pop(v, 1);
    }
    void TearDown() override
    {
        // The data folder is set without a VM argument and so would outlast this harness; clearing
        // it keeps one test's folder from applying to the next.
        sqstd_setdatafolder(nullptr);
        h.Close();
        EXPECT_EQ(h.LiveBytes(), 0u);
    }
    Harness h;
};

TEST_F(StdLib, ErrorHandlersPrintTheMessageCallStackAndLocals)
{
    // The handlers write to the same output as the script's print, so one string holds the
    // message, the stack and the locals.
    sqstd_seterrorhandlers(h.vm());
    EXPECT_FALSE(h.Run("function inner(x) {\n  local y = \"why\";\n  throw \"boom\";\n}\n"
                       "function outer() { inner(5); }\nouter();\n",
                       "err.nut"));
    const std::string& out = h.Output();
    EXPECT_NE(out.find("AN ERROR HAS OCCURED [boom]"), std::string::npos) << out;
    size_t inner = out.find("*FUNCTION [inner()] err.nut line [3]");
    size_t outer = out.find("*FUNCTION [outer()] err.nut line [5]");
    ASSERT_NE(inner, std::string::npos) << out;
    ASSERT_NE(outer, std::string::npos) << out;
    EXPECT_LT(inner, outer); // innermost first
    EXPECT_NE(out.find("[x] 5"), std::string::npos) << out;
    EXPECT_NE(out.find("[y] \"why\""), std::string::npos) << out;

    // A compile error goes through its own handler, which reports file, line and column instead of
    // a call stack.
    EXPECT_FALSE(h.Run("local a = ;", "bad.nut"));
    EXPECT_NE(h.Output().find("bad.nut line = (1) column = ("), std::string::npos) << h.Output();
}

TEST_F(StdLib, BlobsReadAndWriteNumbersBigEndian)
{
    // The sizes add up as 4 + 2 + 2 + 1 + 1 + 4 + 8 + 8 = 30 bytes. Byte 0 is 1 and byte 3 is 4,
    // so the high byte comes first, and -2 as a 16-bit value is 0xFFFE, giving 255 then 254.
    // Reading back in the order of writing must end exactly at the end of the stream, where one
    // more read is an io error.
    ASSERT_TRUE(h.Run("local b = blob();\n"
                      "b.writen(0x01020304, 'i'); b.writen(-2, 's'); b.writen(65535, 'w');\n"
                      "b.writen(-1, 'c'); b.writen(200, 'b'); b.writen(1.5, 'f'); b.writen(0.25, 'd');\n"
                      "b.writen(-7, 'l');\n"
                      "print(b.len() + \":\" + b[0] + \",\" + b[3] + \",\" + b[4] + \",\" + b[5] + \";\");\n"
                      "b.seek(0);\n"
                      "foreach (t in ['i', 's', 'w', 'c', 'b', 'f', 'd', 'l']) print(b.readn(t) + \" \");\n"
                      "print(b.eos());\n"
                      "try { b.readn('i'); } catch (e) { print(\" \" + e); }\n"
                      "try { b.writen(1, 'q'); } catch (e) { print(\" \" + e); }\n"
                      "try { b[b.len()] = 1; } catch (e) { print(\" \" + e); }\n"
                      "try { b.seek(0, 'z'); } catch (e) { print(\" \" + e); }\n"));
    EXPECT_EQ(h.Output(), "30:1,4,255,254;16909060 -2 65535 -1 200 1.5 0.25 -7 1 io error invalid format"
                          " index out of range invalid origin");
}

TEST_F(StdLib, BlobsResizeCloneIterateAndCrossToTheHost)
{
    // The clone has its own bytes, so c[0] = 1 leaves a[0] at 7, and the two print side by side as
    // 17. Bytes that were not written, and those added by resize, read as 0. From position 1 of 5
    // only 4 bytes remain, so readblob(10) returns 4, and part[1] is the old a[2], 9. swap2 turns
    // 0x0102 into 0x0201, which is 513, and castf2i gives the bit pattern of 1.0f, 0x3F800000.
    ASSERT_TRUE(
        h.Run("local a = blob(3); a[0] = 7; a[2] = 9;\n"
              "local c = clone a; c[0] = 1;\n"
              "local s = \"\"; foreach (i, x in a) s += i + \"=\" + x + \" \";\n"
              "a.resize(5); print(s + typeof a + \" \" + a.len() + \" \" + a[4] + \" \" + c[0] + a[0]);\n"
              "a.seek(1); local part = a.readblob(10); print(\" \" + part.len() + \" \" + part[1]);\n"
              "print(\" \" + swap2(0x0102) + \" \" + swap4(0x01020304) + \" \" + castf2i(1.0));\n"
              "host <- blob(4); host[1] = 42;\n"
              "try { blob(-1); } catch (e) { print(\" \" + e); }\n"));
    EXPECT_EQ(h.Output(), "0=7 1=0 2=9 blob 5 0 17 4 9 513 67305985 1065353216 "
                          "cannot create blob with negative size");
    HSQUIRRELVM v = h.vm();
    sq_pushroottable(v);
    sq_pushstring(v, "host", -1);
    // sq_get replaces the key with the value, so the blob ends up at -1 with the root table still
    // below it.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    SQUserPointer data = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getblob(v, -1, &data)));
    EXPECT_EQ(sqstd_getblobsize(v, -1), 4);
    EXPECT_EQ(static_cast<unsigned char*>(data)[1], 42);
    sq_pop(v, 1);
    // a blob made by the host, handed to a script
    sq_pushstring(v, "fromhost", -1);
    // sqstd_createblob leaves the new blob on the stack above the key and returns its bytes;
    // sq_newslot then takes both into the root table at -3. The bytes are filled through the
    // pointer while the blob is still on the stack.
    auto* p = static_cast<unsigned char*>(sqstd_createblob(v, 2));
    ASSERT_NE(p, nullptr);
    p[0] = 3;
    p[1] = 4;
    sq_newslot(v, -3, SQFalse);
    // something that is not a blob
    sq_pushinteger(v, 1);
    // A value of another type makes the pointer call fail and the size call return -1, so a host
    // can tell it from an empty blob.
    EXPECT_TRUE(SQ_FAILED(sqstd_getblob(v, -1, &data)));
    EXPECT_EQ(sqstd_getblobsize(v, -1), -1);
    sq_pop(v, 2);
    ASSERT_TRUE(h.Run("print(\" \" + (fromhost[0] + fromhost[1]));"));
    // The output accumulates over runs, but no earlier part of it holds a space followed by 7, so
    // a match can only come from 3 + 4.
    EXPECT_NE(h.Output().find(" 7"), std::string::npos);
}

// Adds a temporary tree with a data folder and, beside it, files that scripts must not reach. The
// links cover each case: a folder link and a file link that lead out, and a file link that stays
// inside. The data folder is not set here; each test that needs it does so itself.
class StdIo : public StdLib
{
protected:
    void SetUp() override
    {
        StdLib::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/sqio_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        data = base / "data";
        fs::create_directories(data / "sub");
        fs::create_directories(base / "outside");
        Write(data / "a.nut", "return 40 + 2;");
        Write(data / "sub" / "b.txt", "hello");
        Write(base / "secret.txt", "secret");
        Write(base / "outside" / "x.nut", "return 1;");
        // The first argument is the target and the second the link that is created.
        fs::create_directory_symlink(base / "outside", data / "linkdir");
        fs::create_symlink(base / "secret.txt", data / "linkfile");
        fs::create_symlink(data / "sub" / "b.txt", data / "inlink");
    }
    void TearDown() override
    {
        // The VM is closed first, so files still held by scripts are closed before the tree is
        // deleted.
        StdLib::TearDown();
        fs::remove_all(base);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the test reads it.
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    fs::path base, data;
};

// A stream's constructor run again on an instance that already holds its
// stream (called as a function, on its own instance or on another stream
// class's) is refused: the instance keeps its bytes, and no stream is left
// without an owner.
TEST_F(StdIo, AConstructorDoesNotReplaceAnInstancesStream)
{
    sqstd_setdatafolder(data.c_str());
    // The blob keeps its length 2 and its 5 although the second call asked for 8 bytes, and the
    // file still reports its length after both a blob constructor and its own have been run on it.
    ASSERT_TRUE(h.Run("local b = blob(2); b[1] = 5;\n"
                      "try { b.constructor(8); } catch (e) { print(e); }\n"
                      "print(\" \" + b.len() + \" \" + b[1]);\n"
                      "local f = file(\"a.nut\", \"r\");\n"
                      "try { blob.constructor.call(f, 4); } catch (e) { print(\" \" + e); }\n"
                      "try { f.constructor(\"a.nut\", \"r\"); } catch (e) { print(\" \" + e); }\n"
                      "print(\" \" + f.len()); f.close();\n"));
    const std::string refused = "the instance already holds its stream";
    EXPECT_EQ(h.Output(), refused + " 2 5 " + refused + " " + refused + " 14") << "a.nut keeps its 14 bytes";
}

TEST_F(StdIo, ScriptsOpenFilesOnlyInsideTheDataFolder)
{
    // no folder set: nothing can be opened
    ASSERT_TRUE(h.Run("try { file(\"a.nut\", \"r\"); } catch (e) { print(e); }"));
    EXPECT_EQ(h.Output(), "cannot open file");
    sqstd_setdatafolder(data.c_str());
    struct Case
    {
        std::string path;
        bool opens;
    };
    // A link is judged by where it leads: inlink opens, linkfile and linkdir do not. A path with
    // ".." is refused even when it would land back inside, as sub/../a.nut does, and so are
    // absolute paths, the empty path and folders.
    const Case cases[] = {
        {"a.nut", true},
        {"sub/b.txt", true},
        {"./sub/b.txt", true},
        {"inlink", true},
        {"../secret.txt", false},
        {"sub/../a.nut", false},
        {(base / "secret.txt").string(), false},
        {"linkfile", false},
        {"linkdir/x.nut", false},
        {"missing.txt", false},
        {"", false},
        {"sub", false},
        {"sub/.", false},
    };
    for (const Case& c : cases)
    {
        // The script catches the error itself, so the run succeeds for refused paths too and the
        // printed text tells the outcome.
        std::string src = "try { local f = file(\"" + c.path +
                          "\", \"r\"); print(\"open \" + f.len()); f.close(); } catch (e) { print(e); }";
        size_t before = h.Output().size();
        ASSERT_TRUE(h.Run(src)) << c.path;
        std::string got = h.Output().substr(before);
        // The text must start with "open"; a plain search would also match the refusal "cannot
        // open file".
        EXPECT_EQ(got.rfind("open", 0) == 0, c.opens) << c.path << ": " << got;
    }
}

TEST_F(StdIo, ScriptsWriteReadAndRunFilesInTheFolder)
{
    sqstd_setdatafolder(data.c_str());
    // The first byte of 0x11223344 is 0x11, which prints as 17. The three refused writes go
    // through an outward link, through "..", and below a.nut, which is a file and not a folder.
    ASSERT_TRUE(
        h.Run("local f = file(\"sub/new.bin\", \"wb\"); f.writen(0x11223344, 'i'); f.close();\n"
              "local g = file(\"sub/new.bin\", \"rb\"); print(g.len() + \" \" + g.readn('b') + \" \");\n"
              "g.close();\n"
              "print(dofile(\"a.nut\") + \" \" + loadfile(\"a.nut\")() + \" \");\n"
              "foreach (p in [\"linkdir/new.txt\", \"../new.txt\", \"a.nut/x\"])\n"
              "  try { file(p, \"w\"); print(\"wrote \" + p); } catch (e) { print(e + \";\"); }\n"
              "try { dofile(\"linkdir/x.nut\"); } catch (e) { print(e); }\n"
              "try { file(\"a.nut\", \"rw\"); } catch (e) { print(\" \" + e); }\n"));
    EXPECT_EQ(h.Output(), "4 17 42 42 cannot open file;cannot open file;cannot open file;cannot open the file"
                          " invalid mode");
    // A refusal must also leave nothing on disk, since opening for writing would create the file.
    EXPECT_FALSE(fs::exists(base / "outside" / "new.txt"));
    EXPECT_FALSE(fs::exists(base / "new.txt"));
}

// A link already in the folder decides where a new file would go: one that
// points outside, even at nothing yet, is not written through.
TEST_F(StdIo, NewFilesAreNotCreatedThroughLinks)
{
    // The target does not exist yet, so a check that only looks at existing files would miss it,
    // and opening for writing would create it outside.
    fs::create_symlink(base / "outside" / "ghost.txt", data / "dangling");
    sqstd_setdatafolder(data.c_str());
    ASSERT_TRUE(h.Run("foreach (m in [\"w\", \"a+\", \"wb\"])\n"
                      "  try { file(\"dangling\", m); print(\"wrote \"); } catch (e) { print(e + \";\"); }\n"
                      "local f = file(\"fresh.txt\", \"w\"); f.writen('k', 'b'); f.close();\n"
                      "print(file(\"fresh.txt\").readn('b'));\n"));
    EXPECT_EQ(h.Output(), "cannot open file;cannot open file;cannot open file;107");
    EXPECT_FALSE(fs::exists(base / "outside" / "ghost.txt"));
}

TEST_F(StdIo, HostLoadsAndRunsFilesAndWrapsHandles)
{
    HSQUIRRELVM v = h.vm();
    std::string a = (data / "a.nut").string();
    sq_pushroottable(v);
    // The host's own calls take full paths and work here with no data folder set; the confinement
    // applies to scripts. The root table on the stack serves as the script's "this", and the
    // result is pushed above it, hence the pop of two.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v, a.c_str(), SQTrue, SQTrue)));
    SQInteger r = 0;
    sq_getinteger(v, -1, &r);
    EXPECT_EQ(r, 42);
    sq_pop(v, 2);
    EXPECT_TRUE(SQ_FAILED(sqstd_loadfile(v, (data / "none.nut").c_str(), SQFalse)));
    EXPECT_EQ(sq_gettop(v), 0);

    SQFILE f = sqstd_fopen((data / "sub" / "b.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // SQTrue hands the handle over to the file object, which closes it when released, so the test
    // must not close f itself.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_createfile(v, f, SQTrue)));
    SQFILE back = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getfile(v, -1, &back)));
    EXPECT_EQ(back, f);
    sq_pushroottable(v);
    sq_pushstring(v, "hf", -1);
    // With the root table and the key pushed, the file object is at -3; a copy goes into the slot
    // and the original is popped with the table. The script's slot is then what keeps the file
    // open until it is set to null.
    sq_push(v, -3);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 2);
    ASSERT_TRUE(h.Run("print(hf.len() + \" \" + hf.readblob(5)[0]); hf = null;"));
    EXPECT_EQ(h.Output(), "5 104");
}

} // namespace
