#pragma once
// Test controls of the video interface: the television format, what the
// television shows, and a reset.
#include <cstdint>

#include "platform/Video/plVideo_Interface.h"

namespace pl
{

void viSetTvFormat(std::int32_t format);

// Whether the television shows black now. The host starts with the picture
// on: its renderer never switches it on the way the console's start-up does.
bool viIsScreenBlack();
// The external frame buffer the television shows now (null before any).
const void* viGetShownFrameBuffer();
ViRetraceCallback viGetPreRetraceCallback();
ViRetraceCallback viGetPostRetraceCallback();
// Count 0, picture on, no frame buffer, nothing pending, no callbacks.
void viReset();

} // namespace pl
