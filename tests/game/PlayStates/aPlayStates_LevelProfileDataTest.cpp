// The level profiler's walk and its results file: the extent and cell
// mapping of one floor, the serpentine row order, the completion, floors per
// cell, the file's bytes read back, counts that do not fit, and results
// paths and files that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/PlayStates/aPlayStates_LevelProfileData.h"
#include "support/kTestSupport_TempFolder.h"

#include "aPlayStates_ProfileTestBytes.h"

using profiletest::be16;
using profiletest::be32;

namespace
{
const kQuatF4 IDENTITY(0.0f, 0.0f, 0.0f, 1.0f);

// Gives each test an empty collision world and its own temporary folder. Floors are added first,
// then start() sets up the data to be walked over them.
struct ProfileWorld : ::testing::Test
{
    kWorld* world = nullptr;
    kCollisionComponent* collision = nullptr;
    kTestTempFolder temp{"quorvel_profile"};

    void SetUp() override
    {
        ASSERT_TRUE(temp.made());
        world = new kWorld();
        world->initialise();
        collision = new kCollisionComponent(*world);
        world->addWorldComponent(collision);
    }
    // Runs even when SetUp() stops early; deleting the null pointer then does nothing. The
    // collision component is not deleted here separately, as it was added to the world.
    void TearDown() override { delete world; }

