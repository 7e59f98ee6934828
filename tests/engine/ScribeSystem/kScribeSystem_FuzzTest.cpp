// A deterministic mutation fuzzer over valid binary and text archives: bit
// flips, overwritten bytes, truncations, inserted and removed bytes, huge
// counts and lengths, swapped and duplicated spans. Every mutated archive
// must load or fail cleanly (the sanitizers watch every read), a failure
// must say why, and a graph that loads must be safe to walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/kTestSupport_Random.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "kScribeSystem_TestGraph.h"

using namespace scribetest;

namespace
{
using tRandom = kTestRandom;

// Stores word high byte first, as the archive does, and stops at the end of data: a word begun in
// the last three bytes is written in part and data never grows. 0x10000 at 8 sets bytes 8 to 11 to
// 00 01 00 00.
void putWord(std::vector<char>& data, std::size_t at, std::uint32_t word)
{
    for (int i = 0; i < 4 && at + i < data.size(); ++i)
        data[at + i] = static_cast<char>(word >> (24 - 8 * i));
}

// Applies one to four random changes in place. The flag text selects the form of cases 5 and 7;
// the others treat both forms as plain bytes. A cut or a removal can empty data, which ends the
// loop early, because picking an index needs at least one byte.
void mutate(std::vector<char>& data, tRandom& random, bool text)
{
    const std::uint32_t steps = 1 + random.below(4);
    for (std::uint32_t step = 0; step < steps && !data.empty(); ++step)
    {
        const std::size_t at = random.below(static_cast<std::uint32_t>(data.size()));
        switch (random.below(9))
        {
        case 0: data[at] = static_cast<char>(data[at] ^ (1 << random.below(8))); break;
        case 1: data[at] = static_cast<char>(random.next()); break;
        case 2: data.resize(at); break;
        case 3: data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), 1 + random.below(8), static_cast<char>(random.next())); break;
        // Removes 1 to 16 bytes, fewer when the end comes first: from index 95 of 100 at most five
        // go.
        case 4: data.erase(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + 1 + random.below(16)))); break;
        case 5:
            if (text)
            {
                static const char* const numbers[] = {"2147483647", "-2147483648", "99999999999999999999", "-1", "1e39", "nan", "0x", "\""};
                const char* n = numbers[random.below(8)];
                data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), n, n + std::strlen(n));
            }
            else
            {
                static const std::uint32_t words[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x00FFFFFFu, 1u, 2u, 0x10000u};
                // Rounds the index down to a multiple of four, 14 to 12 for example. Read back as
                // a signed count, 0xFFFFFFFF is -1 and 0x7FFFFFFF is 2147483647.
                putWord(data, at & ~std::size_t(3), words[random.below(7)]);
            }
            break;
        case 6:
        {
            // Duplicate a span somewhere else.
            const std::size_t length = std::min<std::size_t>(data.size() - at, 1 + random.below(64));
            // The span is copied out first, since a vector may not insert a range of its own
            // elements: the insertion can move them.
            const std::vector<char> span(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + length));
            const std::size_t to = random.below(static_cast<std::uint32_t>(data.size()));
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(to), span.begin(), span.end());
            break;
        }
        case 7:
            if (text)
            {
                // Change one digit of an object id or count.
                for (std::size_t i = at; i < data.size(); ++i)
                    if (data[i] >= '0' && data[i] <= '9')
                    {
                        data[i] = static_cast<char>('0' + random.below(10));
                        break;
                    }
            }
            else
                putWord(data, at & ~std::size_t(3), random.below(12)); // a small object id
            break;
        default:
        {
            const std::size_t other = random.below(static_cast<std::uint32_t>(data.size()));
            std::swap(data[at], data[other]);
            break;
        }
        }
    }
}

// Walks everything a loaded graph points to.
std::size_t walk(const tNode* node, int depth = 0)
{
    // Only children are followed, down to depth 64. References are read one step and no further,
    // as one can lead back to an ancestor and the walk would go round.
    if (!node || depth > 64)
        return 0;
    std::size_t sum = static_cast<std::size_t>(node->m_name.length() + node->m_text.length() + node->m_token.length());
    sum += static_cast<std::size_t>(node->m_numbers.getCount() + node->m_tokens.getCount());
    for (auto it = node->m_table.begin(); it != node->m_table.end(); ++it)
        sum += static_cast<std::size_t>(it->data().length());
    if (node->m_ref)
        sum += static_cast<std::size_t>(node->m_ref->m_name.length() + node->m_ref->m_long);
    for (const tThing* ref : node->m_refs)
        if (ref)
            sum += static_cast<std::size_t>(ref->m_name.length()) + std::strlen(tessan_typename(ref));
    if (node->m_numberRef)
        sum += static_cast<std::size_t>(*node->m_numberRef);
    if (node->m_child.m_element)
        sum += std::strlen(tessan_typename(node->m_child.m_element));
    if (node->m_leaf)
        sum += std::strlen(tessan_typename(node->m_leaf));
    for (const tNode* child : node->m_children)
        sum += walk(child, depth + 1);
    return sum;
}

// Saves one graph, then damages a new copy of it in each round and loads that. The random sequence
// runs on from round to round, so the damage in round i depends on the draws before it: to see it
// again, start from the same seed and run through the earlier rounds.
void fuzz(kScribe::keScribeMode writeMode, kScribe::keScribeMode readMode, std::uint64_t seed, int iterations)
{
    tNode* original = makeGraph();
    const ktArray<char> valid = save(original, writeMode);
    delete original;
    ASSERT_GT(valid.getCount(), 0);
    tRandom random = kTestRandom::seeded(seed);
    int failures = 0;
    for (int i = 0; i < iterations; ++i)
    {
        std::vector<char> data(valid.begin(), valid.end());
        mutate(data, random, readMode == kScribe::TEXT_READ);
        bool failed = false;
        std::vector<std::string> messages;
        tNode* loaded = load(data.data(), static_cast<std::int32_t>(data.size()), readMode, failed, &messages);
        if (failed)
        {
            ++failures;
            ASSERT_FALSE(messages.empty()) << "iteration " << i;
        }
        else
            EXPECT_GE(walk(loaded), 0u);
        // Also frees what a failed load left behind, so the destructors are tried on partly loaded
        // graphs.
        delete loaded;
    }
    // Most mutations must be caught.
    EXPECT_GT(failures, iterations / 4);
}
} // namespace

// With 6000 rounds, more than 1500 must fail. Not all can be expected to: swapping two equal
// bytes, for one, leaves the archive as it was.
TEST(ScribeFuzz, BinaryArchivesLoadOrFailCleanly) { fuzz(kScribe::BINARY_WRITE, kScribe::BINARY_READ, 1, 6000); }

TEST(ScribeFuzz, TextArchivesLoadOrFailCleanly) { fuzz(kScribe::TEXT_WRITE, kScribe::TEXT_READ, 2, 3000); }
