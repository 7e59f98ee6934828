// A stand-in pixel stage for the rasteriser's tests: the rasterised colour
// of channel 0 as it comes, which is what a single pass-the-colour stage
// gives.
#include "platform/Graphics/plGraphics_Raster.h"

namespace pl
{

struct GxPixelStage::Impl
{
};

GxPixelStage::GxPixelStage(const GxState&) : m_impl(nullptr) {}

GxPixelStage::~GxPixelStage() = default;

bool GxPixelStage::shade(const GxFragment& fragment, GxColor& out) const
{
    out = fragment.color[0];
    return true;
}

} // namespace pl
