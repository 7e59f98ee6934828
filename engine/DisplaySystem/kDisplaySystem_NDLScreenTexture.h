#pragma once
// A screen texture: coloured, textured rectangles in screen space shown
// with one texture. Rectangles are laid out for a 4:3 screen; on a wider
// screen they are squeezed horizontally into the middle, so 0 to 1 covers
// 0.125 to 0.875 at 16:9. Heights and texture coordinates are kept.
// The rectangles are scene-graph screen elements drawn in one call, with
// vertex colours, the texture modulated, blended over what is there and
// without depth; the placed rectangles are also kept as a list for the host.
// One screen texture holds 10,922 rectangles (six 16-bit indices each); a
// longer list is cut there with one warning.
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "scenegraph/main/NiMain_ScreenElements.h"

class kNDLTextureData;

class kNDLScreenTexture : public kABCScreenTexture, public kPooledObject
{
public:
    // renderer answers the screen's aspect ratio.
    kNDLScreenTexture(const kABCRenderer& renderer, const kNDLTextureData& texture);
    ~kNDLScreenTexture() override;

    void setRectangles(const ktArray<kScreenRect>& rectangles) override;

    // One rectangle as placed on the screen.
    struct tQuad
    {
        float left, top, width, height;
        float uLeft, vTop, uRight, vBottom;
        kColour colour;
    };
    const ktArray<tQuad>& getQuads() const { return m_quads; }
    const kNDLTextureData& getTextureData() const { return m_texture; }
    NiScreenElements* getScreenElements() const { return m_screenElements; }

private:
    const kABCRenderer& m_renderer;
    const kNDLTextureData& m_texture;
    NiScreenElementsPtr m_screenElements;
    NiScreenElementsDataPtr m_screenElementsData;
    ktArray<tQuad> m_quads;
    // Whether a list was cut already: a text is laid out every frame, and
    // one warning says all there is to say about it.
    bool m_cutReported = false;
};
