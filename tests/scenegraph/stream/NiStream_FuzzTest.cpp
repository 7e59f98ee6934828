// A deterministic mutation fuzzer for NIF loading: files written by the
// saver and hand-built old-version files are bit-flipped, cut, grown,
// spliced and given extreme counts and indices, then loaded. Every load must
// end in success or one of the stream's refusals, and a loaded graph must
// survive an update, a clone, a save and its destruction without leaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "NiSceneTestObjects.h"
#include "NiStream_Fixtures.h"
#include "NiTestSupport.h"

namespace
{

// Produces a repeatable stream of pseudo-random numbers: each call to Next stirs the 64-bit state
// with three shift-and-xor steps and returns it. The same seed gives the same run, so an iteration
// number in a failure message is enough to replay it.
class XorShift
{
public:
    // The seed must not be zero: shifting and xoring zero gives zero again, and the generator
    // would stay stuck there.
    explicit XorShift(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Gives a value from 0 to n - 1. For n of 0 it returns 0 without a draw, which avoids a
    // division by zero.
    std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Next() % n) : 0; }

private:
    std::uint64_t m_state;
};

// Damages b in place with one to four random steps. The loop stops once b is empty, so the cases
// below may index with Below(b.size()) without a check of their own.
void Mutate(std::vector<char>& b, XorShift& rng)
{
    static const std::uint32_t extremes[] = {0u,          1u,          2u,          0x7Fu,       0x80u,
                                             0xFFu,       0x7FFFu,     0x8000u,     0xFFFFu,     0x10000u,
                                             0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 1000000u};
    const int steps = 1 + static_cast<int>(rng.Below(4));
    for (int s = 0; s < steps && !b.empty(); ++s)
    {
        switch (rng.Below(7))
        {
        case 0:  // flip a bit
            b[rng.Below(b.size())] ^= static_cast<char>(1u << rng.Below(8));
            break;
        case 1:  // an extreme 32-bit value, in either byte order
        {
            // With fewer than four bytes, b.size() - 3 would be zero or wrap around, so the step
            // is given up. With exactly four bytes the one possible position is 0.
            if (b.size() < 4)
                break;
            const std::size_t at = rng.Below(b.size() - 3);
            const std::uint32_t v = extremes[rng.Below(sizeof(extremes) / sizeof(extremes[0]))];
            const bool big = rng.Below(2) != 0;
            for (int i = 0; i < 4; ++i)
                b[at + i] = static_cast<char>(v >> (8 * (big ? 3 - i : i)));
            break;
        }
        case 2:  // cut
            // The new size is below the old one, so at least one byte goes; a one-byte buffer
            // becomes empty and ends the loop.
            b.resize(rng.Below(b.size()));
            break;
        case 3:  // insert random bytes
        {
            // The extra 1 lets the bytes land after the last one too, so the file can also grow at
            // its end.
            const std::size_t at = rng.Below(b.size() + 1);
            std::vector<char> extra(1 + rng.Below(8));
            for (char& c : extra)
                c = static_cast<char>(rng.Next());
            b.insert(b.begin() + static_cast<long>(at), extra.begin(), extra.end());
            break;
        }
        case 4:  // delete a range
        {
            const std::size_t at = rng.Below(b.size());
            // The length is held to what is left after at: with 20 bytes and at = 15, min(16, 5)
            // gives 5 and n is 1 to 5.
            const std::size_t n = 1 + rng.Below(std::min<std::size_t>(16, b.size() - at));
            b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            break;
        }
        case 5:  // duplicate a range elsewhere
        {
            const std::size_t at = rng.Below(b.size());
            const std::size_t n = 1 + rng.Below(std::min<std::size_t>(32, b.size() - at));
            // The piece is copied out first, because inserting into b can move or reallocate the
            // very bytes being duplicated.
            std::vector<char> piece(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            const std::size_t to = rng.Below(b.size() + 1);
            b.insert(b.begin() + static_cast<long>(to), piece.begin(), piece.end());
            break;
        }
        default:  // a random byte
            b[rng.Below(b.size())] = static_cast<char>(rng.Next());
            break;
        }
    }
}

class NiStreamFuzz : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        RegisterTestLoaders();
        // The graph from BuildGraph holds a binary extra data, and a class without a loader makes
        // a load fail, so that seed needs this registration.
        NiStream::RegisterLoader("NiBinaryExtraData", &NiBinaryExtraData::CreateObject);
    }
};

TEST_F(NiStreamFuzz, MutatedFilesLoadOrAreRefusedCleanly)
{
    std::vector<std::vector<char>> seeds;
    {
        NiNodePtr graph = BuildGraph();
        seeds.push_back(SaveToBytes(graph));
    }
    seeds.push_back(ThreeNodeFile(false).Build());
    seeds.push_back(ThreeNodeFile(true).Build());
    seeds.push_back(OldChainFile({1, 2, 3, 4}).Build());
    seeds.push_back(PreClassTableFile(0x01FF, false));
    // SaveToBytes returns an empty vector when saving fails, and Mutate would leave such a seed as
    // it is.
    for (const auto& seed : seeds)
        ASSERT_FALSE(seed.empty());

    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    XorShift rng(0x5EED5EED12345678ull);
    unsigned int loaded = 0;
    constexpr int ITERATIONS = 12000;
    for (int i = 0; i < ITERATIONS; ++i)
    {
        // Works on a copy, so damage does not pile up in the seed from one iteration to the next.
        std::vector<char> bytes = seeds[rng.Below(seeds.size())];
        Mutate(bytes, rng);
        // The stream lives for one iteration and gives up its roots at the end of it; the object
        // count after the loop relies on that.
        NiStream stream;
        const bool ok = LoadBytes(stream, bytes);
        if (!ok)
        {
            const std::uint32_t code = stream.GetLastError();
            // This is a range check, so the refusal codes must stay numbered between these two. A
            // failed load that reports 0 for no error is caught here as well.
            ASSERT_TRUE(code >= NiStream::NOT_NIF_FILE && code <= NiStream::OUT_OF_MEMORY)
                << "iteration " << i << ": code " << code << " " << stream.GetLastErrorMessage();
            ASSERT_EQ(stream.GetTopLevelObjectCount(), 0u);
            continue;
        }
        ++loaded;
        for (unsigned int t = 0; t < stream.GetTopLevelObjectCount(); ++t)
        {
            // A top-level entry can be null even after a successful load, since the list may hold
            // a null link.
            NiObject* top = stream.GetTopLevelObjectAt(t);
            if (auto* av = NiDynamicCast<NiAVObject>(top))
            {
                av->Update(0.5f);
                av->UpdateProperties();
                av->UpdateEffects();
            }
            if (top)
            {
                // The clone is released at the end of this block. The saved bytes are dropped, and
                // a refused save passes too: the point is that damaged but loadable graphs can be
                // walked.
                NiObjectPtr clone = top->Clone();
                (void)SaveToBytes(top);
            }
        }
    }
    // Without this, a loader that refused everything would pass while the update, clone and save
    // steps went unused.
    EXPECT_GT(loaded, 0u) << "some mutations should still load";
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);
}

} // namespace
