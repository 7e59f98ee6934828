// The trace description of an avatar type: outlines from runs of pool
// indices with their three messages, the arrays' sizes checked in order,
// ribbon sizes that 16-bit indices cannot reach refused, and a failed
// description keeping its reason to itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"
#include "aAvatarSystem_TraceItems.h"

namespace
{
using avvistest::longs;

// Checks the trace description at two levels: first the static buildOutlines alone, then
// initialise on a full item record, which also passes on the outline errors. The pool made here
// has four points whose x equals their index, so the x of an outline point tells which pool entry
// it came from. The fixture's record describes three valid traces, and the failure tests refill it
// with SetUp, spoil one or two items and load them into a new object. The reason for a refusal is
// read from getDiagnostic, not from the error string passed in.
ktArray<kVectorF3> pool4()
{
    ktArray<kVectorF3> out;
    for (int i = 0; i < 4; ++i)
        out.add(kVectorF3(static_cast<float>(i), 10.0f * static_cast<float>(i), 0.0f));
    return out;
}

// A run is a length followed by that many pool indices, repeated to the end. Here 3 takes 0, 1, 2
// and the next 2 takes 2, 3, which gives two outlines that share pool point 2.
TEST(TraceOutlines, RunsOfPoolIndicesBecomeOutlines)
{
    ktArray<ktArray<kVectorF3>> outlines;
    kString error;
    ASSERT_TRUE(
        aTraceComponentFoundation::buildOutlines(pool4(), longs({3, 0, 1, 2, 2, 2, 3}), outlines, error))
        << error.c_str();
    ASSERT_EQ(outlines.getCount(), 2);
    ASSERT_EQ(outlines[0].getCount(), 3);
    ASSERT_EQ(outlines[1].getCount(), 2);
    const float first[] = {0, 1, 2}, second[] = {2, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outlines[0][i].x, first[i]);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(outlines[1][i].x, second[i]);

    // The number in brackets is the position in the run and the last number is the value found
    // there. In {2, 0} the length asks for two indices and one is left, so position 0 is blamed,
    // not the end of the run. In the last case the first outline is good and the length 3 at
    // position 3 has only two indices after it. Pool indices must lie in 0 to 3, so 4 and -1 are
    // refused.
    struct
    {
        std::vector<std::int32_t> run;
        const char* message;
    } bad[] = {
        {{2, 0}, "invalid outline length too long traceSizeIndexs[0] 2"},
        {{0}, "invalid outline length traceSizeIndexs[0] 0"},
        {{-3, 1, 2, 3}, "invalid outline length traceSizeIndexs[0] -3"},
        {{1, 4}, "invalid outline vertex pool index traceSizeIndexs[1] 4"},
        {{1, -1}, "invalid outline vertex pool index traceSizeIndexs[1] -1"},
        {{2, 0, 1, 3, 1, 2}, "invalid outline length too long traceSizeIndexs[3] 3"},
    };
    for (const auto& c : bad)
    {
        ktArray<std::int32_t> run;
        for (std::int32_t v : c.run)
            run.add(v);
        kString message;
        EXPECT_FALSE(aTraceComponentFoundation::buildOutlines(pool4(), run, outlines, message)) << c.message;
        EXPECT_STREQ(message.c_str(), c.message);
    }
}

class TraceFoundation : public ::testing::Test
{
protected:
    // Three traces "swing" at power levels 1 to 3 on two bones, each of two
    // points and 4 rows.
    void SetUp() override
    {
        setItem(record, "traceNames", tokenList({"swing", "swing", "swing"}));
        // The arrays run in parallel: entry i of each one belongs to trace i.
        setItem(record, "tracePowerLevels", longs({1, 2, 3}));
        setItem(record, "traceBoneNames", tokenList({"hand", "hand", "foot"}));
        setItem(record, "traceVertexPool", pool4());
        // Three outlines of two points each: (0, 1), (1, 2) and (2, 3). The number of outlines has
        // to match the number of traces, not the length of this array.
        setItem(record, "traceSizeIndexs", longs({2, 0, 1, 2, 1, 2, 2, 2, 3}));
        setItem(record, "traceTextureNames", tokenList({"T\\A.TEX", "T\\B.TEX", "T\\C.TEX"}));
        setItem(record, "traceGlowTextureNames", tokenList({"G", "G", "G"}));
        setItem(record, "traceSegmentLengths", longs({4, 4, 4}));
        ktArray<float> alphas;
        alphas.add(0.5f);
        alphas.add(0.6f);
        alphas.add(0.7f);
        setItem(record, "traceAlphas", alphas);
        setItem(record, "traceRadius", 20.0f);
        ktArray<kVectorF3> emittances;
        for (int i = 0; i < 3; ++i)
            emittances.add(kVectorF3(1.0f, 0.5f, 0.25f * static_cast<float>(i)));
        setItem(record, "traceEmittances", emittances);
        setItem(record, "traceBlendModeSrc", std::int32_t{6});
        setItem(record, "traceBlendModeDst", std::int32_t{0});
    }
    bool load()
    {
        // The string starts with known text so that any write to it would show, whether the load
        // succeeds or fails.
        kString error("archetype text");
        const bool ok = foundation.initialise(record, world, error);
        EXPECT_STREQ(error.c_str(), "archetype text") << "the archetype's own text is never touched";
        return ok;
    }

