#pragma once
// Test classes for drawing: a renderer that answers only what it must (its
// other answers are the base's fixed ones), a renderer that records what it
// is asked to do, a geometry leaf with a model bound that draws itself into
// the recording renderer, a plain texture, and the leading part of an AV
// object's record in the layout of a given file version.
#include <cstdint>
#include <string>
#include <vector>

#include "NiSceneTestObjects.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_Geometry.h"
#include "scenegraph/main/NiMain_RenderTargetGroup.h"
#include "scenegraph/main/NiMain_RenderedTexture.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_SourceTexture.h"

// Texture renderer data of a given size.
class SizedTextureData : public NiTexture::RendererData
{
public:
    SizedTextureData(NiTexture* texture, std::uint32_t width, std::uint32_t height) : RendererData(texture)
    {
        m_uiWidth = width;
        m_uiHeight = height;
    }
};

class MinimalRenderer : public NiRenderer
{
public:
    unsigned int GetFlags() const override { return m_uiFlags; }
    NiRenderTargetGroup* GetDefaultRenderTargetGroup() const override { return m_spDefaultGroup; }
    NiRenderTargetGroup* GetCurrentRenderTargetGroup() const override { return m_pkCurrentGroup; }
    bool CreateRenderedTextureRendererData(NiRenderedTexture* texture, Ni2DBuffer::MultiSamplePreference) override
    {
        if (!m_bMakeTextureData)
            return false;
        texture->SetRendererData(new NiTexture::RendererData(texture));
        return true;
    }

    // Source textures get data of their pixels' level-0 size (1 x 1
    // without pixels).
    bool CreateSourceTextureRendererData(NiSourceTexture* texture) override
    {
        ++m_uiSourceDataRequests;
        if (!m_bMakeTextureData)
            return false;
        if (!texture->GetRendererData())
        {
            const NiPixelData* pixels = texture->GetSourcePixelData();
            const bool levels = pixels && pixels->GetNumMipmapLevels();
            texture->SetRendererData(new SizedTextureData(texture, levels ? pixels->GetWidth(0) : 1,
                                                          levels ? pixels->GetHeight(0) : 1));
        }
        return true;
    }

    unsigned int m_uiFlags = 0x469;
    bool m_bMakeTextureData = true;
    unsigned int m_uiSourceDataRequests = 0;
    NiRenderTargetGroupPtr m_spDefaultGroup;
    NiRenderTargetGroup* m_pkCurrentGroup = nullptr;

protected:
    bool Do_BeginFrame() override { return true; }
    bool Do_EndFrame() override { return true; }
    bool Do_DisplayFrame() override { return true; }
    bool Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, unsigned int) override
    {
        m_pkCurrentGroup = group;
        return true;
    }
    bool Do_EndUsingRenderTargetGroup() override
    {
        m_pkCurrentGroup = nullptr;
        return true;
    }
    void Do_SetCameraData(const NiPoint3&, const NiPoint3&, const NiPoint3&, const NiPoint3&, const NiFrustum&,
                          const NiRect<float>&, float, float) override
    {
    }
    void Do_ClearBuffer(const NiRect<float>*, unsigned int) override {}
    void Do_SetScreenSpaceCameraData(const NiRect<float>*) override {}
    void Do_RenderShape(NiTriShape*) override {}
    void Do_RenderTristrips(NiTriStrips*) override {}
};

class RecordingRenderer : public MinimalRenderer
{
public:
    struct CameraData
    {
        NiPoint3 location, direction, up, right;
        NiFrustum frustum;
        NiRect<float> viewport;
        float nearDepth, farDepth;
    };

    void Draw(NiGeometry* geometry) { m_kDrawn.push_back(geometry); }
    void PurgeEffect(NiDynamicEffect* effect) override { m_kPurged.push_back(effect); }

