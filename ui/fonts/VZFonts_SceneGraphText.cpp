/*
 * Turns an element's text attributes into textured quads for the scene graph. The constructor
 * settles the font, its catalogue size and the texture, builds the first geometry and then
 * attaches the render properties. Later changes come in through UpdateText, which reads the
 * attributes again, has the catalogue lay out the glyphs, builds new shape data from them and
 * refreshes the bounds, in that order, as each step uses the result of the one before.
 * m_Attributes and m_RenderObject carry the state between these steps.
 */
#include "ui/fonts/VZFonts_SceneGraphText.h"

#include <algorithm>

#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "ui/fonts/VZFonts_FontCatalog.h"
#include "ui/fonts/VZFonts_SceneGraphFontLoader.h"
#include "ui/fonts/VZFonts_TextTranslator.h"
#include "ui/kernel/VZKernel_Element.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/kernel/VZKernel_TypeRegistry.h"

using namespace Vuzor;

namespace
{

// Returns raw 16-byte aligned memory without running constructors, so the caller must assign each
// entry before reading it. A count of 0 gives null without allocating, which the caller has to
// tell apart from a failed allocation.
template <class T> T* NewArray(std::size_t count)
{
    return count != 0 ? static_cast<T*>(_NiMalloc(sizeof(T) * count, 16, nullptr)) : nullptr;
}

template <class T> void ReadIfPresent(const CElement& element, std::uint32_t key, T& value)
{
    value = element.GetOr(key, value, GRAPH_NONE);
}

// The attribute is asked for as a float and then cut to an integer; value is untouched when the
// read fails.
void ReadIntIfPresent(const CElement& element, std::uint32_t key, std::int32_t& value)
{
    float stored = 0;
    if (element.Get(key, stored, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        value = TruncateToInt(static_cast<double>(stored));
    }
}

void ReadStringIfPresent(const CElement& element, std::uint32_t key, TString& value)
{
    const TString& stored = element.String(key, value, GRAPH_NONE);
    // String answers with the default it was given when nothing is stored, so equal addresses mean
    // there is nothing to copy.
    if (&stored != &value)
    {
        value = stored;
    }
}

} // namespace

CSceneGraphText::CSceneGraphText(CSceneGraphFontLoader& fonts, CFontCatalog& catalog, CElement& element,
                                 CKernel& kernel)
    : NiTriShape(nullptr), m_ElementID(element.GetID()), m_pKernel(&kernel), m_pCatalog(&catalog),
      m_pFontLoader(&fonts)
{
    GetTextAttributes();
    int size = m_Attributes.size;
    // size goes in as the wanted size and may come back as the size the catalogue really has. The
    // texture lookup and fontSize below use the returned one, while m_Attributes.size keeps the
    // wanted one for scaling.
    m_bFontFound = m_pCatalog->IsFontNameLoaded(m_Attributes.fontName.c_str(), &size);
    if (!m_bFontFound)
    {
        SetEmptyData();
        UpdateBounds();
        return;
    }
    m_Attributes.fontSize = size;
    m_spTexture = m_pFontLoader->getSourceFontTexture(m_Attributes.fontName.c_str(), size);
    // fontSize and m_spTexture must be set by now: GenerateGeometry divides by the one and takes
    // the image size from the other. The attributes are read a second time here, but fontSize is
    // not among them and survives.
    UpdateText();

    auto* texturing = new NiTexturingProperty();
    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                      new NiTexturingProperty::Map(m_spTexture, 0, NiTexturingProperty::WRAP_S_WRAP_T,
                                                   NiTexturingProperty::FILTER_BILERP));
    AttachProperty(texturing);

    auto* alpha = new NiAlphaProperty();
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    alpha->SetAlphaTesting(false);
    AttachProperty(alpha);

    auto* depth = new NiZBufferProperty();
    depth->SetZBufferTest(true);
    // Nearer objects still hide the text, but its quads write no depth, so their transparent parts
    // do not hide what is drawn behind them later.
    depth->SetZBufferWrite(false);
    depth->SetTestFunction(NiZBufferProperty::TEST_LESSEQUAL);
    AttachProperty(depth);

    auto* colours = new NiVertexColorProperty();
    // Lets the vertex colours written by GenerateGeometry serve as ambient and diffuse colour, so
    // a new text colour needs new vertices and no new material.
    colours->SetSourceMode(NiVertexColorProperty::SOURCE_AMB_DIFF);
    colours->SetLightingMode(NiVertexColorProperty::LIGHTING_E_A_D);
    AttachProperty(colours);

    auto* material = new NiMaterialProperty();
    material->SetAmbientColor(NiColor::WHITE);
    material->SetDiffuseColor(NiColor::WHITE);
    // The attribute is a percentage: 75 becomes an alpha of 0.75.
    material->SetAlpha(element.GetOr(ATTRIB_TRANSPARENT_OPACITY_ID, 0.0f, GRAPH_NONE) * 0.01f);
    AttachProperty(material);

