/*
 * Checks how typed values are read from an XML attribute, and what each reader returns and writes
 * when the attribute is missing or its text does not fit. The fixture builds a one-element
 * document for each case and hands out its root, which stays valid only until the next call of
 * element.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"

namespace
{
class XMLUtilTest : public ::testing::Test
{
protected:
    // <e a="..."/> with the given attribute text, or <e/> for null.
    const kXmlElement& element(const char* value)
    {
        // The value is pasted in without escaping, so test texts must not hold quotes, ampersands
        // or angle brackets.
        std::string xml = value ? std::string("<e a=\"") + value + "\"/>" : std::string("<e/>");
        document.Clear();
        EXPECT_TRUE(document.LoadMemory(static_cast<unsigned long>(xml.size()), xml.c_str()));
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        return *document.RootElement();
    }
    kXmlDocument document;
};

struct tIntCase
{
    // Null stands for an element without the attribute, which differs from an empty text.
    const char* text;
    bool present;
    std::int32_t value;
};
struct tBoolCase
{
    const char* text;
    bool present;
    bool value;
};

TEST_F(XMLUtilTest, Integers)
{
    // The result tells whether the attribute exists, not whether it holds a number: "abc" returns
    // true and writes 0, and the default -7 is used only for the missing attribute.
    const tIntCase cases[] = {
        {nullptr, false, -7}, {"12", true, 12}, {"12abc", true, 12}, {"abc", true, 0}, {"-3", true, -3}, {"", true, 0},
    };
    for (const tIntCase& c : cases)
    {
        // 99 is neither the default nor an expected value, so a reader that wrote nothing would
        // fail.
        std::int32_t out = 99;
        EXPECT_EQ(kXMLUtil::parseXMLInt(element(c.text), "a", out, -7), c.present) << (c.text ? c.text : "absent");
        EXPECT_EQ(out, c.value) << (c.text ? c.text : "absent");
    }
}

TEST_F(XMLUtilTest, Floats)
{
    float out = 5.0f;
    EXPECT_FALSE(kXMLUtil::parseXMLFloat(element(nullptr), "a", out, 2.5f));
    EXPECT_EQ(out, 2.5f);
    EXPECT_TRUE(kXMLUtil::parseXMLFloat(element("0.1"), "a", out, 2.5f));
    // 0.1 has no exact binary form, so the expected value is rounded to float in the same way.
    EXPECT_EQ(out, static_cast<float>(0.1));
    EXPECT_TRUE(kXMLUtil::parseXMLFloat(element("x"), "a", out, 2.5f));
    EXPECT_EQ(out, 0.0f);
    EXPECT_TRUE(kXMLUtil::parseXMLFloat(element("-1.5e2"), "a", out, 2.5f));
    EXPECT_EQ(out, -150.0f);
}

TEST_F(XMLUtilTest, Tokens)
{
    kToken out("old");
    EXPECT_FALSE(kXMLUtil::parseXMLToken(element(nullptr), "a", out, kToken("Default")));
    EXPECT_STREQ(out.str(), "Default");
    EXPECT_TRUE(kXMLUtil::parseXMLToken(element(""), "a", out, kToken("Default")));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(kXMLUtil::parseXMLToken(element(" Mixed Case "), "a", out, kToken("Default")));
    EXPECT_STREQ(out.str(), " Mixed Case ");
    EXPECT_FALSE(kXMLUtil::parseXMLToken(element("x"), "A", out, kToken())); // names are case-sensitive
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(XMLUtilTest, Booleans)
{
    // Unlike numbers, text that is not a known word counts as absent: "yes", "10" and " true"
    // return false and give the default, here true.
    const tBoolCase cases[] = {
        {"TRUE", true, true},   {"True", true, true},   {"1", true, true},     {"false", true, false},
        {"FaLsE", true, false}, {"0", true, false},     {"yes", false, true},  {" true", false, true},
        {"", false, true},      {nullptr, false, true}, {"10", false, true},
    };
    for (const tBoolCase& c : cases)
    {
        // Starts as the opposite of the expected value, so an unwritten output is noticed.
        bool out = !c.value;
        EXPECT_EQ(kXMLUtil::parseXMLBool(element(c.text), "a", out, true), c.present) << (c.text ? c.text : "absent");
        EXPECT_EQ(out, c.value) << (c.text ? c.text : "absent");
    }
}
} // namespace
