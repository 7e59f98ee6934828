// Fuzz target: reading an arbitrary XML text as the engine does: parsed from
// memory into a document, read as asset settings, and every attribute of
// every element read through the framework's attribute readers.
//
// The document's bound on attributes is held to the library's own reading:
// a text the bound lets through never has more than MAX_ATTRIBUTES
// attributes on an element the library built (a text the library gives up
// on included: it keeps what it built), and a text the bound refuses is one
// the library, parsing it alone, gives up on or builds an element of more
// than MAX_ATTRIBUTES attributes in. The library alone costs the square of
// an element's attributes, so that comparison is made for texts of at most
// REFERENCE_EQUALS '=' bytes (every attribute has one); larger ones are
// bounded by the fuzzer's time limit, as every input is.
//
// A document's load is linear in its text: one whose processor time passes
// a bound per kilobyte (far above a linear parse, far below one that costs
// the square of a text of some tens of kilobytes) stops the target with a
// message, so a slow parse is a finding of its own and not only a time-out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/AssetSystem/kAssetSystem_Settings.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "platform/Time/plTime_Clock.h"

namespace
{
constexpr std::size_t REFERENCE_EQUALS = 4096;
// The processor time a load may take: a base for the fixed costs and the
// machine's hiccups, and so much a kilobyte. The dearest linear parse in
// the sanitizer build, elements of 256 attributes of one- and two-letter
// names (the parser looks each up among its element's earlier ones), took
// 0.9 to 1.5 ms a kilobyte of processor time on a machine at a load
// average of two dozen: the bound leaves a fourfold margin over that.
// A parse that costs the square of its text passes the bound from some
// 60 KB on, within the fuzzer's -timeout=10 up to some 170 KB.
constexpr double LOAD_BASE_SECONDS = 0.5;
constexpr double LOAD_SECONDS_PER_KB = 0.006;

class tFuzzSettings : public kAssetSettings
{
public:
    using kAssetSettings::loadSettings;
};

// Calls visit with each element of the tree under root, without recursion:
// a deep document must not need a deep stack here.
template <class F> void forEachElement(const kXmlNode* root, F&& visit)
{
    const kXmlNode* node = root;
    while (node)
    {
        if (const kXmlElement* element = node->ToElement())
            visit(*element);
        if (node->FirstChild())
        {
            node = node->FirstChild();
            continue;
        }
        while (node && node != root && !node->NextSibling())
            node = node->Parent();
        node = node && node != root ? node->NextSibling() : nullptr;
    }
}

void readAttributes(const kXmlNode* root)
{
    forEachElement(root,
                   [](const kXmlElement& element)
                   {
                       for (const kXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
                       {
                           std::int32_t i = 0;
                           float f = 0.0f;
                           kToken token;
                           bool b = false;
                           const bool present = kXMLUtil::parseXMLInt(element, a->Name(), i, 0);
                           if (present != kXMLUtil::parseXMLFloat(element, a->Name(), f, 0.0f) ||
                               present != kXMLUtil::parseXMLToken(element, a->Name(), token, kToken()))
                               std::abort(); // the same attribute is present to every reader
                           kXMLUtil::parseXMLBool(element, a->Name(), b, false);
                       }
                   });
}

// The most attributes on one element of the tree under root.
std::int32_t mostAttributes(const kXmlNode* root)
{
    std::int32_t most = 0;
    forEachElement(root,
                   [&](const kXmlElement& element)
                   {
                       std::int32_t count = 0;
                       for (const kXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
                           ++count;
                       most = count > most ? count : most;
                   });
    return most;
}

// The library's own reading of a text the document refused for its
// attributes: it gives up on it, or builds an element with more than the
// bound. Only the nesting bound, which keeps the library's recursion off
// the end of the stack, stays in place.
void checkRefusal(const std::uint8_t* data, std::size_t size)
{
    std::size_t equals = 0;
    for (std::size_t i = 0; i < size; ++i)
        equals += data[i] == '=';
    if (equals > REFERENCE_EQUALS)
        return;
    // The text up to its first NUL and NULs after it, as the document's own
    // copy has: the library may step over a UTF-8 sequence past the text's
    // end.
    const void* nul = std::memchr(data, 0, size);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
    std::vector<char> text(data, data + length);
    text.resize(length + 8, '\0');
    TiXmlDocument library;
    library.Parse(text.data());
    if (!library.Error() && mostAttributes(&library) <= kXmlDocument::MAX_ATTRIBUTES)
        std::abort(); // a text the library reads whole, refused
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    kXmlDocument document;
    const double started = pl::getProcessorSeconds();
    const bool loaded =
        document.LoadMemory(static_cast<unsigned long>(size), reinterpret_cast<const char*>(data));
    const double seconds = pl::getProcessorSeconds() - started;
    const double bound = LOAD_BASE_SECONDS + LOAD_SECONDS_PER_KB * static_cast<double>(size) / 1024.0;
    if (seconds > bound)
    {
        std::fprintf(
            stderr,
            "fuzz_xml: a load of %zu bytes took %.3f s of processor time, above its bound of %.3f s\n", size,
            seconds, bound);
        std::abort();
    }
    if (!loaded)
        return 0;
    if (std::strstr(document.getLoadMessage().c_str(), ": an element with more than "))
        checkRefusal(data, size);
    else if (mostAttributes(&document) > kXmlDocument::MAX_ATTRIBUTES)
        std::abort(); // an element of more attributes than the bound, let through
    if (document.Error())
        return 0;
    tFuzzSettings settings;
    settings.loadSettings(document, 1);
    ktArray<kAssetSettings::kPrerequisite> list;
    (void)settings.getPrerequisites(kTokenPath("A"), list);
    readAttributes(&document);
    return 0;
}
