/*
 * Serves a DDF system from a text pak that exists only as bytes in memory. The given pairs go
 * through pakBytes, which writes an archive with a scribe, and setFiles hands those bytes to the
 * pak the running system already owns. parse then resolves a name against that system and leaves
 * its outcome in items, meta and error, where item and flags look things up. The two systems are
 * global, made before each test and destroyed after it, so files have to be set anew in every
 * test.
 */
#pragma once
// A DDF system over a text pak built in memory from (path, text) pairs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/DDFSystem/kDDFSystem_Parser.h"
#include "framework/TextPakSystem/kTextPakSystem.h"

namespace ddftest
{
using tFiles = std::vector<std::pair<std::string, std::string>>;

inline kString toString(const std::string& text)
{
    kString s;
    s.set(text.data(), static_cast<std::int32_t>(text.size()));
    return s;
}

// The archive bytes of a pak holding files, in order.
inline std::vector<char> pakBytes(const tFiles& files)
{
    kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("DDF"));
    for (const auto& [path, text] : files)
        EXPECT_TRUE(builder.addFile(kTokenPath(path.c_str()), toString(text)));
    kScribe scribe(kScribe::BINARY_WRITE);
    builder.transcribe(scribe);
    scribe.close();
    EXPECT_FALSE(scribe.failed());
    // The array is reached through the local scribe, so its bytes are copied into a vector that
    // outlives it.
    const ktArray<char>& bytes = scribe.getSavedBytes();
    return std::vector<char>(bytes.begin(), bytes.end());
}

class DDFFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kTextPakSystem::create("kTextPakSystem", heap));
        ASSERT_TRUE(kDDFSystem::create("kDDFSystem", heap));
        system().setPakDirectory("GAMEDATA", "");
    }
    void TearDown() override
    {
        // Torn down in the reverse of the order in SetUp.
        kDDFSystem::destroy();
        kTextPakSystem::destroy();
    }

    kDDFSystem& system() { return *kDDFSystem::get(); }
    // The cast is unchecked: it holds only while the system's pak really is a kTextPak.
    kTextPak& pak() { return *static_cast<kTextPak*>(system().getDDFTextPak()); }

    // Replaces the pak's content; DDF names are the file names.
    void setFiles(const tFiles& files)
    {
        // The old content goes first, so no file of an earlier set can still be found. A failed
        // ASSERT below leaves only this helper; the calling test runs on.
        system().unloadPak();
        const std::vector<char> bytes = pakBytes(files);
        ASSERT_TRUE(pak().loadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    // Files "DDF\<name>.DDF".
    void setDDFs(const tFiles& named)
    {
        tFiles files;
        // A name HERO becomes the path DDF\HERO.DDF.
        for (const auto& [name, text] : named)
            files.emplace_back("DDF\\" + name + ".DDF", text);
        setFiles(files);
    }

    // Parses name straight through the parser (no cache).
    std::int32_t parse(const char* name, bool withMetaData = true)
    {
        // Emptied so that entries of an earlier parse cannot pass for results of this one. Without
        // metadata the parser gets a null table and meta stays empty.
        items.clear();
        meta.clear();
        kDDFParser parser;
        const std::int32_t result = parser.parse(name, items, withMetaData ? &meta : nullptr, system());
        error = parser.getErrorText().c_str();
        return result;
    }

    // Null when the last parse gave no such item. The pointer leads into items, so the next parse
    // ends its life.
    const kDDFVariant* item(const char* name)
    {
        auto it = items.find(kToken(name));
        return it == items.end() ? nullptr : &it->data().value;
    }
    // All bits set stands for a missing item, so that 0 remains a valid answer for an item without
    // flags.
    std::uint32_t flags(const char* name)
    {
        auto it = items.find(kToken(name));
        return it == items.end() ? 0xFFFFFFFFu : it->data().flags;
    }

    kDDFRecord::tItemTable items;
    kDDFRecord::tMetaDataTable meta;
    std::string error;
};
} // namespace ddftest
