#pragma once
// The renderer's store of debug primitives (texts, lines, spheres, discs and
// boxes) with one directional light to draw them by. The renderer's debug
// operations fill it during a frame; renderDebug draws what is queued into
// the view it is given, as one set of coloured line segments (a sphere as
// three great circles, a disc as its two rims and spokes, a box as its
// twelve edges) and the texts at their screen positions, and empties it.
#include <cstdint>

#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_Lines.h"
#include "scenegraph/main/NiMain_Property.h"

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
    // size: the half extents along the box's own axes.
    struct kNDLBox
    {
        kVectorF3 centre, size;
        kQuatF4 rotation;
        kColour colour;
    };

    // Segments a circle is drawn with.
    static constexpr std::int32_t CIRCLE_SEGMENTS = 16;

    kNDLDebug()
        : m_light(new NiDirectionalLight()), m_effectState(new NiDynamicEffectState()),
          m_properties(new NiPropertyState())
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
    void addText(const kNDLText& text) { m_texts.add(text); }
    void addLine(const kNDLLine& line) { m_lines.add(line); }
    void addSphere(const kNDLSphere& sphere) { m_spheres.add(sphere); }
    void addDisc(const kNDLDisc& disc) { m_discs.add(disc); }
    void addBox(const kNDLBox& box) { m_boxes.add(box); }

    NiDynamicEffectState* getEffectState() const { return m_effectState; }
    // The default render state the lines are drawn in.
    NiPropertyState* getPropertyState() const { return m_properties; }
    std::int32_t getPrimitiveCount() const
    {
        return m_texts.getCount() + m_lines.getCount() + m_spheres.getCount() + m_discs.getCount() +
               m_boxes.getCount();
    }
    const ktArray<kNDLText>& getTexts() const { return m_texts; }
    const ktArray<kNDLLine>& getLines() const { return m_lines; }
    const ktArray<kNDLSphere>& getSpheres() const { return m_spheres; }
    const ktArray<kNDLDisc>& getDiscs() const { return m_discs; }
    const ktArray<kNDLBox>& getBoxes() const { return m_boxes; }

    // Every queued line, sphere, disc and box as line segments, two vertices
    // each (the first flagged to join the second), in the primitives'
    // colours; segments past the 65,534 vertices one set can hold are left
    // out. Null when nothing is queued but texts, or memory runs out.
    NiLines* makeLines() const;
    // The segments makeLines draws, in its order.
    void getSegments(ktArray<kNDLLine>& segments) const;

private:
    ktArray<kNDLText> m_texts;
    ktArray<kNDLLine> m_lines;
    ktArray<kNDLSphere> m_spheres;
    ktArray<kNDLDisc> m_discs;
    ktArray<kNDLBox> m_boxes;
    // The effect state does not hold its effects: the light is kept here.
    NiPointer<NiDirectionalLight> m_light;
    NiDynamicEffectStatePtr m_effectState;
    NiPropertyStatePtr m_properties;
};
