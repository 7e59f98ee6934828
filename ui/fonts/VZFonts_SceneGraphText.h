#pragma once
// The scene-graph shape of a "text" element: one textured quad per laid-out
// glyph, sampling the font's texture. The font catalogue and its layout turn
// the element's string into placed glyphs; this shape turns them into
// vertices. The text lies in the plane x = 0 of the shape's own space, the
// writing direction along +z and the downward direction along -y (the scene
// graph's z is the presentation's x).
//
// The font, its catalogue size and the texture are decided once, when the
// shape is made: a font not loaded then leaves the shape empty for good,
// and a later "size" only scales the glyphs. Every change of a text
// attribute rebuilds the whole geometry and carries the new bound up to the
// nodes above, so a text written after load is not culled with a parent
// whose bound was empty.
//
// Limitations:
// [ ] texts of more than MAX_GLYPHS glyphs: the glyphs past it are left out
//     (test: VZSceneGraphText.TextsBeyondSixteenBitIndicesAreCut)
// [ ] geometry for a font without a texture (or its pixels): the shape has none
#include <cstdint>

#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "ui/fonts/VZFonts_Font.h"

namespace Vuzor
{
class CElement;
class CFontCatalog;
class CKernel;
} // namespace Vuzor

class CSceneGraphFontLoader;

class CSceneGraphText : public NiTriShape
{
public:
    // 4 × 16,383 = 65,532 vertices: the most whose indices fit 16 bits.
    static constexpr std::uint32_t MAX_GLYPHS = 16383;

    CSceneGraphText(CSceneGraphFontLoader& fonts, Vuzor::CFontCatalog& catalog, Vuzor::CElement& element,
                    Vuzor::CKernel& kernel);
    ~CSceneGraphText() override;

    // Rebuilds the geometry from the element's current attributes; nothing
    // when the font was not found at construction.
    void UpdateText();
    // Reads the element's text attributes; an absent one keeps its value,
    // and so does every one when the element is gone.
    void GetTextAttributes();
    // New shape data from the laid-out glyphs.
    void GenerateGeometry();

    bool IsFontFound() const { return m_bFontFound; }
    const Vuzor::FontAttribute& GetAttributes() const { return m_Attributes; }
    const Vuzor::FontRenderObject& GetRenderObject() const { return m_RenderObject; }
    NiSourceTexture* GetFontTexture() const { return m_spTexture; }
    void* GetElementID() const { return m_ElementID; }
    Vuzor::CKernel* GetKernel() const { return m_pKernel; }

private:
    void SetEmptyData();
    void UpdateBounds();

    // The element is held by its id: a script may delete it while the shape
    // is still counted by the scene graph.
    void* m_ElementID;
    Vuzor::CKernel* m_pKernel;
    Vuzor::FontAttribute m_Attributes;
    Vuzor::CFontCatalog* m_pCatalog;
    Vuzor::FontRenderObject m_RenderObject;
    bool m_bFontFound = false;
    CSceneGraphFontLoader* m_pFontLoader;
    NiPointer<NiSourceTexture> m_spTexture;
};

NiSmartPointer(CSceneGraphText);
