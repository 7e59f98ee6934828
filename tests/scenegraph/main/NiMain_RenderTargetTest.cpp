// Render-target groups and their buffers: creation limits, depth-stencil
// choice, sizes and formats, renderer data dropped on every change, and the
// copies that need renderer data on both sides.
#include <gtest/gtest.h>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_PixelFormat.h"

namespace
{

using NiRenderTargets = NiStartup;

// A renderer that takes two buffers a group and makes depth-stencil data.
class DepthRenderer : public MinimalRenderer
{
public:
    using MinimalRenderer::FindClosestDepthStencilFormat;
    // Two, so that a second slot can be used and a group of five is still refused.
    unsigned int GetMaxBuffersPerRenderTargetGroup() const override { return 2; }
    NiDepthStencilBuffer* GetDefaultDepthStencilBuffer() const override { return m_spDefaultDepth; }
    // A test switches this to choose between sharing the default depth buffer and having a new one
    // made.
    bool IsDepthBufferCompatible(Ni2DBuffer*, NiDepthStencilBuffer*) override { return m_bCompatible; }
    const NiPixelFormat* FindClosestDepthStencilFormat(const NiPixelFormat*) const override
    {
        // What the search for a depth format finds. A test can point it at a colour format to see
        // the result refused.
        return m_pkDepthFormat;
    }
    bool CreateDepthStencilRendererData(NiDepthStencilBuffer* buffer, const NiPixelFormat* format,
                                        Ni2DBuffer::MultiSamplePreference ms) override
    {
        ++m_iDepthDataMade;
        // The buffer takes the new data over; its format is what the group later reports for its
        // depth buffer.
        buffer->SetRendererData(new Ni2DBuffer::RendererData(format, ms));
        return true;
    }
    bool FastCopy(const Ni2DBuffer*, Ni2DBuffer*, const NiRect<unsigned int>*, unsigned int,
                  unsigned int) override
    {
        // No pixels are moved. The count shows whether a copy got as far as the renderer.
        ++m_iCopies;
        return true;
    }

    NiDepthStencilBufferPtr m_spDefaultDepth;
    bool m_bCompatible = true;
    const NiPixelFormat* m_pkDepthFormat = &NiPixelFormat::STENCILDEPTH824;
    int m_iDepthDataMade = 0;
    int m_iCopies = 0;
};

// Renderer data that counts its own destruction. The counter is a reference into the test, so it
// must outlive each group holding such data.
struct CountedData : NiRenderTargetGroup::RendererData
{
    explicit CountedData(int& d) : deaths(d) {}
    ~CountedData() override { ++deaths; }
    int& deaths;
};

TEST_F(NiRenderTargets, GroupLimitsSizesAndRendererData)
{
    NiPointer<MinimalRenderer> gx = new MinimalRenderer();
    // Two buffers are more than this renderer takes, a missing renderer gives no limit to check
    // against, and five exceed even the two of the wider one. Each gives null and no partly built
    // group.
    EXPECT_EQ(NiRenderTargetGroup::Create(nullptr, 2u, gx), nullptr);
    EXPECT_EQ(NiRenderTargetGroup::Create(nullptr, 1u, nullptr), nullptr);
    NiPointer<DepthRenderer> wide = new DepthRenderer();
    EXPECT_EQ(NiRenderTargetGroup::Create(nullptr, 5u, wide), nullptr);

    // A group with no colour buffer is valid. Its size is 0 until a depth buffer is attached,
    // which then supplies 32 x 16.
    NiRenderTargetGroupPtr empty = NiRenderTargetGroup::Create(nullptr, 0u, gx);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetWidth(0), 0u);
    empty->AttachDepthStencilBuffer(NiDepthStencilBuffer::Create(nullptr, 32, 16));
    EXPECT_EQ(empty->GetWidth(0), 32u);
    EXPECT_EQ(empty->GetHeight(0), 16u);

    NiRenderTargetGroupPtr one =
        NiRenderTargetGroup::Create(nullptr, Ni2DBuffer::Create(nullptr, 64, 48), gx, nullptr);
    ASSERT_TRUE(one);
    int deaths = 0;
    one->SetRendererData(new CountedData(deaths));
    Ni2DBufferPtr spare = Ni2DBuffer::Create(nullptr, 8, 8);
    // Index 1 is out of range for a group of one, so nothing is attached, yet the renderer data is
    // dropped all the same. A caller must not keep a pointer to it even across a failed attach.
    EXPECT_FALSE(one->AttachBuffer(spare, 1));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(one->GetRendererData(), nullptr);
    one->SetRendererData(new CountedData(deaths));
    // Null is accepted and means no depth buffer. It counts as a change, so the data goes here
    // too.
    EXPECT_TRUE(one->AttachDepthStencilBuffer(nullptr));
    EXPECT_EQ(deaths, 2);
    one->SetRendererData(new CountedData(deaths));
    // The last reference to the group goes, and its renderer data with it.
    one = nullptr;
    EXPECT_EQ(deaths, 3);

