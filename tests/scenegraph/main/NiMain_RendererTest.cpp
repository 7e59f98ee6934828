// The renderer's and textures' fixed answers, the current renderer, the
// frame-state wrappers, and the release order of textures.
#include <gtest/gtest.h>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_PointLight.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_TriStrips.h"

namespace
{

using NiRendererBase = NiStartup;

// Only the overrides in MinimalRenderer are replaced, so the other answers come from the
// NiRenderer base. The renderer starts without a default group, which the last two rows need; the
// group is set further down to show the same getters change.
TEST_F(NiRendererBase, TheFixedAnswers)
{
    NiPointer<MinimalRenderer> r = new MinimalRenderer();
    int untouched = 1234;
    NiRect<unsigned int> rect(0, 4, 0, 4);
    // Answers that are pointers or numbers are first compared in their row, so one bool pair can
    // hold every kind of answer.
    struct Answer
    {
        const char* name;
        bool value;
        bool expected;
    };
    // The calls run while the array is being built, from the first row to the last. The order
    // therefore matters: the second GetLeftRightSwap row reads the state after
    // SetLeftRightSwap(true), and the row on the untouched int must follow the LockDynamicTexture
    // call that was handed it.
    const Answer answers[] = {
        {"ValidateRenderTargetGroup", r->ValidateRenderTargetGroup(nullptr), true},
        {"IsDepthBufferCompatible", r->IsDepthBufferCompatible(nullptr, nullptr), false},
        {"GetDefaultDepthStencilBuffer", r->GetDefaultDepthStencilBuffer() == nullptr, true},
        {"FindClosestDepthStencilFormat/1", r->FindClosestDepthStencilFormat(nullptr) == nullptr, true},
        {"FindClosestDepthStencilFormat/3", r->FindClosestDepthStencilFormat(nullptr, 24, 8) == nullptr, true},
        {"GetMaxBuffersPerRenderTargetGroup", r->GetMaxBuffersPerRenderTargetGroup() == 1, true},
        {"GetIndependentBufferBitDepths", r->GetIndependentBufferBitDepths(), true},
        {"SetMipmapSkipLevel", r->SetMipmapSkipLevel(3), false},
        {"GetMipmapSkipLevel", r->GetMipmapSkipLevel() == 0, true},
        {"TakeScreenShot", r->TakeScreenShot(&rect, nullptr) == nullptr, true},
        {"FastCopy", r->FastCopy(nullptr, nullptr, &rect, 0, 0), false},
        {"Copy", r->Copy(nullptr, nullptr, &rect, &rect, Ni2DBuffer::COPY_FILTER_POINT), false},
        {"GetLeftRightSwap", r->GetLeftRightSwap(), false},
        {"SetLeftRightSwap", r->SetLeftRightSwap(true), false},
        {"GetLeftRightSwap after set", r->GetLeftRightSwap(), false},
        {"GetMaxFogValue", r->GetMaxFogValue() == 1.0f, true},
        {"GetErrorShader", r->GetErrorShader() == nullptr, true},
        {"PreloadTexture", r->PreloadTexture(nullptr), true},
        {"PrecacheTexture", r->PrecacheTexture(nullptr, true, true), false},
        {"PurgeTexture", r->PurgeTexture(nullptr), false},
        {"PurgeAllTextures", r->PurgeAllTextures(true), false},
        {"CreateSourceCubeMapRendererData", r->CreateSourceCubeMapRendererData(nullptr), true},
        {"CreateRenderedCubeMapRendererData", r->CreateRenderedCubeMapRendererData(nullptr), false},
        {"CreateDynamicTextureRendererData", r->CreateDynamicTextureRendererData(nullptr), false},
        {"CreateDepthStencilRendererData",
         r->CreateDepthStencilRendererData(nullptr, nullptr, Ni2DBuffer::MULTISAMPLE_NONE), false},
        {"LockDynamicTexture", r->LockDynamicTexture(nullptr, untouched) == nullptr, true},
        {"LockDynamicTexture leaves the int", untouched == 1234, true},
        {"UnLockDynamicTexture", r->UnLockDynamicTexture(nullptr), false},
        {"GetFragmentShader", r->GetFragmentShader(nullptr) == nullptr, true},
        {"SetUseWBuffer(true)", r->SetUseWBuffer(true), false},
        {"SetUseWBuffer(false)", r->SetUseWBuffer(false), true},
        {"GetDefaultBackBuffer without a group", r->GetDefaultBackBuffer() == nullptr, true},
        {"GetBackbufferWidth without a group", r->GetBackbufferWidth() == 0, true},
    };
    // EXPECT rather than ASSERT lets the loop go on after a wrong answer, and the name tells which
    // row failed.
    for (const Answer& a : answers)
        EXPECT_EQ(a.value, a.expected) << a.name;
    r->SetMaxFogValue(0.5f);
    EXPECT_EQ(r->GetMaxFogValue(), 1.0f) << "nothing stored";
    // Null arguments do not keep the batch from counting as open; it stays so until EndBatch.
    r->BeginBatch(nullptr, nullptr);
    EXPECT_TRUE(r->IsBatchOpen());
    r->EndBatch();
    EXPECT_FALSE(r->IsBatchOpen());

    // The back buffer and its size are looked up through the default group, which MinimalRenderer
    // returns from m_spDefaultGroup. Once the group is set, the null buffer and width 0 of the
    // table become this buffer and 640.
    Ni2DBufferPtr back = Ni2DBuffer::Create(nullptr, 640, 448);
    r->m_spDefaultGroup = NiRenderTargetGroup::Create(nullptr, back, r, nullptr);
    EXPECT_EQ(r->GetDefaultBackBuffer(), back);
    EXPECT_EQ(r->GetBackbufferWidth(), 640u);
    EXPECT_EQ(r->GetBackbufferHeight(), 448u);
}

// The current renderer is a static pointer, so the first check also needs every renderer of
// earlier tests to be gone. The second renderer does not take the place of the first, yet its
// destruction clears the pointer while the first is still alive.
TEST_F(NiRendererBase, TheFirstRendererIsTheCurrentOneUntilOneGoes)
{
    EXPECT_EQ(NiRenderer::ms_pkRenderer, nullptr);
    NiPointer<MinimalRenderer> first = new MinimalRenderer();
    NiPointer<MinimalRenderer> second = new MinimalRenderer();
    EXPECT_EQ(NiRenderer::ms_pkRenderer, first);
    second = nullptr;
    EXPECT_EQ(NiRenderer::ms_pkRenderer, nullptr) << "destroying either renderer clears it";
}

// A dying effect finds the renderer through the static current pointer. The light goes before any
// renderer exists and the texture effect after, so exactly one recorded purge is expected.
TEST_F(NiRendererBase, DestroyingEffectsTellsTheCurrentRenderer)
{
    NiPointer<NiPointLight> light = new NiPointLight();
    NiPointer<NiTextureEffect> effect = new NiTextureEffect();
    // The address is kept because the smart pointer is null by the time of the check. It is only
    // compared, never followed, since the object is gone by then.
    NiDynamicEffect* effectAddress = effect;
    light = nullptr;  // no renderer: nothing to tell
    NiPointer<RecordingRenderer> r = new RecordingRenderer();
    effect = nullptr;
    ASSERT_EQ(r->m_kPurged.size(), 1u);
    EXPECT_EQ(r->m_kPurged[0], effectAddress);

    // A node passes its effects on when its renderer data is purged.
    NiNodePtr node = new NiNode(0);
    // The test still holds the lamp when the node is purged, so its entry comes from the node
    // passing the call on and not from a destructor. The entry of the texture effect stays in
    // front of it, hence back().
    NiPointer<NiPointLight> lamp = new NiPointLight();
    node->AttachEffect(lamp);
    node->PurgeRendererData(r);
    EXPECT_EQ(r->m_kPurged.back(), lamp);
}

// A frame goes from outside to inside, then to waiting for display, and back to outside. A wrapper
// called in another state leaves the state as it is and does not reach its Do_ method, which the
// recorder's counters and lists make visible.
TEST_F(NiRendererBase, WrappersActOnlyInTheirState)
{
    NiPointer<RecordingRenderer> r = new RecordingRenderer();
    r->EndFrame();
    r->DisplayFrame();
    EXPECT_EQ(r->GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
    // The second call finds the frame already open and never gets to Do_BeginFrame, so the count
    // stays at 1.
    r->BeginFrame();
    r->BeginFrame();
    EXPECT_EQ(r->m_iBeginFrames, 1);
    r->DisplayFrame();
    EXPECT_EQ(r->GetFrameState(), NiRenderer::FRAMESTATE_INSIDE_FRAME) << "display before the end does nothing";

    NiPointer<NiCamera> camera = new NiCamera();
    r->SetCameraData(camera);
    EXPECT_TRUE(r->m_kCameras.empty()) << "no target in use";
    // A null group leaves no target active, so the Open below can still begin the default one.
    // Open also calls BeginFrame, which does nothing here because the frame is already open.
    r->BeginUsingRenderTargetGroup(nullptr, 7);
    EXPECT_FALSE(r->IsRenderTargetGroupActive());
    r->Open();
    EXPECT_TRUE(r->IsRenderTargetGroupActive());
    r->SetCameraData(camera);
    ASSERT_EQ(r->m_kCameras.size(), 1u);
    // The camera's own viewport and frustum must arrive in Do_SetCameraData unchanged.
    EXPECT_EQ(r->m_kCameras[0].viewport, NiRect<float>(0, 1, 1, 0));
    EXPECT_EQ(r->m_kCameras[0].frustum, camera->GetViewFrustum());
    r->EndUsingRenderTargetGroup();
    r->EndFrame();
    // A failing Do_DisplayFrame keeps the frame waiting and its ID at 0, so the same frame can be
    // displayed again. Only the display that succeeds raises the ID to 1 and leaves the frame.
    r->m_bFailDisplay = true;
    r->DisplayFrame();
    EXPECT_EQ(r->GetFrameState(), NiRenderer::FRAMESTATE_WAITING_FOR_DISPLAY);
    EXPECT_EQ(r->GetFrameID(), 0u);
    r->m_bFailDisplay = false;
    r->DisplayFrame();
    EXPECT_EQ(r->GetFrameID(), 1u);
    EXPECT_EQ(r->GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
}

// The list is linked through the textures themselves. Each pointer here is the sole owner, so
// setting it to null destroys the texture, which must then unlink itself: first from the middle,
// then as the head, then as the last one left.
TEST_F(NiRendererBase, TexturesJoinAndLeaveTheGlobalList)
{
    // Head and tail are static, so this holds only if no earlier test left a texture alive.
    EXPECT_EQ(NiTexture::ms_pkHead, nullptr);
    NiTexturePtr a = new TestTexture();
    EXPECT_EQ(NiTexture::ms_pkHead, a);
    EXPECT_EQ(NiTexture::ms_pkTail, a);
    NiTexturePtr b = new TestTexture();
    NiTexturePtr c = new TestTexture();
    EXPECT_EQ(a->GetListNext(), b);
    EXPECT_EQ(c->GetListPrev(), b);
    b = nullptr;  // from the middle
    EXPECT_EQ(a->GetListNext(), c);
    EXPECT_EQ(c->GetListPrev(), a);
    a = nullptr;  // the head
    EXPECT_EQ(NiTexture::ms_pkHead, c);
    EXPECT_EQ(c->GetListPrev(), nullptr);
    c->SetRendererData(new NiTexture::RendererData(c));
    EXPECT_NE(c->GetRendererData(), nullptr);
    c = nullptr;  // the only one, with renderer data to delete
    EXPECT_EQ(NiTexture::ms_pkHead, nullptr);
    EXPECT_EQ(NiTexture::ms_pkTail, nullptr);
}

TEST_F(NiRendererBase, RenderedTexturesOwnTheirBuffer)
{
    NiPointer<MinimalRenderer> r = new MinimalRenderer();
    // The size is a power of two, so the missing renderer is the only reason for the null result.
    EXPECT_EQ(NiRenderedTexture::Create(nullptr, 64, 64, nullptr), nullptr);
    NiRenderedTexturePtr t = NiRenderedTexture::Create(nullptr, 640, 448, r, NiRenderedTexture::ms_kDefaultPrefs,
                                                       Ni2DBuffer::MULTISAMPLE_NONE, 3);
    ASSERT_NE(t, nullptr) << "the renderer's flags allow any size";
    EXPECT_EQ(t->GetWidth(), 640u);
    EXPECT_EQ(t->GetHeight(), 448u);
    EXPECT_EQ(t->GetMipCount(), 3u);
    EXPECT_EQ(t->GetRTTI(), &NiRenderedTexture::ms_RTTI);
    EXPECT_EQ(t->GetFormatPreferences(), NiTexture::FormatPrefs());
    // One reference is the texture's and one is this local pointer, which keeps the buffer alive
    // so that its count can be read after the texture has gone.
    Ni2DBufferPtr buffer = t->GetBuffer();
    EXPECT_EQ(buffer->GetRefCount(), 2u);
    t = nullptr;
    EXPECT_EQ(buffer->GetRefCount(), 1u) << "the texture let its buffer go";

    // The same 640 x 448 that succeeded above now fails, because the flags no longer allow sizes
    // that are not powers of two.
    r->m_uiFlags = 0;
    EXPECT_EQ(NiRenderedTexture::Create(nullptr, 640, 448, r), nullptr) << "not a power of two";
    // With 64 x 64 the size is fine even without flags, so it is the refused renderer data that
    // makes Create return null.
    r->m_bMakeTextureData = false;
    EXPECT_EQ(NiRenderedTexture::Create(nullptr, 64, 64, r), nullptr);
    EXPECT_EQ(NiTexture::ms_pkHead, nullptr) << "a texture that failed is gone from the list";
}

}  // namespace

namespace
{

// The same six calls are made in each state: outside a frame, inside one without a target, with
// both, and after the target ends. Only with both may they be recorded.
TEST_F(NiRendererBase, DrawingReachesTheRendererOnlyInsideAFrameWithATarget)
{
    NiPointer<RecordingRenderer> r = new RecordingRenderer();
    NiPointer<NiTriShape> shape = new NiTriShape();
    NiPointer<NiTriStrips> strips = new NiTriStrips();
    // Only the shape gets a property state. The strips have none, so the recorded states tell
    // which leaf's state was current at each call.
    NiPropertyStatePtr state = new NiPropertyState();
    shape->SetPropertyState(state);
    // The order fixes the indices used below: 0 clear, 1 screen, 2 and 3 the immediate shape and
    // strips, 4 and 5 the batched ones. The strips come last, so the current state ends as null.
    const auto everything = [&] {
        r->ClearBuffer(nullptr, 7);
        r->SetScreenSpaceCameraData(nullptr);
        shape->RenderImmediate(r);
        strips->RenderImmediate(r);
        r->BatchRenderShape(shape);
        r->BatchRenderStrips(strips);
    };
    everything();
    EXPECT_TRUE(r->m_kCalls.empty()) << "outside a frame";
    EXPECT_EQ(r->GetCurrentPropertyState(), nullptr) << "the last leaf drawn made its states current all the same";
    r->BeginFrame();
    everything();
    EXPECT_TRUE(r->m_kCalls.empty()) << "inside a frame, no target";

    // The flag is static and an earlier test may already have used up the warning, so it is reset,
    // and the count is compared with its value at this point rather than with zero.
    RecordingRenderer::ForgetWarning();
    const unsigned int warnings = NiRenderer::GetWarningCount();
    r->BeginUsingRenderTargetGroup(nullptr, 7);
    r->BeginUsingRenderTargetGroup(nullptr, 7);
    EXPECT_EQ(NiRenderer::GetWarningCount(), warnings + 1) << "the null-target warning is given once";
    EXPECT_FALSE(r->IsRenderTargetGroupActive());

    r->Open();
    everything();
    EXPECT_EQ(r->m_kCalls, (std::vector<std::string>{"clear", "screen", "shape", "strips", "shape", "strips"}));
    EXPECT_EQ(r->m_kStates[2], state) << "a leaf makes its state current before it draws";
    EXPECT_EQ(r->m_kStates[4], state) << "so does batch drawing";
    EXPECT_EQ(r->m_kStates[5], nullptr);
    // The frame stays open here, so the missing target alone must stop the calls.
    r->EndUsingRenderTargetGroup();
    r->m_kCalls.clear();
    everything();
    EXPECT_TRUE(r->m_kCalls.empty()) << "after the target ends";
}

}  // namespace
