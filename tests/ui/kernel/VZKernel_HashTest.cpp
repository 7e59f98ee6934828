// Name keys: checked against a second, separately written form of the hash
// (shifts and a subtraction instead of the multiplication) and against
// known keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "VZTestReference.h"
#include "ui/kernel/VZKernel_Hash.h"
#include "ui/kernel/VZKernel_Memory.h"

namespace
{

using VZTest::ReferenceHash;

TEST(VZHash, KnownKeys)
{
    const struct
    {
        const char* name;
        std::uint32_t key;
    } cases[] = {
        {"", 0x80000000u},
        {"event", 0xF08FECDAu},
        {"node", 0xB4FA8402u},
        {"name", 0xAE1EAD2Bu},
        {"globalactive", 0xDB5350E9u},
        {"\xE9", 0xFFFFFFE9u}, // a byte above 0x7F counts as negative: -23
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Vuzor::CHash::Hash(c.name), c.key) << c.name;
        EXPECT_EQ(static_cast<std::uint32_t>(Vuzor::CHash(c.name)), c.key) << c.name;
    }
}

TEST(VZHash, AgreesWithTheReferenceAndStopsAfterOneHundredCharacters)
{
    const std::string names[] = {"Node", "opacity", "abcdefghijklmnopqrstuvwxyz0123456789", "\x80\xFF\x7F",
                                 "onSelect"};
    for (const std::string& name : names)
    {
        EXPECT_EQ(Vuzor::CHash::Hash(name.c_str()), ReferenceHash(name)) << name;
    }
    const std::string hundred(100, 'q');
    EXPECT_EQ(Vuzor::CHash::Hash((hundred + "tail").c_str()), Vuzor::CHash::Hash(hundred.c_str()));
    EXPECT_EQ(Vuzor::CHash::Hash(hundred.c_str()), ReferenceHash(hundred));
    EXPECT_NE(Vuzor::CHash::Hash(std::string(99, 'q').append("x").c_str()),
              Vuzor::CHash::Hash(hundred.c_str()));
    // The runtime string form hashes its characters.
    EXPECT_EQ(static_cast<std::uint32_t>(Vuzor::CHash(std::string("event"))), 0xF08FECDAu);
}

} // namespace