    kItemArchetypeRecord record;
    aTraceComponentFoundation foundation;
    // The description does not need its world.
    kWorld world;
};

TEST_F(TraceFoundation, AWholeDescriptionLoads)
{
    ASSERT_TRUE(load()) << foundation.getDiagnostic().c_str();
    ASSERT_EQ(foundation.getTraceCount(), 3);
    // The argument is the index of the trace, not its power level: index 1 has level 2.
    EXPECT_EQ(foundation.getTracePower(1), 2);
    EXPECT_EQ(foundation.getTraceBoneName(2), kToken("foot"));
    EXPECT_EQ(foundation.getTraceOutline(2).getCount(), 2);
    EXPECT_EQ(foundation.getTraceOutline(2)[1].x, 3.0f);
    EXPECT_EQ(foundation.getTextureName(1), kTokenPath("T\\B.TEX"));
    EXPECT_EQ(foundation.getAlpha(2), 0.7f);
    // Blue was set to 0.25 * i, so trace 2 has 0.5. The item is a vector of three, and the
    // colour's alpha comes out as 1.
    EXPECT_EQ(foundation.getEmittance(2).b, 0.5f);
    EXPECT_EQ(foundation.getEmittance(2).a, 1.0f);
    EXPECT_EQ(foundation.getRadius(), 20.0f);
    EXPECT_EQ(foundation.getDestinationBlendMode(), 0);
}

TEST_F(TraceFoundation, ArraySizesAreCheckedInOrder)
{
    // Each case shortens the named arrays; the first in checking order wins.
    struct
    {
        // Where a case has two arrays, the one checked later is listed first, and the message must
        // name the second. Following the pairs gives the order: power levels, bone names and
        // segment lengths before the textures or alphas they are paired with, then glow textures
        // and alphas before emittances.
        std::vector<const char*> shortened;
        const char* message;
    } cases[] = {
        {{"traceAlphas", "traceBoneNames"}, "bone name array bad size"},
        {{"traceAlphas", "tracePowerLevels"}, "trace power level array bad size"},
        {{"traceTextureNames", "traceSegmentLengths"}, "trace segment count array bad size"},
        {{"traceEmittances", "traceSizeIndexs"}, "trace outline array bad size"},
        {{"traceAlphas", "traceTextureNames"}, "trace texture name array bad size"},
        {{"traceEmittances", "traceGlowTextureNames"}, "trace glow texture name array bad size"},
        {{"traceEmittances", "traceAlphas"}, "alpha colour array bad size"},
        {{"traceEmittances"}, "emittance colour array bad size"},
    };
    for (const auto& c : cases)
    {
        // Brings all arrays back to three entries, so only those named in this case are short.
        SetUp();
        for (const char* item : c.shortened)
        {
            const std::string name = item;
            // Each item keeps its own element type, so the size is the only thing wrong with it.
            // For traceSizeIndexs the run {1, 0} is well formed, one outline of pool point 0, and
            // so it fails on the count of outlines and not while being parsed.
            if (name == "traceBoneNames")
                setItem(record, item, tokenList({"hand"}));
            else if (name == "tracePowerLevels" || name == "traceSegmentLengths")
                setItem(record, item, longs({1}));
            else if (name == "traceSizeIndexs")
                setItem(record, item, longs({1, 0}));
            else if (name == "traceTextureNames" || name == "traceGlowTextureNames")
                setItem(record, item, tokenList({"X"}));
            else if (name == "traceAlphas")
                setItem(record, item, ktArray<float>());
            else
                setItem(record, item, ktArray<kVectorF3>());
        }
        aTraceComponentFoundation fresh;
        kString error;
        EXPECT_FALSE(fresh.initialise(record, world, error)) << c.message;
        EXPECT_STREQ(fresh.getDiagnostic().c_str(), c.message);
    }
}

TEST_F(TraceFoundation, NoNamesFailsWithoutAMessageAndMissingItemsAreNamed)
{
    // The one refusal here that gives no reason: a caller that gets false must be ready for an
    // empty diagnostic.
    setItem(record, "traceNames", ktArray<kToken>());
    EXPECT_FALSE(load());
    EXPECT_TRUE(foundation.getDiagnostic().isEmpty());

    SetUp();
    record.items.remove(record.items.find(kToken("traceRadius")));
    aTraceComponentFoundation fresh;
    kString error;
    EXPECT_FALSE(fresh.initialise(record, world, error));
    EXPECT_STREQ(fresh.getDiagnostic().c_str(), "Could not get item: traceRadius");

    SetUp();
    // The last index, 9 at position 8, is outside the pool of four, and buildOutlines' message
    // reaches the diagnostic unchanged.
    setItem(record, "traceSizeIndexs", longs({2, 0, 1, 2, 1, 2, 2, 2, 9}));
    aTraceComponentFoundation outlines;
    EXPECT_FALSE(outlines.initialise(record, world, error));
    EXPECT_STREQ(outlines.getDiagnostic().c_str(), "invalid outline vertex pool index traceSizeIndexs[8] 9");
}

TEST_F(TraceFoundation, RibbonsWithoutRowsOrBeyondSixteenBitIndicesAreRefused)
{
    // The limit is on rows times outline points: 32769 rows of two points need 65538 vertices,
    // whose highest index, 65537, no longer fits in 16 bits. One row is the least allowed.
    struct
    {
        std::int32_t rows;
        bool ok;
    } cases[] = {{0, false}, {-2, false}, {1, true}, {32768, true}, {32769, false}};
    for (const auto& c : cases)
    {
        SetUp();
        // Two points a row: 32768 rows use all 65536 indices.
        setItem(record, "traceSegmentLengths", longs({4, c.rows, 4}));
        // A new object for each case, so a diagnostic left by an earlier refusal cannot satisfy
        // the check below.
        aTraceComponentFoundation fresh;
        kString error;
        EXPECT_EQ(fresh.initialise(record, world, error), c.ok) << c.rows;
        if (!c.ok)
        {
            // The changed length is the middle one, so the message must carry index 1. Too few and
            // too many rows share the same text and differ only in the value.
            EXPECT_STREQ(fresh.getDiagnostic().c_str(),
                         ("trace segment count out of range traceSegmentLengths[1] " + std::to_string(c.rows))
                             .c_str());
        }
    }
}
} // namespace
