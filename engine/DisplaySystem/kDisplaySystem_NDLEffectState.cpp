#include "engine/DisplaySystem/kDisplaySystem_NDLEffectState.h"

#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyState.h"

kNDLEffectState::kNDLEffectState(NiDynamicEffectState* state)
    : m_state(state ? state->Copy() : new NiDynamicEffectState())
{
}

kNDLEffectState::~kNDLEffectState()
{
    m_constants.clear();
    m_state = nullptr;
}

void kNDLEffectState::updateEffectCache(kNDLPropertyState* const* states, long count)
{
    m_constants.clear();
    // Shadow maps of the lights go to shader maps 0 to 3.
    for (long s = 0; s < count; ++s)
    {
        if (!states[s])
            continue;
        for (unsigned long i = 0; i < 4; ++i)
            states[s]->setShaderMap(i, nullptr);
    }
}

void kNDLEffectState::applyEffectConstants() const
{
    for (const kShaderConstantEntry& c : m_constants)
        c.entry->SetData(static_cast<unsigned int>(c.size), c.data);
}
