/*
 * Builds one scene-graph object out of coloured, textured rectangles and refills it whenever a new
 * list is set. The constructor makes the geometry data, wraps it in the drawable and attaches the
 * properties that fix how it is coloured and blended. setRectangles then touches only the data and
 * the parallel quad list, emptying and filling them together so that both describe the same
 * rectangles.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLScreenTexture.h"

#include "engine/DisplaySystem/kDisplaySystem_NDLTextureData.h"
#include "platform/Log/plLog_Channel.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"

kNDLScreenTexture::kNDLScreenTexture(const kABCRenderer& renderer, const kNDLTextureData& texture)
    : m_renderer(renderer), m_texture(texture)
{
    // Room for 250 rectangles up front, growing by as many.
    m_screenElementsData = new NiScreenElementsData(false, true, 1, 250, 250, 1000, 1000, 500, 500);
    m_screenElements = new NiScreenElements(m_screenElementsData);

    NiTexturingProperty* texturing = new NiTexturingProperty();
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
    // A new property may come without a base map, so one is made before the clamp mode and texture
    // are set on it.
    if (!base)
    {
        base = new NiTexturingProperty::Map(nullptr, 0);
        texturing->SetMap(NiTexturingProperty::BASE_INDEX, base);
    }
    base->SetClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    base->SetTexture(texture.getTexture());
    m_screenElements->AttachProperty(texturing);

    NiVertexColorProperty* colours = new NiVertexColorProperty();
    // The vertex colours serve as the emissive colour and only that counts, so scene lights do not
    // change a rectangle's colour.
    colours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    colours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    m_screenElements->AttachProperty(colours);
    // Blending on, source alpha over inverse source alpha.
    NiAlphaProperty* alpha = new NiAlphaProperty();
    alpha->SetFlags(0xED);
    alpha->SetTestRef(0);
    m_screenElements->AttachProperty(alpha);
    // Neither depth test nor depth write.
    NiZBufferProperty* depth = new NiZBufferProperty();
    depth->SetFlags(12);
    m_screenElements->AttachProperty(depth);

    m_screenElements->Update(0.0f, true);
    m_screenElements->UpdateEffects();
    // Attached properties take effect once they are gathered here, so this has to follow the last
    // AttachProperty.
    m_screenElements->UpdateProperties();
    m_screenElements->SetDefaultMaterialNeedsUpdateFlag(false);
}

kNDLScreenTexture::~kNDLScreenTexture()
{
    m_screenElementsData = nullptr;
    m_screenElements = nullptr;
}

void kNDLScreenTexture::setRectangles(const ktArray<kScreenRect>& rectangles)
{
    m_quads.clear();
    m_screenElementsData->RemoveAll();
    if (rectangles.getCount() == 0)
        return;
    // At 16:9 s is 0.75 and offset 0.125, so a rectangle from 0.2 to 0.6 starts at 0.275 and is
    // 0.3 wide. At 4:3 they are 1 and 0 and nothing moves.
    const float s = 1.3333334f / m_renderer.getAspectRatio();
    const float offset = 0.5f * (1.0f - s);
    m_quads.reserve(rectangles.getCount());
    for (const kScreenRect& r : rectangles)
    {
        const tQuad q{offset + s * r.left, r.top, s * (r.right - r.left), r.bottom - r.top, r.uLeft,
                      r.vTop, r.uRight, r.vBottom, r.colour};
        // A full pool (its 16-bit counts) ends the list here: a text from
        // data of that length is cut rather than drawn out of bounds.
        const int polygon = m_screenElementsData->Insert(4);
        // The test comes before the quad is added, so m_quads holds just the rectangles that got a
        // polygon, and its count is the number the warning gives.
        if (polygon < 0)
        {
            if (!m_cutReported)
                pl::logLine(pl::LogLevel::Warning, "DisplaySystem",
                            "screen texture: %d rectangles do not fit, the first %d are drawn\n",
                            static_cast<int>(rectangles.getCount()), static_cast<int>(m_quads.getCount()));
            m_cutReported = true;
            break;
        }
        m_quads.add(q);
        m_screenElementsData->SetRectangle(polygon, q.left, q.top, q.width, q.height);
        m_screenElementsData->SetTextures(polygon, 0, q.uLeft, q.vTop, q.uRight, q.vBottom);
        m_screenElementsData->SetColors(polygon, NiColorA(q.colour.r, q.colour.g, q.colour.b, q.colour.a));
    }
    m_screenElementsData->UpdateBound();
}