    UpdateProperties();
}

CSceneGraphText::~CSceneGraphText()
{
    m_spTexture = nullptr;
}

void CSceneGraphText::GetTextAttributes()
{
    const CElement* const element = m_pKernel->GetElement(m_ElementID);
    if (element == nullptr)
    {
        return;
    }
    const CElement& e = *element;
    FontAttribute& a = m_Attributes;
    ReadIfPresent(e, ATTRIB_TEXT_BACKCOLOR_ID, a.backColor);
    ReadIfPresent(e, ATTRIB_TEXT_TEXTCOLOR_ID, a.textColor);
    ReadIfPresent(e, ATTRIB_TEXT_USEBACKCOLOR_ID, a.useBackColor);
    // Without a back colour the text colour is used at alpha 0, so the background is invisible yet
    // has the same red, green and blue as the letters.
    if (!a.useBackColor)
    {
        a.backColor = a.textColor;
        a.backColor.a = 0;
    }
    ReadIfPresent(e, ATTRIB_TEXT_BOXHEIGHT_ID, a.boxHeight);
    ReadIfPresent(e, ATTRIB_TEXT_BOXWIDTH_ID, a.boxWidth);
    ReadStringIfPresent(e, ATTRIB_TEXT_FONT_ID, a.fontName);
    ReadStringIfPresent(e, ATTRIB_TEXT_TEXTSTRING_ID, a.text);
    // Drawn in the player's language; the element keeps the text as written.
    const char* shown = TranslateText(a.text.c_str());
    // Comparing pointers is enough, because TranslateText hands back the pointer it was given when
    // there is no translation. The test also avoids assigning the string from its own buffer.
    if (shown != a.text.c_str())
    {
        a.text = shown;
    }
    ReadIfPresent(e, ATTRIB_TEXT_HORZALIGN_ID, a.horzAlign);
    ReadIfPresent(e, ATTRIB_TEXT_HORZSCROLL_ID, a.horzScroll);
    ReadIntIfPresent(e, ATTRIB_TEXT_LEADING_ID, a.leading);
    ReadIntIfPresent(e, ATTRIB_TEXT_TRACKING_ID, a.tracking);
    ReadIfPresent(e, ATTRIB_TEXT_RENDERSTYLE_ID, a.renderStyle);
    ReadIntIfPresent(e, ATTRIB_TEXT_SIZE_ID, a.size);
    ReadIfPresent(e, ATTRIB_TEXT_TEXTTYPE_ID, a.textType);
    ReadIfPresent(e, ATTRIB_TEXT_VERTALIGN_ID, a.vertAlign);
    ReadIfPresent(e, ATTRIB_TEXT_VERTSCROLL_ID, a.vertScroll);
    ReadIfPresent(e, ATTRIB_TEXT_WORDWRAP_ID, a.wordWrap);
}

void CSceneGraphText::UpdateText()
{
    if (!m_bFontFound)
    {
        return;
    }
    GetTextAttributes();
    // The old glyphs go first so that none of the previous text is left in the new layout.
    m_RenderObject.glyphs.clear();
    m_pCatalog->FormatString(m_RenderObject, m_Attributes);
    GenerateGeometry();
    UpdateBounds();
    if (NiGeometryData* data = GetModelData())
    {
        data->MarkAsChanged(NiGeometryData::VERTEX_MASK);
    }
}

void CSceneGraphText::SetEmptyData()
{
    SetModelData(new NiTriShapeData(0, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, nullptr));
}

void CSceneGraphText::UpdateBounds()
{
    if (NiGeometryData* data = GetModelData())
    {
        // Computed from the vertices of the current shape data, so this must run after that data
        // has been replaced.
        NiBound bound;
        bound.ComputeFromData(data->GetVertexCount(), data->GetVertices());
        data->SetBound(bound);
    }
    UpdateWorldBound();
    UpdateNodeBound();
    // The nodes above keep the bound they merged at their last update, and
    // the host does not update the tree's bounds every tick: a layer whose
    // texts were all empty then has no bound, and the culler skips all it
    // holds. The new glyphs must widen (or an emptied text narrow) them now.
    if (NiNode* parent = GetParent())
    {
        parent->UpdateUpwardPass();
    }
}

