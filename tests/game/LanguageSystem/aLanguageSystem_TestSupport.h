#pragma once
// The language system over an in-memory disc: a fixture that mounts a
// language file and collections, makes the system on a console set to
// English and reads the file; the system goes with the test.
#include <vector>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "game/LanguageSystem/aLanguageSystem.h"

namespace languagetest
{
struct LanguageFixture : assettest::AssetFixture
{
    // Mounts the files with the language file (as "LANG.XML") and makes the
    // language system from it.
    void startLanguages(const char* languages, std::vector<pakformat::File> files)
    {
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
        files.push_back(disctest::file("LANG.XML", assettest::text(languages)));
        start(files);
        ASSERT_TRUE(aLanguageSystem::create("aLanguageSystem", *kMemorySystem::get().getDefaultHeap()));
        aLanguageSystem::get()->initialise("LANG.XML");
    }
    void TearDown() override
    {
        aLanguageSystem::destroy();
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        AssetFixture::TearDown();
    }
};
} // namespace languagetest