    // Opens a frame and a default target of 640 x 448 so that drawing
    // reaches the renderer.
    void Open()
    {
        if (!m_spDefaultGroup)
            m_spDefaultGroup =
                NiRenderTargetGroup::Create(nullptr, Ni2DBuffer::Create(nullptr, 640, 448), this, nullptr);
        BeginFrame();
        BeginUsingDefaultRenderTargetGroup(7);
    }

    // Lets a test see the once-per-run warning again.
    static void ForgetWarning() { ms_bWarnedNullTarget = false; }

    std::vector<NiGeometry*> m_kDrawn;
    std::vector<NiDynamicEffect*> m_kPurged;
    // Every Do_ call that draws or sets up drawing, by name, with the
    // property state current at the time.
    std::vector<std::string> m_kCalls;
    std::vector<NiPropertyState*> m_kStates;
    std::vector<CameraData> m_kCameras;
    int m_iBeginFrames = 0;
    bool m_bFailDisplay = false;

protected:
    bool Do_BeginFrame() override
    {
        ++m_iBeginFrames;
        return true;
    }
    bool Do_DisplayFrame() override { return !m_bFailDisplay; }
    void Do_SetCameraData(const NiPoint3& location, const NiPoint3& direction, const NiPoint3& up,
                          const NiPoint3& right, const NiFrustum& frustum, const NiRect<float>& viewport,
                          float nearDepth, float farDepth) override
    {
        m_kCameras.push_back(CameraData{location, direction, up, right, frustum, viewport, nearDepth, farDepth});
    }
    void Do_ClearBuffer(const NiRect<float>*, unsigned int) override { Call("clear"); }
    void Do_SetScreenSpaceCameraData(const NiRect<float>*) override { Call("screen"); }
    void Do_RenderShape(NiTriShape*) override { Call("shape"); }
    void Do_RenderTristrips(NiTriStrips*) override { Call("strips"); }
    void Do_RenderLines(NiLines*) override { Call("lines"); }

private:
    void Call(const char* what)
    {
        m_kCalls.push_back(what);
        m_kStates.push_back(GetCurrentPropertyState());
    }
};

// A leaf with a model bound; drawing it records it in the recording renderer.
class TestGeometry : public NiGeometry
{
public:
    explicit TestGeometry(const NiPoint3& centre = NiPoint3(0, 0, 0), float radius = 1.0f)
        : m_kModelBound(centre, radius)
    {
    }
    void UpdateWorldBound() override { m_kWorldBound.Update(m_kModelBound, m_kWorld); }
    void RenderImmediate(NiRenderer* renderer) override
    {
        if (auto* recorder = dynamic_cast<RecordingRenderer*>(renderer))
            recorder->Draw(this);
    }
    NiBound m_kModelBound;
};

class TestTexture : public NiTexture
{
public:
    std::uint32_t GetWidth() const override { return 8; }
    std::uint32_t GetHeight() const override { return 4; }
};

// The NiObject, NiObjectNET and NiAVObject parts of a record (empty name,
// no extra data, controllers or properties, identity transform) in the
// layout of the version; files from 20.1.0.1 name string 0.
inline NifBytes AVRecordPrefix(std::uint32_t version, bool big = false, std::uint16_t flags = 0x000E)
{
    NifBytes r(big);
    if (version >= NiStream::GetVersion(5, 0, 0, 6) && version <= NiStream::GetVersion(10, 1, 0, 113))
        r.U32(0);  // no group
    if (version >= NiStream::GetVersion(20, 1, 0, 1))
        r.U32(0);
    else
        r.Str("");
    r.U32(0).U32(NiStream::NULL_LINKID).U16(flags).IdentityTransform();
    r.U32(0).U32(NiStream::NULL_LINKID);
    return r;
}

inline NifBytes& Append(NifBytes& to, const NifBytes& from)
{
    to.m_kBytes.insert(to.m_kBytes.end(), from.m_kBytes.begin(), from.m_kBytes.end());
    return to;
}
