#pragma once
// aViewportUtility: the standard split-screen layouts (one player, two
// stacked, two side by side, four) and the fitting of camera parameters to
// one viewport of a layout.
#include <cstdint>

#include "game/PlayStates/aPlayStates_ViewportData.h"

class kCameraParams;

class aViewportUtility
{
public:
    static void makeSingleViewport(aViewportData& data);
    static void makeDoubleHorizontalViewport(aViewportData& data);
    static void makeDoubleVerticalViewport(aViewportData& data);
    static void makeQuadViewport(aViewportData& data);
    static std::int32_t getViewportCount(const aViewportData& data) { return data.getViewportCount(); }
    // Exactly the layout the matching builder makes (fractions compared
    // exactly).
    static bool isDoubleHorizontalViewport(const aViewportData& data);
    static bool isDoubleVerticalViewport(const aViewportData& data);
    static bool isQuadViewport(const aViewportData& data);
    // Writes only the viewport, aspect, inverse aspect and field of view of
    // params: the aspect is widened by the viewport's width-to-height ratio;
    // the field of view grows by 1 / ratio for viewports no wider than tall
    // (relative to the screen) and stays for wider ones.
    static void getViewportData(const aViewportData& data, std::int32_t viewport, kCameraParams& params,
                                float minZ, float maxZ, float aspect, float fieldOfView);
};
