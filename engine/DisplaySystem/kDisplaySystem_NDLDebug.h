#pragma once
// The renderer's store of debug primitives (texts, lines, spheres, discs and
// boxes) with one directional light to draw them by. The renderer owns one;
// its debug operations draw nothing, so nothing fills the lists.
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"

class kNDLDebug
{
public:
    struct kNDLText
    {
        kString text;
        unsigned long x, y;
        kColour colour;
    };
    struct kNDLLine
    {
        kVectorF3 from, to;
        kColour colour;
    };
    struct kNDLSphere
    {
        kVectorF3 centre;
        float radius;
        kColour colour;
    };
    struct kNDLDisc
    {
        kVectorF3 centre;
        float inner, outer;
        kQuatF4 rotation;
        kColour colour;
    };
    struct kNDLBox
    {
        kVectorF3 centre, size;
        kQuatF4 rotation;
        kColour colour;
    };

    kNDLDebug() : m_light(new NiDirectionalLight()), m_effectState(new NiDynamicEffectState())
    {
        m_effectState->AddEffect(m_light);
    }

    void clear()
    {
        m_texts.clear();
        m_lines.clear();
        m_spheres.clear();
        m_discs.clear();
        m_boxes.clear();
    }
    NiDynamicEffectState* getEffectState() const { return m_effectState; }
    std::int32_t getPrimitiveCount() const
    {
        return m_texts.getCount() + m_lines.getCount() + m_spheres.getCount() + m_discs.getCount() +
               m_boxes.getCount();
    }

private:
    ktArray<kNDLText> m_texts;
    ktArray<kNDLLine> m_lines;
    ktArray<kNDLSphere> m_spheres;
    ktArray<kNDLDisc> m_discs;
    ktArray<kNDLBox> m_boxes;
    // The effect state does not hold its effects: the light is kept here.
    NiPointer<NiDirectionalLight> m_light;
    NiDynamicEffectStatePtr m_effectState;
};
