#pragma once
// The effect state of one placed geometry: its own copy of the scene-graph
// dynamic-effect state (the lights and texture effects that reach it), and
// the shader constants its lights' shadows need, which the drawing pass
// applies before drawing it. Of the lights reaching it, the first eight
// (point lights, then directional, then spot lights) are looked at for
// shadow maps; their maps go to shader maps 0 onwards.
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_ShaderFactory.h"

class kNDLPropertyState;

class kNDLEffectState : public kPooledObject
{
public:
    struct kShaderConstantEntry
    {
        NiGlobalConstantEntry* entry;
        unsigned long size;
        // Owned by the shadow that supplied it.
        const void* data;
    };

    // A copy of state, or an empty state when there is none.
    explicit kNDLEffectState(NiDynamicEffectState* state);
    ~kNDLEffectState();
    kNDLEffectState(const kNDLEffectState&) = delete;
    kNDLEffectState& operator=(const kNDLEffectState&) = delete;

    NiDynamicEffectState* getState() const { return m_state; }
    const ktArray<kShaderConstantEntry>& getConstants() const { return m_constants; }

    // Rebuilds the shadow maps of the given render states and the constant
    // list from the lights now in the state.
    void updateEffectCache(kNDLPropertyState* state) { updateEffectCache(&state, 1); }
    void updateEffectCache(kNDLPropertyState* const* states, long count);
    void applyEffectConstants() const;

    // Lights looked at for shadows.
    static constexpr int MAX_SHADOWED_LIGHTS = 8;

private:
    NiDynamicEffectStatePtr m_state;
    ktArray<kShaderConstantEntry> m_constants;
};
