#include "engine/DisplaySystem/kDisplaySystem_NDLScreenTexture.h"

void kNDLScreenTexture::setRectangles(const ktArray<kScreenRect>& rectangles)
{
    m_quads.clear();
    if (rectangles.getCount() == 0)
        return;
    const float s = 1.3333334f / m_renderer.getAspectRatio();
    const float offset = 0.5f * (1.0f - s);
    m_quads.reserve(rectangles.getCount());
    for (const kScreenRect& r : rectangles)
        m_quads.add(tQuad{offset + s * r.left, r.top, s * (r.right - r.left), r.bottom - r.top, r.uLeft,
                          r.vTop, r.uRight, r.vBottom, r.colour});
}
