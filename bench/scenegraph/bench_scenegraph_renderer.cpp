// The console renderer's processor work. Skin deformation of 5,000
// vertices by 30 bones (two bones a vertex, with normals) through
// NiSkinInstance::Deform against a plain float loop over precomputed bone
// matrices; and the set-up of one draw of a small shape on the recording
// host layer: graphics calls a draw sends (counter "calls") and its time,
// with the render state unchanged between draws and alternating. And the
// texture pipeline's set-up of one draw for each program family, against
// the lit untextured program: calls sent (counter "calls") and time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Video/plVideo_Sim.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_DevImageConverter.h"
#include "scenegraph/main/NiMain_SkinInstance.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"
#include "scenegraph/renderer/NiRenderer_NGCTexturePipeline.h"

namespace
{

// Must stay within 65,536, because the bone weight lists store vertex indices as 16-bit values.
constexpr int VERTICES = 5000;
constexpr int BONES = 30;

// Builds one skin that both deform benchmarks use, so they work on equal input. The weights, bone
// offsets and bone poses are set directly, with no bone nodes involved.
struct SkinFixture
{
    std::vector<NiPoint3> positions, normals, outPositions, outNormals;
    // Vertex v is moved by bones v % 30 (0.6) and (v + 7) % 30 (0.4).
    NiPointer<NiSkinInstance> skin;

