// A deterministic mutation fuzzer over valid slot files: bit flips,
// overwritten bytes, truncations, appended bytes, huge (sparse) lengths and
// descriptions without their NUL. Every mutated file must be read or
// refused cleanly (the sanitizers watch every access), and what is read
// must be exactly what the file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/kTestSupport_Random.h"
#include "kSaveSystem_TestFolder.h"

using namespace savetest;

namespace
{

using tRandom = kTestRandom;

constexpr std::uint32_t SAVE_SIZE = 1024;
constexpr int ITERATIONS = 10000;

// A mutated file: its bytes, and a length it is stretched to (sparse) when
// that is larger.
struct tSample
{
    std::vector<std::uint8_t> bytes;
    std::uint64_t stretchTo = 0;
};

tSample mutate(tRandom& random)
{
    static const char* const texts[] = {"", "Act 1 - 0%", "Act 3 - 100%", "x"};
    std::string text = texts[random.below(4)];
    if (random.below(4) == 0)
        text.assign(90 + random.below(10), static_cast<char>('A' + random.below(26)));
    tSample s;
    s.bytes = slotFile(text, pattern(SAVE_SIZE, static_cast<std::uint8_t>(random.next())));
    const std::uint32_t steps = 1 + random.below(3);
    for (std::uint32_t step = 0; step < steps; ++step)
    {
        auto& b = s.bytes;
        const std::size_t at = b.empty() ? 0 : random.below(static_cast<std::uint32_t>(b.size()));
        switch (random.below(8))
        {
        case 0:
            if (!b.empty())
                b[at] ^= static_cast<std::uint8_t>(1u << random.below(8));
            break;
        case 1:
            if (!b.empty())
                b[at] = static_cast<std::uint8_t>(random.next());
            break;
        case 2:
            b.resize(at);
            break; // anywhere, also inside the description
        case 3:
            b.resize(random.below(2) ? 95 + random.below(3) : 96 + SAVE_SIZE - 1 + random.below(3));
            break;
        case 4:
            b.insert(b.end(), 1 + random.below(64), static_cast<std::uint8_t>(random.next()));
            break;
        case 5:
            // The description without any NUL.
            if (b.size() >= 96)
                for (std::size_t i = 0; i < 96; ++i)
                    b[i] = static_cast<std::uint8_t>(1 + random.below(255));
            break;
        case 6:
        {
            static const std::uint64_t huge[] = {0x10000,    0x7FFFFFFF,     0x80000000,
                                                 0xFFFFFFFF, 0x100000000ull, 0x100000460ull};
            s.stretchTo = huge[random.below(6)];
            break;
        }
        default:
            if (b.size() > 96)
                b.erase(b.begin() + 96 + random.below(static_cast<std::uint32_t>(b.size() - 96)));
            break;
        }
    }
    return s;
}

using SlotFileFuzz = SaveFolderFixture;

TEST_F(SlotFileFuzz, MutatedSlotFilesAreReadExactlyOrRefused)
{
    ASSERT_TRUE(startSaveSystem());
    kDeviceManagerWii& w = wii();
    tRandom random = kTestRandom::seeded(0x51075);
    int accepted = 0, headersOnly = 0, refused = 0;
    for (int iteration = 0; iteration < ITERATIONS; ++iteration)
    {
        const std::uint32_t slot = random.below(kDeviceManagerWii::SLOT_COUNT);
        const tSample sample = mutate(random);
        const std::string name = std::to_string(slot);
        putFile(name, sample.bytes);
        std::uint64_t length = sample.bytes.size();
        if (sample.stretchTo > length)
        {
            std::filesystem::resize_file(folder + "/" + name, sample.stretchTo);
            length = sample.stretchTo;
        }
        SCOPED_TRACE("iteration " + std::to_string(iteration) + ", slot " + name + ", " +
                     std::to_string(length) + " bytes");

        // The header alone: any file the platform can measure that holds a
        // whole description.
        const bool header = w.readSlot(slot, nullptr, 0);
        ASSERT_EQ(header, length >= 96 && length <= 0xFFFFFFFFull);
        if (header)
        {
            ASSERT_EQ(w.getSlotBufferLength(slot), length - 96);
            kString text;
            if (w.slotExists(slot))
            {
                ASSERT_TRUE(w.readDescription(slot, text));
                // The stored entry: the sample's first bytes, zeros where it was stretched.
                std::uint8_t d[96] = {};
                std::copy_n(sample.bytes.begin(), std::min<std::size_t>(96, sample.bytes.size()), d);
                const std::size_t expected = strnlen(reinterpret_cast<const char*>(d), 94);
                ASSERT_EQ(static_cast<std::size_t>(text.length()), expected);
                ASSERT_EQ(std::memcmp(text.c_str(), d, expected), 0);
            }
        }

        // The data: only a file of exactly the asked length delivers it.
        std::vector<std::uint8_t> buffer(SAVE_SIZE, 0xEE);
        const bool data = w.readSlot(slot, buffer.data(), SAVE_SIZE);
        ASSERT_EQ(data, length == 96 + SAVE_SIZE);
        if (data)
        {
            ASSERT_TRUE(std::equal(buffer.begin(), buffer.end(), sample.bytes.begin() + 96));
            ++accepted;
        }
        else if (header)
            ++headersOnly;
        else
            ++refused;

        // Now and then the whole area is read afresh, as at start-up.
        if (iteration % 1000 == 999)
        {
            ASSERT_TRUE(w.initialise());
        }
    }
    // The mutations reach every outcome.
    EXPECT_GT(accepted, ITERATIONS / 20);
    EXPECT_GT(headersOnly, ITERATIONS / 20);
    EXPECT_GT(refused, ITERATIONS / 20);
}

} // namespace
