#pragma once
// What the console renderer's tests share: arrays from the scene-graph
// allocator, and a fixture that starts the scene graph and the recording
// host layer and makes a renderer (Init sets it up).
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "NiTestSupport.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Video/plVideo_Sim.h"
#include "scenegraph/main/NiMain_Geometry.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"

// The recorded calls whose text starts with the prefix, in order.
inline std::vector<std::string> GxCallsStartingWith(const char* prefix)
{
    std::vector<std::string> out;
    for (const std::string& call : pl::gxGetCallLog())
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

// An array the geometry data can own.
template <class T> T* Array(const T* values, std::size_t count)
{
    T* p = static_cast<T*>(_NiMalloc(sizeof(T) * count, 32, nullptr));
    std::memcpy(static_cast<void*>(p), values, sizeof(T) * count);
    return p;
}
template <class T> T* Array(std::initializer_list<T> values)
{
    return Array(values.begin(), values.size());
}

class NiNGCRendererFixture : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        pl::gxResetState();
        pl::viReset();
        pl::clearPendingInterrupts();
        renderer = new NiNGCRenderer();
    }
    void TearDown() override
    {
        shapes.clear();
        renderer = nullptr;
        pl::gxResetState();
        pl::viReset();
        NiStartup::TearDown();
    }
    // Set-up at 640 x 480 in the mode (null: chosen by the television).
    void Init(const pl::GxRenderMode* mode = nullptr)
    {
        ASSERT_TRUE(renderer->Initialize(640, 480, mode, true, true));
    }

    NiPointer<NiNGCRenderer> renderer;
    // Geometry kept alive for the test.
    std::vector<NiPointer<NiGeometry>> shapes;
};
