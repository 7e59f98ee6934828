// Fuzz target: reading an arbitrary XML text as the engine does: parsed from
// memory into a document, read as asset settings, and every attribute of
// every element read through the framework's attribute readers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/AssetSystem/kAssetSystem_Settings.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"

namespace
{
class tFuzzSettings : public kAssetSettings
{
public:
    using kAssetSettings::loadSettings;
};

// Elements are visited without recursion: a deep document must not need a
// deep stack here.
void readAttributes(const kXmlNode* root)
{
    const kXmlNode* node = root;
    while (node)
    {
        if (const kXmlElement* element = node->ToElement())
            for (const kXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            {
                std::int32_t i = 0;
                float f = 0.0f;
                kToken token;
                bool b = false;
                const bool present = kXMLUtil::parseXMLInt(*element, a->Name(), i, 0);
                if (present != kXMLUtil::parseXMLFloat(*element, a->Name(), f, 0.0f) ||
                    present != kXMLUtil::parseXMLToken(*element, a->Name(), token, kToken()))
                    std::abort(); // the same attribute is present to every reader
                kXMLUtil::parseXMLBool(*element, a->Name(), b, false);
            }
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    kXmlDocument document;
    if (!document.LoadMemory(static_cast<unsigned long>(size), reinterpret_cast<const char*>(data)))
        return 0;
    if (document.Error())
        return 0;
    tFuzzSettings settings;
    settings.loadSettings(document, 1);
    ktArray<kAssetSettings::kPrerequisite> list;
    (void)settings.getPrerequisites(kTokenPath("A"), list);
    readAttributes(&document);
    return 0;
}