    // A flat box whose top lies at z = top.
    void floor(float top, float halfSize = 11.0f)
    {
        kCollisionBox* box = collision->loadCollisionBox({halfSize, halfSize, 0.25f}, 1, 1);
        // The box is 0.25 high from its centre, so the centre sits that far below the top: top = 0
        // gives a centre at -0.25 and a box from -0.5 to 0. The default half size of 11 reaches
        // past the measured radius of 10, so the edge cells have floor under them too.
        auto* instance = static_cast<kCollisionInstance*>(
            box->createInstance(kTransform({0, 0, top - 0.25f}, 1.0f, IDENTITY)));
        instance->submitActivationTransaction();
        // The activation was just submitted as a transaction; the scene database is flushed before
        // a test looks for the floor.
        for (int i = 0; i < 3; ++i)
            world->flushSceneDatabase();
    }
    // The measured object: centred at the origin, radius 10.
    void start(aLevelProfileData& data, const kTokenPath& output)
    {
        ktArray<kVectorF3> centres;
        ktArray<float> radii;
        centres.add(kVectorF3(0, 0, 0));
        radii.add(10.0f);
        data.initialise(64, centres, radii, output, 0.5f, 100.0f, *collision, 1);
    }
    std::vector<unsigned char> readBack() const
    {
        std::vector<unsigned char> bytes;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            // Each file replaces the bytes of the one before, so this suits a test that writes a
            // single file. An empty folder gives an empty vector.
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return bytes;
    }
};

std::pair<int, int> cellAt(const ktArray<aLevelProfileData::aCellData>& cells, int i)
{
    return {cells[i].column, cells[i].row};
}

TEST_F(ProfileWorld, OneFloorIsWalkedRowByRowInASerpentineAndWrittenOnce)
{
    floor(0.0f);
    aLevelProfileData data;
    start(data, kTokenPath((temp / "out.tpf").c_str()));
    // The extent is the centre plus and minus the radius on each axis: 0 - 10 and 0 + 10.
    EXPECT_EQ(data.getMinimum(), kVectorF3(-10, -10, -10));
    EXPECT_EQ(data.getMaximum(), kVectorF3(10, 10, 10));
    float x = 0, y = 0;
    data.celltoWorld(0, 0, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-10.0f, -10.0f));
    // Cells 0 and 63 lie exactly on the two edges, so neighbours are 20 / 63 apart, about 0.317,
    // and not 20 / 64.
    data.celltoWorld(63, 63, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10.0f, 10.0f));
    std::uint32_t column = 0, row = 0;
    // x = 0 lies halfway, at 10 / 20 * 63 = 31.5, and is cut to 31. y = 20 lies outside the extent
    // and is clamped to the last row.
    data.worldToCell(0.0f, 20.0f, column, row);
    EXPECT_EQ(column, 31u);
    EXPECT_EQ(row, 63u);

    kVectorF3 positions[4];
    std::uint32_t count = 0;
    ASSERT_TRUE(data.getNextCell(positions, count));
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(positions[0].x, -10.0f, 1e-5f);
    EXPECT_NEAR(positions[0].y, -10.0f, 1e-5f);
    // The position is 15 above the floor it was found on, here 0 + 15.
    EXPECT_NEAR(positions[0].z, 15.0f, 1e-4f);
    // The first cell's measurements, with counts that do not fit the file.
    data.reportViewResults(VIEW_POSITIVE_X, 1000, 500, 70000, 0.0166667, 300, 7);
    // Both reports come before the next getNextCell(), so they belong to cell (0, 0), whose record
    // is checked below.
    data.reportCellResults(0.25, 123456);
    for (int i = 1; i < 32; ++i)
        ASSERT_TRUE(data.getNextCell(positions, count));
    // One call above and 31 in the loop make 32 of 4096 cells: 32 / 4096 = 0.0078125.
    EXPECT_FLOAT_EQ(data.getCompletionPercentage(), 0.0078125f);
    int visited = 32;
    while (data.getNextCell(positions, count))
        ++visited;
    EXPECT_EQ(visited, 64 * 64);
    EXPECT_TRUE(data.isFinished());
    EXPECT_FALSE(data.getNextCell(positions, count));
    const ktArray<aLevelProfileData::aCellData>& cells = data.getCells();
    // Row 0 runs from column 0 to 63, row 1 back from 63 to 0, and row 2 forward again, so the
    // column stays the same wherever the row changes.
    EXPECT_EQ(cellAt(cells, 63), std::make_pair(63, 0));
    EXPECT_EQ(cellAt(cells, 64), std::make_pair(63, 1));
    EXPECT_EQ(cellAt(cells, 127), std::make_pair(0, 1));
    EXPECT_EQ(cellAt(cells, 128), std::make_pair(0, 2));

    // The test never calls save(): the walk itself wrote the file on reaching its end.
    const std::vector<unsigned char> b = readBack();
    // A record takes 76 bytes: 4 for column and row, four views of 16, and 8 for the cell's
    // totals. With the 64-byte header that makes 311360 bytes.
    ASSERT_EQ(b.size(), 64u + 76u * 4096u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "QVPD");
    // Big-endian words after the four-byte tag; floats are stored as their bits. 0xC1200000 is -10
    // and 0x41200000 is 10, the two corners, each followed by a zero word; 0x3F000000 is 0.5 and
    // 0x42C80000 is 100, as given to initialise().
    const std::uint32_t header[] = {1,          64,         4096,       0xC1200000, 0xC1200000,
                                    0xC1200000, 0,          0x41200000, 0x41200000, 0x41200000,
                                    0,          0x3F000000, 0x42C80000, 3,          0};
    for (std::size_t i = 0; i < std::size(header); ++i)
        EXPECT_EQ(be32(b, 4 + 4 * i), header[i]) << "header word at " << 4 + 4 * i;
    const std::size_t r = 64;
    EXPECT_EQ(be16(b, r), 0u);
    EXPECT_EQ(be16(b, r + 2), 0u);
    EXPECT_EQ(be32(b, r + 4), 1000u);
    EXPECT_EQ(be32(b, r + 8), 500u);
    // 0.0166667 times 1000 is 16.6667, and the fraction is dropped.
    EXPECT_EQ(be32(b, r + 12), 16u);
    // 70000 does not fit 16 bits and 300 does not fit 8, so each is held at its field's maximum,
    // 65535 and 255, instead of wrapping round.
    EXPECT_EQ(be16(b, r + 16), 0xFFFFu);
    EXPECT_EQ(b[r + 18], 0xFFu);
    EXPECT_EQ(b[r + 19], 7u);
    // The other three views, 3 * 16 = 48 bytes, were not reported and stay zero.
    for (std::size_t at = r + 20; at < r + 68; ++at)
        EXPECT_EQ(b[at], 0u) << at;
    EXPECT_EQ(be32(b, r + 68), 250u);
    EXPECT_EQ(be32(b, r + 72), 123456u);
    // The second record is the cell that follows in row 0.
    EXPECT_EQ(be16(b, r + 76), 1u);
    EXPECT_EQ(be16(b, r + 78), 0u);
}

