#pragma once
// Drawing in a frame's own pixels, for the platform's overlays (the HOME
// menu's, the movie's picture): an orthographic projection with (0, 0) at
// the top left and (width, height) at the bottom right, the identity in
// position matrix GX_PNMTX3 made current, no culling, no depth test or
// write, no indirect stages.
namespace pl
{

void gxSetUpScreenSpace(float width, float height);

} // namespace pl
