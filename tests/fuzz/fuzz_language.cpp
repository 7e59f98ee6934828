// Fuzz target: the language file and its text collections, read from the
// disc as the game reads them. The input holds up to two files separated by
// 0xFF bytes: the language file "LANG.XML" and the collection "MENU.XML"
// (found under a language's "COLLECTION_PATH", "TEXT/" in the seeds). Every
// language the file lists loads the collection, twice (a second user), reads
// every text and unloads it; a language listed twice or without a name, a
// collection that cannot be read and texts of any ID must all be taken.
// The same collection is also each language's "MENU_TEXTS.XML", the pairs
// the menus' presentations are drawn through: every text of it, and each
// with a number after it, is put through them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/FileSystem/kFileSystem.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "game/LanguageSystem/aLanguageSystem_PresentationTexts.h"
#include "platform/Disc/plDisc_Sim.h"
#include "tests/fuzz/fuzz_SplitFiles.h"

namespace
{
volatile std::uint32_t g_sink;

bool setUp()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    return kFileSystem::create(kString("kFileSystem"), heap) &&
           kAssetSystem::create(kString("kAssetSystem"), heap);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        std::abort();
    if (size > (1u << 16))
        return 0;
    pl::discRemoveAllFiles();
    kString languageFile;
    fuzzSplitFiles(data, size, 2,
                   [&](std::size_t i, const kString& file)
                   {
                       if (i == 0)
                           languageFile = file;
                       pl::discAddFile(i == 0 ? "LANG.XML" : "TEXT/MENU.XML", file.c_str(),
                                       static_cast<std::uint32_t>(file.length()));
                       if (i == 1)
                           pl::discAddFile("TEXT/MENU_TEXTS.XML", file.c_str(),
                                           static_cast<std::uint32_t>(file.length()));
                   });
    if (!aLanguageSystem::create("aLanguageSystem", *kMemorySystem::get().getDefaultHeap()))
        std::abort();
    aLanguageSystem& languages = *aLanguageSystem::get();
    languages.initialise(kString("LANG.XML"));
    languages.setCurrentLanguageFromNativeLanguage();
    // The names the file lists, read here as the system reads them.
    kXmlDocument document;
    if (document.LoadMemory(static_cast<unsigned long>(languageFile.length()), languageFile.c_str()) &&
        !document.Error())
        if (const kXmlElement* root = document.FirstChildElement("ROOT"))
            for (const kXmlElement* e = root->FirstChildElement("LANGUAGE"); e;
                 e = e->NextSiblingElement("LANGUAGE"))
            {
                const kToken language(e->Attribute("NAME"));
                g_sink = languages.getLanguageDialogPath(language).length();
                const aLanguageCollectionHandle first = languages.loadLanguageCollection(language, kToken("MENU.XML"));
                const aLanguageCollectionHandle second =
                    languages.loadLanguageCollection(language, kToken("MENU.XML"));
                if (first != second)
                    std::abort(); // one collection per name
                if (languages.handleValid(first))
                {
                    const std::int32_t count = languages.getCollection(first)->getCount();
                    for (long id = -1; id <= count; ++id)
                        g_sink = languages.getLanguageText(first, id).length();
                    languages.m_currentLanguage = language;
                    aPresentationTexts texts;
                    for (long id = 0; id < count && id < 64; ++id)
                    {
                        const kString text(languages.getLanguageText(first, id).str());
                        for (const kString& drawn : {text, text + "7", kString("12") + text + "-3"})
                            if (const char* answer = texts.translate(drawn.c_str()))
                                g_sink = static_cast<std::uint32_t>(std::strlen(answer));
                    }
                }
                languages.unloadLanguageCollection(second);
                languages.unloadLanguageCollection(first);
            }
    aLanguageSystem::destroy();
    return 0;
}
