// The load screen's progress bar: the bar's extent for a progress, no rebuild
// for an unchanged progress, the pictures in turn across loads and the text
// from the "LOAD.XML" collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "game/PlayStates/aPlayStates_ComponentLoadProgressBar.h"
#include "support/kTestSupport_WorldRecordingRenderer.h"

namespace
{
using tUsage = aComponentLoadProgressBar::tGeometryUsage;
// Dividing by this undoes the bar's scaling of x: 640 / (640/480) is 480, so a vertex at x =
// -0.191667 reads back as -92 layout units.
constexpr float ASPECT = 640.0f / 480.0f;

// Geometry data that keeps the vertices and settings it was generated from.
struct tDescData : rectest::RecGeometryData
{
    using RecGeometryData::RecGeometryData;
    // Copied out of the description, so that a test can still measure the vertices after the
    // generate call has returned.
    std::vector<kVectorF3> points;
    // Starts outside the range of a real alpha, so data that was never generated cannot pass for
    // the 0.9 or 0.5 the test expects.
    float alpha = -1.0f;
    bool zWrite = false;
    void generate(const kGeometryDataDesc& desc) override
    {
        points.assign(desc.vertices, desc.vertices + desc.vertexCount);
        alpha = desc.alpha;
        zWrite = desc.zWrite;
    }
};

struct tDescRenderer : rectest::RecordingRenderer
{
    // Makes tDescData for every request, which is what makes the cast in dataOf valid. The data
    // list keeps ownership and the caller gets a plain pointer.
    kABCGeometryData* createGeometryData(const void*, unsigned long, const kTokenPath&, kABCHeap&) override
    {
        data.push_back(std::make_unique<tDescData>(nextId++));
        return data.back().get();
    }
};

// Puts the recording renderer in place for one scope. It must be declared before the bar, as in
// the test below, so that the bar is destroyed while this renderer is still the current one.
struct tDescRendererScope
{
    tDescRendererScope() : old(kRenderer::exchange(&renderer)) {}
    ~tDescRendererScope() { kRenderer::exchange(old); }
    tDescRenderer renderer;
    kABCRenderer* old;
};

// Valid only while a tDescRendererScope is active and the piece has geometry data: the cast is
// unchecked and the result is dereferenced.
const tDescData& dataOf(const aComponentLoadProgressBar& bar, tUsage::tEnum usage)
{
    return *static_cast<const tDescData*>(bar.getGeometryData(usage));
}

// The x extent of a piece's vertices, in layout units.
std::pair<float, float> xExtent(const aComponentLoadProgressBar& bar, tUsage::tEnum usage)
{
    // The limits start inverted so that the first vertex sets both. A piece without vertices
    // returns a left far greater than its right, which fails the checks.
    float lo = 1e9f, hi = -1e9f;
    for (const kVectorF3& p : dataOf(bar, usage).points)
    {
        lo = std::min(lo, p.x * 640.0f / ASPECT);
        hi = std::max(hi, p.x * 640.0f / ASPECT);
    }
    return {lo, hi};
}

TEST(LoadProgressBar, TheBarGrowsFromFivePercentToItsFullLength)
{
    struct tCase
    {
        float progress;
        float right;
    };
    // The bar runs from -92 to 92, 184 units. Progress p fills 0.05 + 0.95 * p of that: 0 gives
    // -92 + 9.2 = -82.8, and 0.5 gives the fraction 0.525, so 4.6.
    const tCase cases[] = {{0.0f, -82.8f}, {0.5f, -92.0f + 0.525f * 184.0f}, {1.0f, 92.0f}};
    for (const tCase& c : cases)
        EXPECT_NEAR(aComponentLoadProgressBar::barRightEdge(c.progress), c.right, 1e-4f) << c.progress;

    tDescRendererScope scope;
    aComponentLoadProgressBar bar;
    // No load has been started on this bar, so after the focus the picture piece alone is missing.
    bar.onFocus();
    for (int usage : {tUsage::BAR, tUsage::FRAME, tUsage::BAR_SHADOW})
        ASSERT_NE(bar.getGeometry(static_cast<tUsage::tEnum>(usage)), nullptr) << usage;
    EXPECT_EQ(bar.getGeometry(tUsage::PICTURE), nullptr);
    auto [left, right] = xExtent(bar, tUsage::BAR);
    EXPECT_NEAR(left, -92.0f, 1e-3f);
    EXPECT_NEAR(right, -82.8f, 1e-3f);
    auto [frameLeft, frameRight] = xExtent(bar, tUsage::FRAME);
    EXPECT_NEAR(frameLeft, -100.0f, 1e-3f);
    EXPECT_NEAR(frameRight, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(dataOf(bar, tUsage::BAR).alpha, 0.9f);
    EXPECT_TRUE(dataOf(bar, tUsage::BAR).zWrite);
    EXPECT_FLOAT_EQ(dataOf(bar, tUsage::BAR_SHADOW).alpha, 0.5f);
    EXPECT_FALSE(dataOf(bar, tUsage::BAR_SHADOW).zWrite);

    bar.update(1.0f);
    kABCGeometry* full = bar.getGeometry(tUsage::BAR);
    std::tie(left, right) = xExtent(bar, tUsage::BAR);
    EXPECT_NEAR(right, 92.0f, 1e-3f);
    // Pointer and count are compared together: a rebuild that kept the old data would raise the
    // count, even if the geometry's address stayed the same.
    const std::size_t made = scope.renderer.data.size();
    bar.update(1.0f);
    EXPECT_EQ(bar.getGeometry(tUsage::BAR), full);
    EXPECT_EQ(scope.renderer.data.size(), made);

    // Checked while the bar still lives, so the release is shown to come from losing the focus and
    // not from the destructor.
    bar.onDefocus();
    EXPECT_TRUE(scope.renderer.geometries.empty());
    EXPECT_TRUE(scope.renderer.data.empty());
}

using assettest::text;
using disctest::file;

const char* const kLanguages = R"(<ROOT>
  <LANGUAGE NAME="American English" COLLECTION_PATH="TEXT/US/" DIALOG_PATH="DIALOG/US"/>
</ROOT>)";

class LoadProgressBarDiscTest : public assettest::AssetFixture
{
protected:
    void SetUp() override
    {
        AssetFixture::SetUp();
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), *kMemorySystem::get().getDefaultHeap()));
    }
    // Called first by each test, since the disc differs between them. Null leaves LOAD.XML out.
    // The disc has to be started before the language system is initialised, because LANG.XML is
    // read from it.
    void begin(const char* loadTexts)
    {
        std::vector<pakformat::File> files{file("LANG.XML", text(kLanguages))};
        if (loadTexts)
            files.push_back(file("TEXT/US/LOAD.XML", text(loadTexts)));
        // Pictures the renderer cannot make anything of.
        for (int i = 0; i < 5; ++i)
            files.push_back(
                file(("GAMEDATA/VISUALS/LOADING/TS_0" + std::to_string(i) + ".NIF").c_str(), text("not a picture")));
        ASSERT_NO_FATAL_FAILURE(start(files));
        ASSERT_TRUE(aLanguageSystem::create("aLanguageSystem", *kMemorySystem::get().getDefaultHeap()));
        aLanguageSystem::get()->initialise("LANG.XML");
    }
    // The language override is global, so it is taken back here or it would carry over into later
    // tests.
    void TearDown() override
    {
        aLanguageSystem::destroy();
        kGuiSystem::destroy();
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        AssetFixture::TearDown();
    }
};

