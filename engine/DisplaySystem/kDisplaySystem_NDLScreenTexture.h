#pragma once
// A screen texture: coloured, textured rectangles in screen space shown
// with one texture. Rectangles are laid out for a 4:3 screen; on a wider
// screen they are squeezed horizontally into the middle, so 0 to 1 covers
// 0.125 to 0.875 at 16:9. Heights and texture coordinates are kept.
// Limitations: the rectangles are kept as a list instead of scene-graph
// screen elements, and rendering a screen texture draws nothing yet.
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kNDLTextureData;

class kNDLScreenTexture : public kABCScreenTexture, public kPooledObject
{
public:
    // renderer answers the screen's aspect ratio.
    kNDLScreenTexture(const kABCRenderer& renderer, const kNDLTextureData& texture)
        : m_renderer(renderer), m_texture(texture)
    {
    }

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

private:
    const kABCRenderer& m_renderer;
    const kNDLTextureData& m_texture;
    ktArray<tQuad> m_quads;
};
