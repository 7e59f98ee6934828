/*
 * Attribute readers that share one pattern: ask the element for the attribute, treat a null answer
 * as missing, and otherwise convert the text and report success. Numbers are converted inside the
 * element's Attribute overloads, while tokens and booleans start from the raw text. Only the
 * boolean reader can also reject text that is present.
 */
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"

#include "engine/StandardLibrary/kStandardLibrary_String.h"

bool kXMLUtil::parseXMLInt(const kXmlElement& element, const char* name, std::int32_t& out,
                           std::int32_t defaultValue)
{
    // A long is 32 bits on the console: TinyXML's int reader is the same atoi.
    int value = 0;
    if (!element.Attribute(name, &value))
    {
        out = defaultValue;
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

bool kXMLUtil::parseXMLFloat(const kXmlElement& element, const char* name, float& out, float defaultValue)
{
    double value = 0.0;
    if (!element.Attribute(name, &value))
    {
        out = defaultValue;
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool kXMLUtil::parseXMLToken(const kXmlElement& element, const char* name, kToken& out, const kToken& defaultValue)
{
    const char* text = element.Attribute(name);
    if (!text)
    {
        out = defaultValue;
        return false;
    }
    out = text;
    return true;
}

bool kXMLUtil::parseXMLBool(const kXmlElement& element, const char* name, bool& out, bool defaultValue)
{
    const char* text = element.Attribute(name);
    // Unrecognised text falls through to the same default as a missing attribute: "TRUE" is
    // lowercased and matches, but "yes" or an empty value ends at the bottom with false.
    if (text)
    {
        kString lower(text);
        lower.lowercase();
        if (lower == "true" || lower == "1")
        {
            out = true;
            return true;
        }
        if (lower == "false" || lower == "0")
        {
            out = false;
            return true;
        }
    }
    out = defaultValue;
    return false;
}
