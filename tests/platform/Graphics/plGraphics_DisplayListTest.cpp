/*
 * Records GX vertex calls and raw writes into byte buffers, replays the bytes, and checks the
 * result against call logs, recorded draws, raw bytes and the error count. A list holds commands,
 * counts and vertex data but no layout, so the descriptors and formats in force at replay decide
 * how its bytes are split. Tests that compare logs therefore set the layout, record, clear the log
 * and only then replay. Others feed hand-written bytes straight to the replayer, and the last one
 * compares its two ways of building vertices. All of this works on state shared through the pl
 * functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_DisplayList.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Graphics/plGraphics_State.h"

namespace
{

// The layout, the draws and the error count are global to pl, so they are reset on both sides of a
// test: before it, against what ran earlier, and after it, for whatever runs next.
struct DisplayLists : ::testing::Test
{
    void SetUp() override { pl::gxResetState(); }
    void TearDown() override { pl::gxResetState(); }
};

// The log from the first entry named first on.
std::vector<std::string> callsFrom(const std::string& first)
{
    // The result is a copy, so a caller can keep the recorded calls, clear the log and compare
    // afterwards. Searching backwards from position 0 can match only at the start of an entry,
    // which makes this a prefix test.
    const std::vector<std::string>& log = pl::gxGetCallLog();
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind(first, 0) == 0)
            return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(i), log.end());
    // With no match the answer is empty, so a replay that logged nothing shows up as a failed
    // comparison.
    return {};
}

// A baked triangle: float positions, an RGBA8 colour and texture
// coordinates as signed 16-bit fixed point, all sent directly.
TEST_F(DisplayLists, ABakedListIsSizedAsTheEngineSizesItAndReplaysAsTheSameCalls)
{
    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_CLR0, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_CLR0, pl::GX_CLR_RGBA, pl::GX_RGBA8, 0);
    // Twelve fraction bits make the raw value 4096 stand for 1.0. The log and the list keep the
    // raw integers, so the fraction does not appear in the expected calls.
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_S16, 12);

    // The engine allocates per vertex 12 + 4 + 4 bytes and 35 for the
    // command and padding, rounded up to 32: 3 x 20 + 35 = 95 -> 96. The
    // list uses the command's 3 bytes and 60 of vertices, padded to 64.
    alignas(32) std::uint8_t list[96] = {};
    pl::gxBeginDisplayList(list, sizeof list);
    pl::gxResetWriteGatherPipe();
    pl::gxBegin(pl::GX_TRIANGLES, 0, 3);
    const float p[3][3] = {{0.0f, 1.5f, -2.0f}, {1024.0f, 0.0f, 0.25f}, {-3.0f, 7.0f, 0.0f}};
    for (int v = 0; v < 3; ++v)
    {
        pl::gxPosition3f32(p[v][0], p[v][1], p[v][2]);
        pl::gxColor4u8(255, static_cast<std::uint8_t>(v), 0, 128);
        // The first coordinate runs 0, -4096, -8192, so two of the three vertices need their sign
        // kept.
        pl::gxTexCoord2s16(static_cast<std::int16_t>(-4096 * v), 4096);
    }
    pl::gxEnd();
    const std::uint32_t used = pl::gxEndDisplayList();
    ASSERT_EQ(used, 64u);
    // The command byte is the primitive in the high bits and the vertex format in the low three.
    // The next two bytes are the vertex count, high byte first.
    EXPECT_EQ(list[0], 0x90) << "triangles, format 0";
    EXPECT_EQ(list[1], 0);
    EXPECT_EQ(list[2], 3);
    EXPECT_EQ((std::vector<std::uint8_t>(list + 3, list + 7)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Bytes 3 to 6 are the first vertex's x, so its y of 1.5 begins at byte 7.
    EXPECT_EQ((std::vector<std::uint8_t>(list + 7, list + 11)), (std::vector<std::uint8_t>{0x3F, 0xC0, 0, 0}))
        << "1.5 big-endian";
    // The command and vertices fill 3 + 60 = 63 bytes, which leaves this last byte as the whole of
    // the padding.
    EXPECT_EQ(list[63], 0) << "padding is no-operations";
    EXPECT_TRUE(pl::gxGetDraws().empty()) << "recording a list draws nothing";

    // Starting at GXBegin leaves out the set-up calls and the start of the recording, which a
    // replay does not repeat.
    const std::vector<std::string> recorded = callsFrom("GXBegin(");
    ASSERT_EQ(recorded.size(), 1u + 3 * 3 + 2); // begin, three calls a vertex, end, end list
    // Without this, the search after the replay would find the recorded GXBegin first and compare
    // the recording with itself.
    pl::gxClearCallLog();
    pl::gxCallDisplayList(list, used);
    std::vector<std::string> replayed = callsFrom("GXBegin(");
    // The recording ends with the call that closed the list. A replay has no such call, so the
    // entry is added by hand to make the two logs comparable.
    replayed.push_back("GXEndDisplayList()");
    EXPECT_EQ(replayed, recorded);
    EXPECT_EQ(replayed[1], "GXPosition3f32(0, 1.5, -2)");
    EXPECT_EQ(replayed[3], "GXTexCoord2s16(0, 4096)");
    // Each vertex logs three calls after the GXBegin at index 0, so index 6 is the second vertex's
    // texture coordinate.
    EXPECT_EQ(replayed[6], "GXTexCoord2s16(-4096, 4096)") << "signed values come back signed";
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].primitive, pl::GX_TRIANGLES);
    EXPECT_EQ(pl::gxGetDraws()[0].vertices.size(), 3u);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

// The engine's format-only change: a copy of an indexed list with its first
// byte rewritten for vertex format 1, whose normal is the normal-binormal-
// tangent set.
TEST_F(DisplayLists, PatchingTheFirstByteReplaysThroughTheOtherFormat)
{
    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_INDEX16);
    pl::gxSetVtxDesc(pl::GX_VA_NRM, pl::GX_INDEX16);
    alignas(32) std::uint8_t list[64] = {};
    pl::gxBeginDisplayList(list, sizeof list);
    pl::gxBegin(pl::GX_TRIANGLES, 0, 3);
    for (std::uint16_t i = 0; i < 3; ++i)
    {
        // Indices from 300 need both bytes (300 is 0x012C), so a lost or swapped byte would change
        // the logged value.
        pl::gxPosition1x16(static_cast<std::uint16_t>(i + 300));
        pl::gxNormal1x16(i);
    }
    pl::gxEnd();
    // Allocated as 3 x (2 + 2) + 35 = 47 -> 64.
    ASSERT_EQ(pl::gxEndDisplayList(), 32u) << "used bytes: 3 + 12, padded to 32";

    // 0x90 with format 1 in its low bits. The count and the indices stay as recorded, so the new
    // layout must take the same 4 bytes a vertex.
    list[0] = 0x91;
    // The plain normal has to go off as the set comes on. With both on, a vertex would take a
    // third index and the replay would read the remaining bytes out of step.
    pl::gxSetVtxDesc(pl::GX_VA_NRM, pl::GX_NONE);
    pl::gxSetVtxDesc(pl::GX_VA_NBT, pl::GX_INDEX16);
    // GX_NRM_NBT reads the whole set through one index, which matches the single 16-bit normal
    // index in the list. GX_NRM_NBT3 would need three.
    pl::gxSetVtxAttrFmt(1, pl::GX_VA_NBT, pl::GX_NRM_NBT, pl::GX_F32, 0);
    pl::gxClearCallLog();
    pl::gxCallDisplayList(list, 32);
    // The log gives primitive and format separately: the primitive is still 144 (0x90), and the
    // patched bit appears only as format 1.
    const std::vector<std::string> expected = {
        "GXBegin(144, 1, 3)", "GXPosition1x16(300)", "GXNormal1x16(0)", "GXPosition1x16(301)",
        "GXNormal1x16(1)",    "GXPosition1x16(302)", "GXNormal1x16(2)", "GXEnd()",
    };
    EXPECT_EQ(callsFrom("GXBegin("), expected);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].vtxFormat, 1u);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

TEST_F(DisplayLists, RawRegisterCommandsKeepTheirBytes)
{
    // The two commands take 5 + 9 = 14 bytes, and the rest of the 32 is padding.
    alignas(32) std::uint8_t list[32] = {};
    pl::gxBeginDisplayList(list, sizeof list);
    pl::gxWriteU8(0x61);
    pl::gxWriteU32(0x2402C004);
    pl::gxWriteU8(0x10);
    // The upper half of this word is the number of data words less one. Zero there means one word
    // follows, so the replay must end the command after the next write.
    pl::gxWriteU32(0x00001006);
    pl::gxWriteU32(0x00084400);
    ASSERT_EQ(pl::gxEndDisplayList(), 32u);
    EXPECT_EQ((std::vector<std::uint8_t>(list, list + 5)),
              (std::vector<std::uint8_t>{0x61, 0x24, 0x02, 0xC0, 0x04}));
    // This compares the widths of the writes as well as their values: the replay has to split the
    // bytes into the same 8-bit and 32-bit writes.
    const std::vector<std::string> recorded = callsFrom("GXWGFifo");
    pl::gxClearCallLog();
    pl::gxCallDisplayList(list, 32);
    std::vector<std::string> replayed = callsFrom("GXWGFifo");
    replayed.push_back("GXEndDisplayList()");
    EXPECT_EQ(replayed, recorded);
}

TEST_F(DisplayLists, AListThatDoesNotFitAnswersZero)
{
    alignas(32) std::uint8_t list[32] = {};
    // A 16-bit index a vertex makes the list 3 + 20 x 2 = 43 bytes, more than the buffer's 32. The
    // answer is then zero, not the size of the part that fitted.
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_INDEX16);
    pl::gxBeginDisplayList(list, sizeof list);
    pl::gxBegin(pl::GX_POINTS, 0, 20);
    for (std::uint16_t i = 0; i < 20; ++i)
        pl::gxPosition1x16(i);
    pl::gxEnd();
    EXPECT_EQ(pl::gxEndDisplayList(), 0u);
}

TEST_F(DisplayLists, CorruptListsStopAtTheFaultWithItsOffset)
{
    // The layout fixes what counts as cut short: each vertex needs 12 bytes, so a one-vertex
    // primitive followed by two bytes is incomplete.
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
    struct tCase
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // The offset in a message is that of the command's first byte, not of the place where the
    // bytes ran out. Leading zeros are no-operations and still count, hence bytes 2 and 1. The
    // transform load announces two words and carries one. The call of another list has all its 9
    // bytes and is refused for what it is.
    const std::vector<tCase> cases = {
        {"unknown command", {0x00, 0x00, 0x77}, "an unknown command at byte 2"},
        {"primitive short of its vertices",
         {0x90, 0x00, 0x01, 0x3F, 0x80},
         "a primitive cut short at byte 0"},
        {"primitive short of its count", {0x00, 0x98, 0x00}, "a primitive cut short at byte 1"},
        {"register command cut short", {0x61, 0x24, 0x00}, "a register command cut short at byte 0"},
        {"transform load short of its words",
         {0x10, 0x00, 0x01, 0x10, 0x00, 0, 0, 0, 0},
         "a register command cut short at byte 0"},
        {"call of another list", {0x40, 0, 0, 0, 0, 0, 0, 0, 32}, "a call of another display list at byte 0"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(
            pl::gxReplayDisplayList(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), &error));
        EXPECT_EQ(error, c.error);
    }
    // gxReplayDisplayList returns its failure and a message, while gxCallDisplayList reports
    // through the error count. Reading the count here keeps the check independent of whatever the
    // loop above added.
    const std::uint32_t before = pl::gxGetErrorCount();
    const std::uint8_t bad[] = {0x77};
    pl::gxCallDisplayList(bad, 1);
    EXPECT_EQ(pl::gxGetErrorCount(), before + 1);
    // Nothing was reset since the loop, so this also shows that the primitives cut short there
    // left no partial draw behind.
    EXPECT_TRUE(pl::gxGetDraws().empty());
}

} // namespace

namespace
{

// Float bytes may spell anything: the draw record keeps them saturated.
TEST_F(DisplayLists, FloatPositionsOutsideTheIntegersAreKeptSaturated)
{
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
    // The list is 3 + 12 = 15 bytes without padding: a replay does not need a length that is a
    // multiple of 32.
    const std::uint8_t list[] = {0xB8, 0x00, 0x01,     // one point
                                 0x7F, 0xC0, 0,    0,  // NaN
                                 0x7F, 0x80, 0,    0,  // infinity
                                 0xFF, 0x80, 0,    0}; // minus infinity
    std::string error;
    EXPECT_TRUE(pl::gxReplayDisplayList(list, sizeof list, &error)) << error;
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    const pl::GxVertex& v = pl::gxGetDraws()[0].vertices.at(0);
    // In C++, converting a NaN or an out-of-range float to an integer is undefined, so these
    // integer fields need a rule of their own: NaN becomes 0 and the infinities become the limits.
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, INT32_MAX);
    EXPECT_EQ(v.z, INT32_MIN);
}

} // namespace

namespace
{

// Every direct form and both index sizes go into a list's bytes and come
// back as the same call, values and signs intact.
TEST_F(DisplayLists, EveryVertexFormRoundTripsThroughTheBytes)
{
    struct tCase
    {
        std::uint32_t attr, count, type;
        // These are the arguments of one call, not the components of the datum: a GX_RGB565 colour
        // is one 16-bit value, a GX_RGBA6 colour three bytes. A double holds each of them exactly,
        // including 1e10 as a float.
        std::vector<double> values; // one call's
        const char* call;
        std::uint32_t bytes; // the vertex's bytes
    };
    const std::vector<tCase> cases = {
        {pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_U8, {1, 2, 255}, "GXPosition3u8(1, 2, 255)", 3},
        {pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_S8, {-128, 0, 127}, "GXPosition3s8(-128, 0, 127)", 3},
        {pl::GX_VA_POS, pl::GX_POS_XY, pl::GX_U16, {65535, 7}, "GXPosition2u16(65535, 7)", 4},
        {pl::GX_VA_POS,
         pl::GX_POS_XYZ,
         pl::GX_S16,
         {-32768, 1, 32767},
         "GXPosition3s16(-32768, 1, 32767)",
         6},
        {pl::GX_VA_POS, pl::GX_POS_XY, pl::GX_F32, {-0.5, 1e10}, "GXPosition2f32(-0.5, 1e+10)", 8},
        {pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_S8, {-64, 64, 0}, "GXNormal3s8(-64, 64, 0)", 3},
        {pl::GX_VA_TEX0 + 3, pl::GX_TEX_S, pl::GX_S16, {-2}, "GXTexCoord1s16(-2)", 2},
        {pl::GX_VA_TEX0 + 7, pl::GX_TEX_ST, pl::GX_U8, {9, 200}, "GXTexCoord2u8(9, 200)", 2},
        {pl::GX_VA_CLR0, pl::GX_CLR_RGB, pl::GX_RGB565, {0xF81F}, "GXColor1u16(63519)", 2},
        {pl::GX_VA_CLR0, pl::GX_CLR_RGB, pl::GX_RGB8, {1, 2, 3}, "GXColor3u8(1, 2, 3)", 3},
        {pl::GX_VA_CLR1, pl::GX_CLR_RGB, pl::GX_RGBX8, {1, 2, 3, 0}, "GXColor4u8(1, 2, 3, 0)", 4},
        {pl::GX_VA_CLR0, pl::GX_CLR_RGBA, pl::GX_RGBA4, {0x1234}, "GXColor1u16(4660)", 2},
        {pl::GX_VA_CLR0, pl::GX_CLR_RGBA, pl::GX_RGBA6, {0x12, 0x34, 0x56}, "GXColor3u8(18, 52, 86)", 3},
        {pl::GX_VA_CLR0, pl::GX_CLR_RGBA, pl::GX_RGBA8, {4, 3, 2, 1}, "GXColor4u8(4, 3, 2, 1)", 4},
        {pl::GX_VA_PNMTXIDX, 0, pl::GX_U8, {27}, "GXMatrixIndex1x8(27)", 1},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        // SetUp runs once for the whole table, so each case resets by itself. Otherwise the
        // attribute of the case before would still be part of the vertex.
        pl::gxResetState();
        // Every vertex has a position: an 8-bit index here, unless the
        // position itself is the form under test.
        const bool position = c.attr == pl::GX_VA_POS;
        if (!position)
            pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_INDEX8);
        pl::gxSetVtxDesc(c.attr, pl::GX_DIRECT);
        // A format other than 0 checks that the number passes through the command byte: 184 | 3 is
        // written, and 184 and 3 are logged apart.
        pl::gxSetVtxAttrFmt(3, c.attr, c.count, c.type, 0);
        alignas(32) std::uint8_t list[64] = {};
        pl::gxBeginDisplayList(list, sizeof list);
        pl::gxBegin(pl::GX_POINTS, 3, 1);
        std::vector<std::string> expected = {"GXBegin(184, 3, 1)"};
        // A matrix index comes before the position, every other datum after.
        if (!position && c.attr != pl::GX_VA_PNMTXIDX)
        {
            // Calls must follow the order in which the vertex's data lie in the list, because the
            // replay reads them back in that order and the log is compared entry by entry.
            pl::gxPosition1x8(5);
            expected.push_back("GXPosition1x8(5)");
        }
        pl::gxVertexValues(c.attr, c.values.data(), static_cast<std::uint32_t>(c.values.size()), c.type);
        expected.push_back(c.call);
        if (c.attr == pl::GX_VA_PNMTXIDX)
        {
            pl::gxPosition1x8(5);
            expected.push_back("GXPosition1x8(5)");
        }
        pl::gxEnd();
        expected.push_back("GXEnd()");
        // The largest vertex in the table has 8 bytes, so even 3 + 8 = 11 fits the first block of
        // 32.
        ASSERT_EQ(pl::gxEndDisplayList(), 32u);
        EXPECT_EQ(pl::gxGetErrorCount(), 0u) << "the calls match their formats";
        // No-operations follow exactly the vertex's bytes.
        const std::uint32_t used = 3 + c.bytes + (position ? 0 : 1);
        EXPECT_EQ(std::vector<std::uint8_t>(list + used, list + 32), std::vector<std::uint8_t>(32 - used, 0));
        pl::gxClearCallLog();
        std::string error;
        ASSERT_TRUE(pl::gxReplayDisplayList(list, 32, &error)) << error;
        // The whole log is compared, so the replay may add no entry of its own around the
        // primitive's calls.
        EXPECT_EQ(pl::gxGetCallLog(), expected);
    }
    // Indexed: 8- and 16-bit indices.
    pl::gxResetState();
    // No format is set here: the descriptor alone gives the size of an index, and the replay logs
    // indices without reading an array.
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_INDEX8);
    pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_INDEX16);
    alignas(32) std::uint8_t list[32] = {};
    pl::gxBeginDisplayList(list, sizeof list);
    pl::gxBegin(pl::GX_LINES, 0, 2);
    pl::gxPosition1x8(250);
    // 40000 is 0x9C40, above the signed 16-bit range, so it comes back right only if indices are
    // read as unsigned.
    pl::gxTexCoord1x16(40000);
    pl::gxPosition1x8(3);
    pl::gxTexCoord1x16(4);
    pl::gxEnd();
    ASSERT_EQ(pl::gxEndDisplayList(), 32u);
    EXPECT_EQ((std::vector<std::uint8_t>(list, list + 9)),
              (std::vector<std::uint8_t>{0xA8, 0, 2, 250, 0x9C, 0x40, 3, 0, 4}));
    pl::gxClearCallLog();
    pl::gxCallDisplayList(list, 32);
    const std::vector<std::string> expected = {"GXBegin(168, 0, 2)",    "GXPosition1x8(250)",
                                               "GXTexCoord1x16(40000)", "GXPosition1x8(3)",
                                               "GXTexCoord1x16(4)",     "GXEnd()"};
    EXPECT_EQ(callsFrom("GXBegin("), expected);
}

} // namespace

namespace
{

// Whether two vertices hold the same bytes, field by field (floats as
// bits: a list's floats may be anything).
bool sameVertex(const pl::GxVertex& a, const pl::GxVertex& b)
{
    // Comparing bits matters because a NaN never equals itself and -0 equals 0. Going field by
    // field keeps padding bytes out of the comparison.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.s == b.s && a.t == b.t &&
           std::memcmp(a.position, b.position, sizeof a.position) == 0 &&
           std::memcmp(a.normal, b.normal, sizeof a.normal) == 0 &&
           std::memcmp(a.binormal, b.binormal, sizeof a.binormal) == 0 &&
           std::memcmp(a.tangent, b.tangent, sizeof a.tangent) == 0 && a.color[0] == b.color[0] &&
           a.color[1] == b.color[1] && std::memcmp(a.texCoord, b.texCoord, sizeof a.texCoord) == 0 &&
           a.posMatrix == b.posMatrix && std::memcmp(a.texMatrix, b.texMatrix, sizeof a.texMatrix) == 0;
}

// A backend that keeps no record of the calls (the game's) has a list's
// primitives decoded without making the vertex calls: the vertices, the
// FIFO's commands and the errors are those the calls give, for every kind
// of layout: direct and indexed data of each type, matrix indices, both
// colours, texture coordinates named out of order, the three normal forms,
// and a layout without a position (which the calls refuse).
TEST_F(DisplayLists, AListDecodedWithoutItsCallsBuildsWhatTheCallsBuild)
{
    struct tAttr
    {
        std::uint32_t attr, desc, count, type, fraction;
    };
    struct tCase
    {
        const char* name;
        std::vector<tAttr> attrs;
        // This sets how many random bytes the list gets, so it must agree with attrs. A direct
        // datum counts its own size, an index 1 or 2 bytes whatever its array holds: the second
        // case is 2 + 1 + 2 + 2 + 1 = 8.
        std::uint32_t vertexBytes; // from the formats: a vertex's bytes in the list
    };
    using namespace pl;
    // The final check takes a case whose first attribute is GX_VA_CLR0 to be the one without a
    // position, so a case that has a position must not begin with that colour.
    const std::vector<tCase> cases = {
        {"direct floats",
         {{GX_VA_POS, GX_DIRECT, GX_POS_XYZ, GX_F32, 0},
          {GX_VA_NRM, GX_DIRECT, GX_NRM_XYZ, GX_F32, 0},
          {GX_VA_CLR0, GX_DIRECT, GX_CLR_RGBA, GX_RGBA8, 0},
          {GX_VA_TEX0, GX_DIRECT, GX_TEX_ST, GX_F32, 0}},
         12 + 12 + 4 + 8},
        {"indexed fixed point",
         {{GX_VA_POS, GX_INDEX16, GX_POS_XYZ, GX_S16, 5},
          {GX_VA_NRM, GX_INDEX8, GX_NRM_XYZ, GX_S16, 0},
          {GX_VA_CLR0, GX_INDEX16, GX_CLR_RGBA, GX_RGBA8, 0},
          {GX_VA_TEX0, GX_INDEX16, GX_TEX_ST, GX_S16, 10},
          {GX_VA_TEX0 + 1, GX_INDEX8, GX_TEX_ST, GX_U8, 3}},
         2 + 1 + 2 + 2 + 1},
        {"matrix indices and two colours",
         {{GX_VA_PNMTXIDX, GX_DIRECT, 0, GX_U8, 0},
          {GX_VA_TEX0MTXIDX, GX_DIRECT, 0, GX_U8, 0},
          {GX_VA_TEX0MTXIDX + 1, GX_DIRECT, 0, GX_U8, 0},
          {GX_VA_POS, GX_INDEX8, GX_POS_XY, GX_F32, 0},
          {GX_VA_CLR0, GX_DIRECT, GX_CLR_RGB, GX_RGB565, 0},
          {GX_VA_CLR1, GX_INDEX8, GX_CLR_RGBA, GX_RGBA4, 0},
          {GX_VA_TEX0, GX_DIRECT, GX_TEX_S, GX_S8, 2},
          {GX_VA_TEX0 + 1, GX_DIRECT, GX_TEX_ST, GX_U16, 7}},
         1 + 1 + 1 + 1 + 2 + 1 + 1 + 4},
        {"a later coordinate alone and three normal indices",
         {{GX_VA_POS, GX_DIRECT, GX_POS_XYZ, GX_S8, 0},
          {GX_VA_NBT, GX_INDEX16, GX_NRM_NBT3, GX_S16, 0},
          {GX_VA_CLR0, GX_DIRECT, GX_CLR_RGB, GX_RGB8, 0},
          {GX_VA_TEX0 + 2, GX_INDEX16, GX_TEX_ST, GX_F32, 0}},
         3 + 3 * 2 + 3 + 2},
        {"direct normal, binormal and tangent",
         {{GX_VA_POS, GX_DIRECT, GX_POS_XYZ, GX_U16, 3},
          {GX_VA_NBT, GX_DIRECT, GX_NRM_NBT, GX_S8, 0},
          {GX_VA_CLR1, GX_DIRECT, GX_CLR_RGBA, GX_RGBA6, 0}},
         6 + 9 + 3},
        {"a normal and a normal set both sent",
         {{GX_VA_POS, GX_INDEX8, GX_POS_XYZ, GX_F32, 0},
          {GX_VA_NRM, GX_INDEX8, GX_NRM_XYZ, GX_F32, 0},
          {GX_VA_NBT, GX_INDEX8, GX_NRM_NBT, GX_F32, 0},
          {GX_VA_CLR0, GX_DIRECT, GX_CLR_RGB, GX_RGBX8, 0}},
         1 + 1 + 1 + 4},
        {"no position", {{GX_VA_CLR0, GX_DIRECT, GX_CLR_RGBA, GX_RGBA8, 0}}, 4},
    };
    // Arrays wide enough for any index, of bytes that spell anything.
    constexpr std::uint32_t STRIDE = 36;
    std::vector<std::uint8_t> arrays(65536u * STRIDE);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::uint32_t seed = 2024;
    auto nextByte = [&seed]
    {
        // Unsigned arithmetic wraps at 32 bits by definition. The top byte is used because the low
        // bits of such a generator repeat after short cycles.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (std::uint8_t& b : arrays)
        b = nextByte();
    constexpr std::uint16_t VERTICES = 5;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The command names vertex format 2, the one filled in below, and the count follows high
        // byte first.
        std::vector<std::uint8_t> list = {GX_TRIANGLESTRIP | 2, 0, VERTICES};
        for (std::uint32_t i = 0; i < VERTICES * c.vertexBytes; ++i)
            list.push_back(nextByte());
        // Rounds up to whole 32-byte blocks, with zeros as no-operations: the first case has 3 + 5
        // x 36 = 183 bytes and becomes 192.
        list.resize((list.size() + 31) / 32 * 32, 0);
        struct tResult
        {
            std::vector<GxDraw> draws;
            std::uint32_t queued = 0, errors = 0;
        } results[2];
        for (bool keepCalls : {true, false})
        {
            gxResetState();
            // This switch chooses the path under test: with the log kept the replay makes the
            // vertex calls, without it the primitive is decoded directly.
            gxSimKeepCallLog(keepCalls);
            // Vertices without matrix indices take their matrices from these settings, so both
            // paths must fall back to the same ones for sameVertex to hold.
            gxSetCurrentMtx(GX_PNMTX3);
            gxSetTexCoordGen(1, GX_TG_MTX2x4, GX_TG_TEX0 + 1, GX_TEXMTX0 + 12);
            // Position is switched off first so that the layout has one only where the case lists
            // it.
            gxSetVtxDesc(GX_VA_POS, GX_NONE);
            for (const tAttr& a : c.attrs)
            {
                gxSetVtxDesc(a.attr, a.desc);
                // Attributes below GX_VA_POS are matrix indices, a single byte each, and get no
                // format here.
                if (a.attr >= GX_VA_POS)
                    gxSetVtxAttrFmt(2, a.attr, a.count, a.type, a.fraction);
                gxSetArray(a.attr, arrays.data(), STRIDE);
            }
            // Held, the processor keeps one command for each datum's bytes.
            gxSimStallProcessor(true);
            std::string error;
            // The layout without a position must replay successfully too, since its bytes are well
            // formed; the refusal is looked for in the error count.
            EXPECT_TRUE(gxReplayDisplayList(list.data(), static_cast<std::uint32_t>(list.size()), &error))
                << error;
            tResult& r = results[keepCalls ? 0 : 1];
            r.draws = gxGetDraws();
            // Read before the processor is released below, because it would then work through the
            // queue.
            r.queued = gxSimQueuedCommands();
            r.errors = gxGetErrorCount();
            gxSimStallProcessor(false);
        }
        const tResult &calls = results[0], &decoded = results[1];
        ASSERT_EQ(calls.draws.size(), 1u);
        ASSERT_EQ(decoded.draws.size(), 1u);
        EXPECT_EQ(decoded.draws[0].primitive, calls.draws[0].primitive);
        EXPECT_EQ(decoded.draws[0].vtxFormat, calls.draws[0].vtxFormat);
        const std::vector<GxVertex>&a = calls.draws[0].vertices, &b = decoded.draws[0].vertices;
        // An assertion, because the loop indexes both vectors by the size of one.
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t v = 0; v < a.size(); ++v)
            EXPECT_TRUE(sameVertex(a[v], b[v])) << "vertex " << v;
        EXPECT_EQ(decoded.queued, calls.queued);
        EXPECT_EQ(decoded.errors, calls.errors);
        EXPECT_EQ(a.size(), c.attrs[0].attr == GX_VA_CLR0 ? 0u : VERTICES);
    }
    // The last pass left the log off and TearDown does not turn it on, so it is restored here for
    // tests that read the log.
    gxSimKeepCallLog(true);
}

} // namespace
