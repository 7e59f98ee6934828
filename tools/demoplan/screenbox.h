#pragma once
// Screen rectangles as the traces print them (fractions of the screen, y
// down): a GUI text's glyphs, and Bolt's box where a camera shows it.
#include <algorithm>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/GuiSystem/kGuiSystem_Font.h"

namespace demoplan
{
struct tScreenBox
{
    float left = 2.0f, top = 2.0f, right = -1.0f, bottom = -1.0f;

    void widen(float x, float y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// False when the text has no glyphs laid out.
inline bool textBox(const kGuiText& text, tScreenBox& box)
{
    box = tScreenBox();
    for (const kScreenRect& r : text.getRectangles())
    {
        box.widen(r.left, r.top);
        box.widen(r.right, r.bottom);
    }
    return !text.getRectangles().isEmpty();
}

// Widens the box to hold where the camera shows a world point; false when
// the point lies behind the camera.
inline bool widenByPoint(const kCameraParams& params, const kVectorF3& at, tScreenBox& box)
{
    const kViewport& port = params.m_viewport;
    const kVectorF3 s = params.worldToScreen(at);
    box.widen(port.getLeft() + (0.5f + 0.5f * s.x) * (port.getRight() - port.getLeft()),
              port.getTop() + (0.5f - 0.5f * s.y) * (port.getBottom() - port.getTop()));
    return s.z > 0.0f;
}
inline bool widenByPoint(const kCamera& camera, const kVectorF3& at, tScreenBox& box)
{
    return widenByPoint(camera.getEffectiveParams(), at, box);
}

// Bolt's box about his position: 1.2 wide and deep (his arms reach 0.55
// from his middle, and a little margin beyond), from the ground, his hover
// height under his position (LVLAVATAR.DDF), to a little above his hat.
constexpr float BOLT_HALF_WIDTH = 0.6f, BOLT_HOVER = 0.5f, BOLT_HEIGHT = 2.0f;

// Bolt's box's corners where the camera shows them; false when any lies
// behind the camera (he is not seen whole).
inline bool boltBox(const kCamera& camera, const kVectorF3& at, tScreenBox& box)
{
    box = tScreenBox();
    bool seen = true;
    for (const float dx : {-BOLT_HALF_WIDTH, BOLT_HALF_WIDTH})
        for (const float dy : {-BOLT_HALF_WIDTH, BOLT_HALF_WIDTH})
            for (const float dz : {-BOLT_HOVER, BOLT_HEIGHT - BOLT_HOVER})
                seen = widenByPoint(camera, at + kVectorF3(dx, dy, dz), box) && seen;
    return seen;
}
} // namespace demoplan
