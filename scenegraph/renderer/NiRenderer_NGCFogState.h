#pragma once
// The renderer's cached fog: linear fog from a start derived from the fog
// property's depth to the camera's far distance, in the property's colour.
// The processor's fog is set only when it is switched or its range or
// colour changes.
#include <cstdint>

#include "platform/Graphics/plGraphics_State.h"

class NiFogProperty;

class NiNGCFogState
{
public:
    // near and far: the current camera's near and far distances.
    void SetState(const NiFogProperty* fog, float nearDistance, float farDistance);
    void SetFogOff();

    float m_fNear = 0.0f;
    float m_fFar = 0.0f;
    float m_fDepth = 0.0f;
    float m_fStart = 0.0f;
    // Never changed: the second scales an extension of the fog's end beyond
    // far, which its value 0 cancels.
    float m_fScale = 1.0f;
    float m_fEndExtension = 0.0f;
    pl::GxColor m_kColor;
    bool m_bFogOn = false;
};
