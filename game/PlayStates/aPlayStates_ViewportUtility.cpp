#include "game/PlayStates/aPlayStates_ViewportUtility.h"

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"

void aViewportUtility::makeSingleViewport(aViewportData& data)
{
    data.clear();
}

void aViewportUtility::makeDoubleHorizontalViewport(aViewportData& data)
{
    data.clear();
    data.splitViewport(0, 0.5f, true);
}

void aViewportUtility::makeDoubleVerticalViewport(aViewportData& data)
{
    data.clear();
    data.splitViewport(0, 0.5f, false);
}

void aViewportUtility::makeQuadViewport(aViewportData& data)
{
    data.clear();
    data.splitViewport(0, 0.5f, true);
    data.splitViewport(1, 0.5f, false);
    data.splitViewport(0, 0.5f, false);
}

bool aViewportUtility::isDoubleHorizontalViewport(const aViewportData& data)
{
    aViewportData expected;
    makeDoubleHorizontalViewport(expected);
    return data == expected;
}

bool aViewportUtility::isDoubleVerticalViewport(const aViewportData& data)
{
    aViewportData expected;
    makeDoubleVerticalViewport(expected);
    return data == expected;
}

bool aViewportUtility::isQuadViewport(const aViewportData& data)
{
    aViewportData expected;
    makeQuadViewport(expected);
    return data == expected;
}

void aViewportUtility::getViewportData(const aViewportData& data, std::int32_t viewport,
                                       kCameraParams& params, float minZ, float maxZ, float aspect,
                                       float fieldOfView)
{
    float left, top, right, bottom;
    data.getViewportDimentions(viewport, left, top, right, bottom);
    const float ratio = (right - left) / (bottom - top);
    params.m_aspect = aspect * ratio;
    params.m_inverseAspect = 1.0f / params.m_aspect;
    params.m_viewport = kViewport(left, right, top, bottom, minZ, maxZ);
    params.m_fieldOfView = ratio <= 1.0f ? fieldOfView * aspect / params.m_aspect : fieldOfView;
}
