#pragma once
// Readers of one XML attribute as an integer, a float, a token or a boolean,
// with a default for a missing attribute. Each writes its output in every
// case and answers whether the attribute supplied the value.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Token.h"

class kXMLUtil
{
public:
    // atoi of the text (0 when it holds no number); true when present.
    static bool parseXMLInt(const kXmlElement& element, const char* name, std::int32_t& out,
                            std::int32_t defaultValue);
    // atof of the text, rounded to single precision; true when present.
    static bool parseXMLFloat(const kXmlElement& element, const char* name, float& out, float defaultValue);
    // The unchanged text as a token; true when present.
    static bool parseXMLToken(const kXmlElement& element, const char* name, kToken& out,
                              const kToken& defaultValue);
    // "true"/"1" and "false"/"0" in any case; anything else gives the
    // default and false.
    static bool parseXMLBool(const kXmlElement& element, const char* name, bool& out, bool defaultValue);
};