TEST_F(ProfileWorld, FiveStackedFloorsGiveTheFirstFourHits)
{
    const float tops[] = {5.0f, 3.0f, 1.0f, -1.0f, -3.0f};
    for (float top : tops)
        floor(top);
    aLevelProfileData data;
    start(data, kTokenPath((temp / "stack.tpf").c_str()));
    kVectorF3 positions[4];
    std::uint32_t count = 0;
    ASSERT_TRUE(data.getNextCell(positions, count));
    // Five floors lie below the cell, but the count stops at four, the size of the caller's array.
    ASSERT_EQ(count, 4u);
    std::vector<float> heights;
    for (const kVectorF3& p : positions)
        heights.push_back(p.z);
    // The order of the hits is left open, so each height is matched against any floor top plus 15.
    for (float h : heights)
    {
        bool known = false;
        for (float top : tops)
            known = known || std::fabs(h - (top + 15.0f)) < 1e-3f;
        EXPECT_TRUE(known) << h;
    }
    std::sort(heights.begin(), heights.end());
    // After sorting, equal heights would be neighbours. Finding none shows that the four hits come
    // from four different floors.
    EXPECT_EQ(std::adjacent_find(heights.begin(), heights.end()), heights.end());
}

TEST_F(ProfileWorld, ANarrowFloorLeavesOtherCellsOutAndNoObjectGivesTheHeaderAlone)
{
    // Floor under the middle only: corner cells find nothing and get no record.
    floor(0.0f, 2.0f);
    aLevelProfileData data;
    start(data, kTokenPath((temp / "narrow.tpf").c_str()));
    kVectorF3 positions[4];
    std::uint32_t count = 0;
    ASSERT_TRUE(data.getNextCell(positions, count));
    // The first call already returns a cell above the floor, which spans -2 to 2: the walk passes
    // over cells without a hit instead of returning them with a count of zero.
    EXPECT_GE(positions[0].x, -2.0f);
    EXPECT_LE(positions[0].x, 2.0f);
    EXPECT_GE(positions[0].y, -2.0f);

    aLevelProfileData empty;
    empty.initialise(64, ktArray<kVectorF3>(), ktArray<float>(), kTokenPath((temp / "empty.tpf").c_str()),
                     0.5f, 100.0f, *collision, 1);
    // With no objects there is nothing to walk, so the first call already reports the end.
    EXPECT_FALSE(empty.getNextCell(positions, count));
    ktArray<char> bytes;
    empty.serialise(bytes);
    ASSERT_EQ(bytes.getCount(), 64);
    // The last byte of the big-endian word at offset 12, the one that held 4096 in the full walk.
    EXPECT_EQ(bytes[15], 0);
}

TEST_F(ProfileWorld, AResultsFileThatCannotBeWrittenIsReported)
{
    floor(0.0f);
    aLevelProfileData data;
    start(data, kTokenPath((temp / "missing/folder/out.tpf").c_str()));
    // The folders in the path do not exist and save() does not make them, so opening the file
    // fails and the result is false.
    EXPECT_FALSE(data.save());
}

TEST(LevelProfileData, ResultsPathsComeOnlyFromPlainLevelNames)
{
    struct tCase
    {
        const char* name;
        bool ok;
    };
    // The name becomes part of a path, so separators, a drive colon and two dots in a row are
    // refused, even inside a name such as A..B.
    const tCase cases[] = {{"GOLDMINE", true},   {"", false},           {"..", false},     {"A..B", false},
                           {"SUB/LEVEL", false}, {"SUB\\LEVEL", false}, {"C:LEVEL", false}};
    for (const tCase& c : cases)
    {
        kTokenPath path;
        EXPECT_EQ(aLevelProfileData::makeOutputPath(kToken(c.name), path), c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(path, kTokenPath("GOLDMINE.TPF"));
        }
    }
}

TEST(LevelProfileData, ViewVectorsLookAlongTheFourAxesWithZUp)
{
    const kVectorF3 expected[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int d = 0; d < 4; ++d)
    {
        kVectorF3 direction, up;
        aLevelProfileData::getViewVectors(d, direction, up);
        EXPECT_EQ(direction, expected[d]) << d;
        EXPECT_EQ(up, kVectorF3(0, 0, 1)) << d;
    }
    kVectorF3 direction(7, 7, 7), up(7, 7, 7);
    // Index 4 is past the last view. The sevens show that both outputs are left untouched, so a
    // caller must not count on them being set.
    aLevelProfileData::getViewVectors(4, direction, up);
    EXPECT_EQ(direction, kVectorF3(7, 7, 7));
    EXPECT_EQ(up, kVectorF3(7, 7, 7));
}
} // namespace