TEST_F(LoadProgressBarDiscTest, LoadsShowTheFivePicturesInTurn)
{
    begin(nullptr);
    // The counter runs for the whole program: bring it round to the first
    // picture.
    for (int i = 0; i < 5 && std::string(aComponentLoadProgressBar::nextPicturePath().c_str()) !=
                                 "GAMEDATA\\VISUALS\\LOADING\\TS_00.NIF";
         ++i)
    {
        // Each startLoad moves the counter on by one, while nextPicturePath only looks. If TS_03
        // is next, two passes bring the turn to TS_00, so five passes are enough from any start.
        aComponentLoadProgressBar bar;
        bar.startLoad(0.0f);
    }
    // The sixth name checks the wrap back to the first picture. Every load uses a new bar, so the
    // turn cannot be kept in the bar itself.
    const char* const expected[] = {"TS_00.NIF", "TS_01.NIF", "TS_02.NIF", "TS_03.NIF", "TS_04.NIF", "TS_00.NIF"};
    for (const char* name : expected)
    {
        aComponentLoadProgressBar bar;
        EXPECT_TRUE(bar.startLoad(0.0f));
        const kTokenPath wanted((std::string("GAMEDATA\\VISUALS\\LOADING\\") + name).c_str());
        bool found = false;
        for (int i = 0; i < 20 && !found; ++i)
        {
            // The load needs frames to run before it can end. The limit of 20 turns a load that
            // never ends into a failed check instead of a hang.
            frame();
            found = bar.load(0.0f);
        }
        // No picture can be made: the wait ends and nothing is shown.
        EXPECT_TRUE(found) << name;
        EXPECT_FALSE(bar.isPictureLoaded()) << name;
        ASSERT_NE(bar.getPicture(), nullptr) << name;
        EXPECT_EQ(bar.getPicture()->getPath(), wanted) << name;
    }
}

TEST_F(LoadProgressBarDiscTest, TheTextIsEntryZeroCentredAtDoubleScale)
{
    begin(R"(<ROOT><STRING ID="0" VALUE="Loading"/></ROOT>)");
    aComponentLoadProgressBar bar;
    bar.startLoad(0.0f);
    frame(0.1f, 5);
    bar.update(0.0f);
    ASSERT_NE(bar.getText(), nullptr);
    const kGuiText& t = *bar.getText();
    EXPECT_STREQ(t.m_text.c_str(), "Loading");
    EXPECT_FLOAT_EQ(t.m_scale, 2.0f);
    EXPECT_FLOAT_EQ(t.m_y, 0.8f);
    // The width comes from the text itself, so the check holds for any font: a width of 0.3 would
    // put the left edge at 0.35 and the right at 0.65.
    EXPECT_FLOAT_EQ(t.m_x, 0.5f - 0.5f * t.calculateDisplayLength(t.m_text));
}

TEST_F(LoadProgressBarDiscTest, AnEmptyEntryMakesNoText)
{
    // Entry 1 has text to show that an empty entry 0 is not replaced by another one. Both update
    // and onFocus run before the check, so neither may make the text.
    begin(R"(<ROOT><STRING ID="0" VALUE=""/><STRING ID="1" VALUE="Other"/></ROOT>)");
    aComponentLoadProgressBar bar;
    bar.startLoad(0.0f);
    frame(0.1f, 5);
    bar.update(0.5f);
    bar.onFocus();
    EXPECT_EQ(bar.getText(), nullptr);
}
} // namespace
