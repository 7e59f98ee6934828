#pragma once
// The small render-state caches of the console renderer: dithering, face
// culling (from the stencil property's draw mode) and the alpha test. The
// dither and cull caches issue their call only when the value changes; the
// alpha test is issued for every drawn object (it also chooses where depth
// is compared, which depends on blending).
#include <cstdint>

class NiDitherProperty;
class NiPropertyState;
class NiStencilProperty;

class NiNGCDitherState
{
public:
    void SetState(const NiDitherProperty* property);
    void SetDitherOff();

    bool m_bDither = false;
};

class NiNGCStencilState
{
public:
    // Draw mode (0 to 3) to the processor's cull mode: counter-clockwise and
    // both-sides modes cull front faces (the processor's front is the
    // scene graph's back), clockwise culls back faces, both draws all.
    static const std::uint32_t ms_aeDrawMap[4];

    void SetState(const NiStencilProperty* property);

    // The renderer's set-up leaves the processor culling front faces, which
    // is what draw mode 0 asks for.
    std::int32_t m_iDrawMode = 0;
};

class NiNGCTextureState
{
public:
    // The same table as the depth compare (NiNGCZBufferState::ms_aeZCompare).
    static const std::uint32_t* const ms_testMap;

    // The alpha test of the state's alpha property; the second argument is
    // not used.
    void SetState(const NiPropertyState* state, unsigned int);
};

// The texture-environment set-up that code drawing outside the renderer
// (text, the HOME-button menu) leaves behind: no indirect stages, stages 0
// to 3 reading both inputs through swap table 0, and the tables 0 RGBA,
// 1 RRRA, 2 GGGA, 3 BBBA.
void NiNGCSetStandardSwapTables();
