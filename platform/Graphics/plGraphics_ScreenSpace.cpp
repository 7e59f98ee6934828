/*
 * Puts the graphics state into pixel drawing by issuing the ordinary state calls one after
 * another. Nothing is saved, so a caller must restore what it needs itself.
 */
#include "platform/Graphics/plGraphics_ScreenSpace.h"

#include "platform/Graphics/plGraphics_State.h"
#include "platform/Matrix/plMatrix_Mtx.h"

namespace pl
{

void gxSetUpScreenSpace(float width, float height)
{
    float projection[4][4];
    mtxOrtho(projection, 0.0f, height, 0.0f, width, 0.0f, -100.0f);
    gxSetProjection(projection, GX_ORTHOGRAPHIC);
    float identity[3][4];
    mtxIdentity(identity);
    gxLoadPosMtxImm(identity, GX_PNMTX3);
    gxSetCurrentMtx(GX_PNMTX3);
    gxSetCullMode(GX_CULL_NONE);
    gxSetZMode(false, GX_ALWAYS, false);
    gxSetNumIndStages(0);
}

} // namespace pl