    SkinFixture() : positions(VERTICES), normals(VERTICES), outPositions(VERTICES), outNormals(VERTICES)
    {
        for (int v = 0; v < VERTICES; ++v)
        {
            positions[v] = NiPoint3(v * 0.01f, (v % 17) * 0.1f, (v % 5) * 0.2f);
            normals[v] = NiPoint3(0, 0, 1);
        }
        // The skin data is stored by bone, not by vertex, so the weights are gathered into one
        // list per bone first. Vertex 25 goes into list 25 with 0.6 and into list (25 + 7) % 30 =
        // 2 with 0.4. The two bones of a vertex always differ, and their weights add up to 1.
        std::vector<std::vector<NiSkinData::BoneVertData>> weights(BONES);
        for (int v = 0; v < VERTICES; ++v)
        {
            weights[v % BONES].push_back({static_cast<std::uint16_t>(v), 0.6f});
            weights[(v + 7) % BONES].push_back({static_cast<std::uint16_t>(v), 0.4f});
        }
        // Raw memory from the library's allocator, handed to the skin data by SetBones below and
        // not freed here.
        auto* bones =
            static_cast<NiSkinData::BoneData*>(_NiMalloc(sizeof(NiSkinData::BoneData) * BONES, 32, nullptr));
        for (int b = 0; b < BONES; ++b)
        {
            // The block holds no objects yet, so each entry is constructed in place before its
            // members are assigned.
            new (&bones[b]) NiSkinData::BoneData();
            bones[b].m_kSkinToBone.MakeIdentity();
            // This offset cancels the z translation of the bone's pose below, as the rotation
            // about z leaves z alone. Bone 10 has -1 here and +1 there, so its net motion is a
            // turn of 0.5 radians and a shift of 1 in x.
            bones[b].m_kSkinToBone.m_Translate = NiPoint3(0, 0, -0.1f * b);
            bones[b].m_usVerts = static_cast<std::uint16_t>(weights[b].size());
            bones[b].m_pkBoneVertData = static_cast<NiSkinData::BoneVertData*>(
                _NiMalloc(sizeof(NiSkinData::BoneVertData) * weights[b].size(), 32, nullptr));
            std::memcpy(static_cast<void*>(bones[b].m_pkBoneVertData), weights[b].data(),
                        sizeof(NiSkinData::BoneVertData) * weights[b].size());
        }
        NiPointer<NiSkinData> data = new NiSkinData();
        data->SetBones(bones, BONES);
        skin = new NiSkinInstance();
        skin->SetSkinData(data);
        // Takes no count, so the skin data with its bones has to be set first; the transforms are
        // filled in right after.
        skin->AllocateBoneTransforms();
        for (int b = 0; b < BONES; ++b)
        {
            NiTransform& t = skin->GetBoneTransforms()[b];
            const float c = std::cos(0.05f * b), s = std::sin(0.05f * b);
            // A rotation about the z axis by 0.05 radians per bone index, so that no two bones
            // move a vertex alike.
            t.m_Rotate = NiMatrix3(c, -s, 0, s, c, 0, 0, 0, 1);
            t.m_Translate = NiPoint3(0.1f * b, 0, 0.1f * b);
        }
    }
};

void BM_Deform(benchmark::State& state)
{
    SkinFixture f;
    for (auto _ : state)
    {
        f.skin->Deform(f.positions.data(), f.normals.data(), VERTICES, f.outPositions.data(),
                       f.outNormals.data(), nullptr, nullptr, sizeof(NiPoint3));
        benchmark::DoNotOptimize(f.outPositions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_Deform);

// The peer: the same sums written as a plain loop over each vertex's two
// bones, with the bone matrices built once outside the loop.
void BM_DeformPlainLoop(benchmark::State& state)
{
    SkinFixture f;
    // Each bone is a 3 x 4 matrix stored by rows: entries i * 4 to i * 4 + 2 hold the rotation of
    // row i, and i * 4 + 3 its translation.
    float matrices[BONES][12];
    for (int b = 0; b < BONES; ++b)
    {
        // The right-hand transform applies first: from skin space into the bone's space, then by
        // the bone's pose.
        const NiTransform m =
            f.skin->GetBoneTransforms()[b] * f.skin->GetSkinData()->GetBoneData()[b].m_kSkinToBone;
        for (int i = 0; i < 3; ++i)
        {
            // Folding the scale into the rotation entries saves the inner loop a multiplication.
            for (int j = 0; j < 3; ++j)
                matrices[b][i * 4 + j] = m.m_Rotate.GetEntry(i, j) * m.m_fScale;
            matrices[b][i * 4 + 3] = m.m_Translate[i];
        }
    }
    // Looked up in tables so the timed loop does no modulo. The rule must match the one in
    // SkinFixture, or the two benchmarks would compute different results.
    std::vector<int> bone0(VERTICES), bone1(VERTICES);
    for (int v = 0; v < VERTICES; ++v)
    {
        bone0[v] = v % BONES;
        bone1[v] = (v + 7) % BONES;
    }
    for (auto _ : state)
    {
        for (int v = 0; v < VERTICES; ++v)
        {
            const float* a = matrices[bone0[v]];
            const float* b = matrices[bone1[v]];
            const NiPoint3& p = f.positions[v];
            const NiPoint3& n = f.normals[v];
            NiPoint3& o = f.outPositions[v];
            NiPoint3& on = f.outNormals[v];
            for (int i = 0; i < 3; ++i)
            {
                const float pa = a[i * 4] * p.x + a[i * 4 + 1] * p.y + a[i * 4 + 2] * p.z + a[i * 4 + 3];
                const float pb = b[i * 4] * p.x + b[i * 4 + 1] * p.y + b[i * 4 + 2] * p.z + b[i * 4 + 3];
                // The weights are written out here and have to agree with the 0.6 and 0.4 of the
                // fixture.
                o[i] = 0.6f * pa + 0.4f * pb;
                // Normals are directions, so the translation column is left out.
                const float na = a[i * 4] * n.x + a[i * 4 + 1] * n.y + a[i * 4 + 2] * n.z;
                const float nb = b[i * 4] * n.x + b[i * 4 + 1] * n.y + b[i * 4 + 2] * n.z;
                on[i] = 0.6f * na + 0.4f * nb;
            }
        }
        benchmark::DoNotOptimize(f.outPositions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_DeformPlainLoop);

// Copies a list of values into a block from the library's allocator, which the caller passes on to
// the shape data. The copy is bytewise, so T must be a type that can be copied that way.
template <class T> T* Array(std::initializer_list<T> values)
{
    T* p = static_cast<T*>(_NiMalloc(sizeof(T) * values.size(), 32, nullptr));
    std::memcpy(static_cast<void*>(p), values.begin(), sizeof(T) * values.size());
    return p;
}

// range(0): 0 the same render state every draw, 1 two states alternating
// (blending and depth change at each draw).
void BM_DrawSetUp(benchmark::State& state)
{
    // The recording layer's state is global, so it is reset before and after the run to keep
    // benchmarks from affecting each other.
    pl::gxResetState();
    pl::viReset();
    pl::clearPendingInterrupts();
    NiPointer<NiNGCRenderer> renderer = new NiNGCRenderer();
    renderer->Initialize(640, 480, nullptr, true, false);
    // A unit square in the plane z = 0 with normals along +z, cut into the triangles 0, 1, 2 and
    // 0, 2, 3.
    NiPointer<NiTriShape> shape = new NiTriShape(
        new NiTriShapeData(4, Array<NiPoint3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                           Array<NiPoint3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), nullptr, nullptr, 0,
                           0, 2, Array<std::uint16_t>({0, 1, 2, 0, 2, 3})));
    // The first state has no properties set here; the second gets blending and the depth property,
    // so switching between them changes both.
    NiPointer<NiPropertyState> states[2] = {new NiPropertyState(), new NiPropertyState()};
    NiPointer<NiAlphaProperty> blend = new NiAlphaProperty();
    // Three fields packed into one word, at bits 0, 1 and 5: 1 + 12 + 224 = 237.
    blend->SetFlags(1 | (6 << 1) | (7 << 5));
    NiPointer<NiZBufferProperty> noWrite = new NiZBufferProperty();
    noWrite->SetFlags(1);
    states[1]->SetProperty(blend);
    states[1]->SetProperty(noWrite);
    NiPointer<NiDynamicEffectState> effects = new NiDynamicEffectState();
    shape->Update(0.0f);
    // Frame, render target and camera are set up once, before the loop, so that the loop times
    // just state setting and drawing.
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    NiPointer<NiCamera> camera = new NiCamera();
    renderer->SetCameraData(camera);

    const bool alternate = state.range(0) != 0;
    std::uint64_t draws = 0, calls = 0;
    for (auto _ : state)
    {
        // When alternating, the low bit of the draw count picks the state: draws 0, 1, 2 use
        // states 0, 1, 0.
        renderer->SetCurrentStates(states[alternate ? (draws & 1) : 0], effects);
        renderer->RenderShape(shape);
        ++draws;
        // The layer logs each call, so the logs are emptied every 1,024 draws to keep memory
        // bounded. The count is added up before the clearing, and the timer is paused meanwhile.
        if ((draws & 1023) == 0)
        {
            state.PauseTiming();
            calls += pl::gxGetCallLog().size();
            pl::gxClearCallLog();
            pl::gxClearDraws();
            state.ResumeTiming();
        }
    }
    // Adds the calls since the last clearing. After 2,500 draws the log was emptied at 1,024 and
    // 2,048, so the last 452 draws are counted here.
    calls += pl::gxGetCallLog().size();
    state.counters["calls"] = draws ? static_cast<double>(calls) / static_cast<double>(draws) : 0.0;
    // Closes in the reverse order of the set-up: render target first, then the frame.
    renderer->EndUsingRenderTargetGroup();
    renderer->EndFrame();
    renderer->DisplayFrame();
    pl::gxClearCallLog();
    pl::gxClearDraws();
    // The shape and then the renderer are let go by hand, before the layer under them is reset;
    // leaving it to the end of the scope would reverse that.
    shape = nullptr;
    renderer = nullptr;
    pl::gxResetState();
    pl::viReset();
}
BENCHMARK(BM_DrawSetUp)->Arg(0)->Arg(1);

// range(0): 0 lit untextured (the peer), 1 base, 2 base + glow, 3 base +
// detail + two projected lights, 4 base + environment with indirect bump,
// 5 base with two projected-shadow pairs.
void BM_TexturePipelineSetUp(benchmark::State& state)
{
    pl::gxResetState();
    pl::viReset();
    pl::clearPendingInterrupts();
    // The converter is global. Holding the previous one in a smart pointer keeps it alive while it
    // is replaced, so it can be put back at the end.
    NiImageConverterPtr previous = NiImageConverter::GetImageConverter();
    NiImageConverter::SetImageConverter(new NiDevImageConverter());
    NiPointer<NiNGCRenderer> renderer = new NiNGCRenderer();
    renderer->Initialize(640, 480, nullptr, true, false);
    std::vector<NiSourceTexturePtr> textures;
    // Makes a new 64 x 64 texture on each call, so no two maps or effects share one. The vector
    // holds a reference to each until the clean-up.
    auto texture = [&textures]()
    {
        NiPixelData* pixels = new NiPixelData(64, 64, NiPixelFormat::RGBA32);
        std::memset(pixels->GetPixels(), 0x80, pixels->GetFaceSize());
        textures.push_back(NiSourceTexture::Create(nullptr, pixels));
        return textures.back();
    };
    using TP = NiTexturingProperty;
    // Put into the property state while still empty; the maps added later through this pointer are
    // seen there too.
    NiPointer<TP> property = new TP();
    NiPointer<NiPropertyState> properties = new NiPropertyState();
    properties->SetProperty(property);
    NiPointer<NiDynamicEffectState> effects = new NiDynamicEffectState();
    std::vector<NiPointer<NiTextureEffect>> kept;
    // Adds one texture effect of the given type and coordinate generation. The pair argument goes
    // into the clipping plane flag, which sets the second shadow of a pair apart from the first.
    auto effect = [&](std::uint32_t type, std::uint32_t coords, bool pair)
    {
        NiTextureEffect* e = new NiTextureEffect();
        kept.push_back(e);
        e->SetTextureType(type);
        e->SetTextureCoordGen(coords);
        e->SetEffectTexture(texture());
        e->SetClippingPlaneEnable(pair);
        effects->AddEffect(e);
    };
    auto map = [&](unsigned int slot)
    {
        // The bump slot takes the derived map type; the other slots used here take a plain map.
        TP::Map* m = slot == TP::BUMP_INDEX ? new TP::BumpMap() : new TP::Map();
        m->SetTexture(texture());
        property->SetMap(slot, m);
    };
    // Family 0 adds no map or effect and so gives the untextured baseline; the others start from a
    // base map.
    const int family = static_cast<int>(state.range(0));
    if (family > 0)
        map(TP::BASE_INDEX);
    if (family == 2)
    {
        map(TP::GLOW_INDEX);
        renderer->SetBloomPipeline(true);
    }
    if (family == 3)
    {
        map(TP::DETAIL_INDEX);
        effect(NiTextureEffect::PROJECTED_LIGHT, NiTextureEffect::WORLD_PARALLEL, false);
        effect(NiTextureEffect::PROJECTED_LIGHT, NiTextureEffect::WORLD_PERSPECTIVE, false);
    }
    if (family == 4)
    {
        map(TP::BUMP_INDEX);
        effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::SPHERE_MAP, false);
    }
    // Four shadows forming two pairs: i = 1 and i = 3 carry the flag, i = 0 and i = 2 do not.
    if (family == 5)
        for (int i = 0; i < 4; ++i)
            effect(NiTextureEffect::PROJECTED_SHADOW, NiTextureEffect::WORLD_PERSPECTIVE, i % 2 == 1);

    // A plain pointer obtained from the renderer, so it is not used after the renderer is released
    // below.
    NiNGCTexturePipeline* pipeline = renderer->GetTexturePipeline();
    const float view[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::uint64_t draws = 0, calls = 0;
    // Drops the calls logged during the set-up, so the average covers the loop alone.
    pl::gxClearCallLog();
    for (auto _ : state)
    {
        // Nothing is drawn: the same state is set again each round, and the calls this sends are
        // what is measured.
        pipeline->SetState(renderer, properties, effects, view, 1);
        ++draws;
        if ((draws & 1023) == 0)
        {
            state.PauseTiming();
            calls += pl::gxGetCallLog().size();
            pl::gxClearCallLog();
            state.ResumeTiming();
        }
    }
    calls += pl::gxGetCallLog().size();
    state.counters["calls"] = draws ? static_cast<double>(calls) / static_cast<double>(draws) : 0.0;
    // Describes the state set last, and has to be read while the renderer still exists.
    state.counters["stages"] = pipeline->GetNumTevStages();
    pl::gxClearCallLog();
    // Effects, properties and textures are released before the renderer, and the converter is
    // restored after it; the reset of the layer comes last.
    kept.clear();
    effects = nullptr;
    properties = nullptr;
    property = nullptr;
    textures.clear();
    renderer = nullptr;
    NiImageConverter::SetImageConverter(previous);
    pl::gxResetState();
    pl::viReset();
}
// Runs families 0 to 5, both ends included.
BENCHMARK(BM_TexturePipelineSetUp)->DenseRange(0, 5);

} // namespace
