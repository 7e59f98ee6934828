#include "scenegraph/renderer/NiRenderer_NGCTexturePipeline.h"

#include "platform/Graphics/plGraphics_State.h"
#include "platform/Matrix/plMatrix_Mtx.h"

void NiNGCTexturePipeline::SetState(NiNGCRenderer*, const NiPropertyState* properties,
                                    const NiDynamicEffectState*, const float (*)[4], unsigned int)
{
    m_kTextureState.SetState(properties, 0);
    pl::gxSetNumIndStages(0);
    pl::gxSetNumTexGens(0);
    pl::gxSetNumTevStages(1);
    pl::gxSetTevOrder(0, pl::GX_TEXCOORD_NULL, pl::GX_TEXMAP_NULL, pl::GX_COLOR0A0);
    pl::gxSetTevOp(0, pl::GX_PASSCLR);
}

void NiNGCTexturePipeline::SetModelWorldMatrix(const float world[3][4], const NiMatrix3*)
{
    pl::mtxCopy(world, m_afModelWorld);
}