    NiRenderTargetGroupPtr two = NiRenderTargetGroup::Create(nullptr, 2u, wide);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->GetWidth(1), 0u);
    Ni2DBuffer::RendererData* data = new Ni2DBuffer::RendererData(&NiPixelFormat::BGRA8888);
    // Slot 1 can be filled while slot 0 is still empty; slot 0 then goes on reporting no format.
    EXPECT_TRUE(two->AttachBuffer(Ni2DBuffer::Create(nullptr, 20, 10, data), 1));
    EXPECT_EQ(two->GetWidth(1), 20u);
    EXPECT_EQ(two->GetPixelFormat(1), &NiPixelFormat::BGRA8888);
    EXPECT_EQ(two->GetBufferRendererData(1), data);
    EXPECT_EQ(two->GetPixelFormat(0), nullptr);
    // Data without a format cannot describe a buffer, so creation fails. The smart pointer frees
    // the data whatever creation does with it.
    Ni2DBuffer::RendererDataPtr formatless = new Ni2DBuffer::RendererData();
    EXPECT_EQ(Ni2DBuffer::Create(nullptr, 1, 1, formatless), nullptr);
}

TEST_F(NiRenderTargets, DepthStencilChoiceAndCopies)
{
    // The first renderer made is the current one, which makes depth data.
    NiPointer<DepthRenderer> r = new DepthRenderer();
    NiPointer<MinimalRenderer> gx = new MinimalRenderer();
    Ni2DBufferPtr colour =
        Ni2DBuffer::Create(nullptr, 64, 32, new Ni2DBuffer::RendererData(&NiPixelFormat::RGBA32));
    // The console renderer has no depth formats: one buffer, no depth.
    NiRenderTargetGroupPtr plain = NiRenderTargetGroup::Create(nullptr, colour, gx, true, true);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetBufferCount(), 1u);
    EXPECT_EQ(plain->GetDepthStencilBuffer(), nullptr);
    EXPECT_EQ(NiDepthStencilBuffer::CreateCompatible(nullptr, colour, gx), nullptr);

    // The size matches the colour buffer. As the renderer calls it compatible, the group shares
    // this very object.
    r->m_spDefaultDepth = NiDepthStencilBuffer::Create(nullptr, 64, 32);
    NiRenderTargetGroupPtr shared = NiRenderTargetGroup::Create(nullptr, colour, r, true, true);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->GetDepthStencilBuffer(), r->m_spDefaultDepth);
    // Now the default does not fit, so a new depth buffer is made, 64 wide like the colour buffer
    // and in the renderer's closest format.
    r->m_bCompatible = false;
    NiRenderTargetGroupPtr made = NiRenderTargetGroup::Create(nullptr, colour, r, true, true);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->GetDepthStencilBuffer());
    EXPECT_NE(made->GetDepthStencilBuffer(), r->m_spDefaultDepth);
    EXPECT_EQ(made->GetDepthStencilWidth(), 64u);
    EXPECT_EQ(made->GetDepthStencilPixelFormat(), &NiPixelFormat::STENCILDEPTH824);
    // With the last argument false and the default unusable, no depth buffer is made, and the
    // group is still created.
    NiRenderTargetGroupPtr none = NiRenderTargetGroup::Create(nullptr, colour, r, true, false);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetDepthStencilBuffer(), nullptr);
    // A closest format that is no depth format makes nothing.
    r->m_pkDepthFormat = &NiPixelFormat::RGBA32;
    EXPECT_EQ(NiDepthStencilBuffer::CreateCompatible(nullptr, colour, r), nullptr);

    // Only depth-stencil buffers get their data made by the buffer itself.
    Ni2DBufferPtr bare = Ni2DBuffer::Create(nullptr, 4, 4);
    EXPECT_FALSE(bare->CreateRendererData(NiPixelFormat::RGBA32, Ni2DBuffer::MULTISAMPLE_NONE));
    // The colour buffer already has data, so there is nothing to make and the call succeeds.
    EXPECT_TRUE(colour->CreateRendererData(NiPixelFormat::RGBA32, Ni2DBuffer::MULTISAMPLE_NONE));

    // One side lacks renderer data in each direction, so both copies fail before the renderer is
    // asked, and its count stays at 0.
    EXPECT_FALSE(bare->FastCopy(colour, nullptr, 0, 0));
    EXPECT_FALSE(colour->FastCopy(bare, nullptr, 0, 0));
    EXPECT_EQ(r->m_iCopies, 0);
}

} // namespace