void CSceneGraphText::GenerateGeometry()
{
    // The first level's size, from the pixel data or, once the renderer
    // holds the texture, from the renderer's copy.
    const float textureWidth = m_spTexture != nullptr ? static_cast<float>(m_spTexture->GetWidth()) : 0.0f;
    const float textureHeight = m_spTexture != nullptr ? static_cast<float>(m_spTexture->GetHeight()) : 0.0f;
    if (textureWidth <= 0 || textureHeight <= 0)
    {
        // Without the image's size there is nothing to map the glyphs to.
        SetEmptyData();
        return;
    }
    const FontAttribute& a = m_Attributes;
    const float width = a.extentWidth;
    const float height = a.extentHeight;
    // Alignment 1 centres the text on the shape's origin and 2 ends it there; other values start
    // at the origin. With an extent of 100 by 20, centring gives x0 = -50 and y0 = 10.
    const float x0 = a.horzAlign == 1 ? -width / 2 : a.horzAlign == 2 ? -width : 0.0f;
    const float y0 = a.vertAlign == 1 ? height / 2 : a.vertAlign == 2 ? height : 0.0f;
    // The colour's own alpha is not used: the material carries the opacity.
    const NiColorA colour(a.textColor.r / 255.0f, a.textColor.g / 255.0f, a.textColor.b / 255.0f, 1.0f);
    // Glyph positions and sizes are in units of the catalogue font. A wanted size of 24 with a
    // catalogue size of 12 gives s = 2, which doubles each quad.
    const float s = SafeDivide(static_cast<float>(a.size), static_cast<float>(a.fontSize));

    const std::size_t n = std::min<std::size_t>(m_RenderObject.glyphs.size(), MAX_GLYPHS);
    NiPoint3* positions = NewArray<NiPoint3>(4 * n);
    NiPoint3* normals = NewArray<NiPoint3>(4 * n);
    NiColorA* colours = NewArray<NiColorA>(4 * n);
    NiPoint2* uvs = NewArray<NiPoint2>(4 * n);
    std::uint16_t* triangles = NewArray<std::uint16_t>(6 * n);
    // With no glyphs all five pointers are null by design, and the code goes on to make an empty
    // shape. Otherwise one null means a failed allocation, and the others are freed here because
    // no shape data has taken them yet.
    if (n != 0 && (!positions || !normals || !colours || !uvs || !triangles))
    {
        _NiFree(positions);
        _NiFree(normals);
        _NiFree(colours);
        _NiFree(uvs);
        _NiFree(triangles);
        SetEmptyData();
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        const FontRenderGlyph& g = m_RenderObject.glyphs[i];
        const float dx = static_cast<float>(g.x);
        const float dy = static_cast<float>(g.y);
        const float w = static_cast<float>(g.width);
        const float h = static_cast<float>(g.height);
        // Layout y grows downward and the shape's y upward, hence the subtraction. With x0 = -50,
        // dx = 10, w = 8 and s = 2, left is -80 and right is -64.
        const float top = (y0 - dy) * s;
        const float bottom = (y0 - dy - h) * s;
        const float left = (x0 + dx) * s;
        const float right = (x0 + dx + w) * s;
        NiPoint3* p = positions + 4 * i;
        p[0] = NiPoint3(0, top, left);
        p[1] = NiPoint3(0, top, right);
        p[2] = NiPoint3(0, bottom, right);
        p[3] = NiPoint3(0, bottom, left);
        // Texels become fractions of the image: textureX 32 and width 16 in an image 256 wide give
        // u from 0.125 to 0.1875. The corners in t must follow the same order as those in p.
        const float u0 = static_cast<float>(g.textureX) / textureWidth;
        const float u1 = static_cast<float>(g.textureX + g.width) / textureWidth;
        const float v0 = static_cast<float>(g.textureY) / textureHeight;
        const float v1 = static_cast<float>(g.textureY + g.height) / textureHeight;
        NiPoint2* t = uvs + 4 * i;
        t[0] = NiPoint2(u0, v0);
        t[1] = NiPoint2(u1, v0);
        t[2] = NiPoint2(u1, v1);
        t[3] = NiPoint2(u0, v1);
        for (int k = 0; k < 4; ++k)
        {
            normals[4 * i + k] = NiPoint3(-1, 0, 0);
            colours[4 * i + k] = colour;
        }
        const auto v = static_cast<std::uint16_t>(4 * i);
        std::uint16_t* tri = triangles + 6 * i;
        // Both triangles share the diagonal from corner 0 to corner 2 and are wound to face -x,
        // like the normals. Swapping two indices would turn a triangle's face away. The highest
        // index, for glyph 16,382, is 65,531.
        tri[0] = v;
        tri[1] = static_cast<std::uint16_t>(v + 2);
        tri[2] = static_cast<std::uint16_t>(v + 1);
        tri[3] = v;
        tri[4] = static_cast<std::uint16_t>(v + 3);
        tri[5] = static_cast<std::uint16_t>(v + 2);
    }
    SetModelData(new NiTriShapeData(static_cast<std::uint16_t>(4 * n), positions, normals, colours, uvs, 1, 0,
                                    static_cast<std::uint16_t>(2 * n), triangles));
}
