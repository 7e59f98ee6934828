#include "scenegraph/main/NiMain_MainSDM.h"

#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_AmbientLight.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_ExtraData.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_GlobalStringTable.h"
#include "scenegraph/main/NiMain_ImageConverter.h"
#include "scenegraph/main/NiMain_Material.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Palette.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_RendererSpecificProperty.h"
#include "scenegraph/main/NiMain_Lines.h"
#include "scenegraph/main/NiMain_ScreenTexture.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_SkinInstance.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_SpecularProperty.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TPool.h"
#include "scenegraph/main/NiMain_Texture.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_TriStrips.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_WireframeProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

constinit bool NiMainSDM::ms_bInitialized = false;
constinit int NiMainSDM::ms_iInitCount = 0;
// In the library's registration order.
const NiMainSDM::Loader NiMainSDM::ms_akLoaders[] = {
    {"NiAlphaProperty", &NiAlphaProperty::CreateObject},
    {"NiAmbientLight", &NiAmbientLight::CreateObject},
    {"NiCamera", &NiCamera::CreateObject},
    {"NiDirectionalLight", &NiDirectionalLight::CreateObject},
    {"NiDitherProperty", &NiDitherProperty::CreateObject},
    {"NiExtraData", &NiExtraData::CreateObject},
    {"NiFogProperty", &NiFogProperty::CreateObject},
    {"NiLines", &NiLines::CreateObject},
    {"NiLinesData", &NiLinesData::CreateObject},
    {"NiMaterialProperty", &NiMaterialProperty::CreateObject},
    {"NiNode", &NiNode::CreateObject},
    {"NiPalette", &NiPalette::CreateObject},
    {"NiPixelData", &NiPixelData::CreateObject},
    {"NiPointLight", &NiPointLight::CreateObject},
    {"NiRendererSpecificProperty", &NiRendererSpecificProperty::CreateObject},
    {"NiScreenTexture", &NiScreenTexture::CreateObject},
    {"NiShadeProperty", &NiShadeProperty::CreateObject},
    {"NiSkinData", &NiSkinData::CreateObject},
    {"NiSkinInstance", &NiSkinInstance::CreateObject},
    {"NiSkinPartition", &NiSkinPartition::CreateObject},
    {"NiSourceTexture", &NiSourceTexture::CreateObject},
    {"NiSpecularProperty", &NiSpecularProperty::CreateObject},
    {"NiSpotLight", &NiSpotLight::CreateObject},
    {"NiStencilProperty", &NiStencilProperty::CreateObject},
    {"NiTextureEffect", &NiTextureEffect::CreateObject},
    {"NiTexturingProperty", &NiTexturingProperty::CreateObject},
    {"NiTriShape", &NiTriShape::CreateObject},
    {"NiTriShapeData", &NiTriShapeData::CreateObject},
    {"NiTriStrips", &NiTriStrips::CreateObject},
    {"NiTriStripsData", &NiTriStripsData::CreateObject},
    {"NiVertexColorProperty", &NiVertexColorProperty::CreateObject},
    {"NiWireframeProperty", &NiWireframeProperty::CreateObject},
    {"NiZBufferProperty", &NiZBufferProperty::CreateObject},
};
const unsigned int NiMainSDM::ms_uiLoaderCount = sizeof(ms_akLoaders) / sizeof(ms_akLoaders[0]);

NiMainSDM::NiMainSDM()
{
    if (ms_iInitCount++ == 0)
        NiStaticDataManager::SetRootLibrary(&NiMainSDM::Init, &NiMainSDM::Shutdown);
}

void NiMainSDM::Init()
{
    if (ms_bInitialized)
        return;
    ms_bInitialized = true;
    // The string table comes first: the class data set up after it intern
    // names.
    NiGlobalStringTable::_SDMInit(nullptr);
    NiTextureEffect::_SDMInit(nullptr);
    NiAlphaProperty::_SDMInit(nullptr);
    NiDitherProperty::_SDMInit(nullptr);
    NiFogProperty::_SDMInit(nullptr);
    NiMaterialProperty::_SDMInit(nullptr);
    NiRendererSpecificProperty::_SDMInit(nullptr);
    NiShadeProperty::_SDMInit(nullptr);
    NiSpecularProperty::_SDMInit(nullptr);
    NiStencilProperty::_SDMInit(nullptr);
    NiTexturingProperty::_SDMInit(nullptr);
    NiVertexColorProperty::_SDMInit(nullptr);
    NiWireframeProperty::_SDMInit(nullptr);
    NiZBufferProperty::_SDMInit(nullptr);
    NiStream::_SDMInit(nullptr);
    for (const Loader& loader : ms_akLoaders)
        NiStream::RegisterLoader(loader.m_pcName, loader.m_pfnCreate);
    NiImageConverter::_SDMInit(nullptr);
    NiTexture::RendererData::_SDMInit(nullptr);
    NiPoint3::_SDMInit(nullptr);
    NiMaterialLibrary::_SDMInit();
    NiMaterial::_SDMInit();
}

void NiMainSDM::Shutdown()
{
    if (!ms_bInitialized)
        return;
    ms_bInitialized = false;
    for (const Loader& loader : ms_akLoaders)
        NiStream::UnregisterLoader(loader.m_pcName);
    NiTextureEffect::_SDMShutdown();
    NiAlphaProperty::_SDMShutdown();
    NiDitherProperty::_SDMShutdown();
    NiFogProperty::_SDMShutdown();
    NiMaterialProperty::_SDMShutdown();
    NiRendererSpecificProperty::_SDMShutdown();
    NiShadeProperty::_SDMShutdown();
    NiSpecularProperty::_SDMShutdown();
    NiStencilProperty::_SDMShutdown();
    NiTexturingProperty::_SDMShutdown();
    NiVertexColorProperty::_SDMShutdown();
    NiWireframeProperty::_SDMShutdown();
    NiZBufferProperty::_SDMShutdown();
    NiImageConverter::_SDMShutdown();
    NiTexture::RendererData::_SDMShutdown();
    NiStream::_SDMShutdown();
    NiRenderer::_SDMShutdown();
    NiPoint3::_SDMShutdown();
    NiMaterial::_SDMShutdown();
    NiMaterialLibrary::_SDMShutdown();
    NiGlobalStringTable::_SDMShutdown();
    // Every list and map item has been given back by now.
    NiTAbstractPoolAllocator<unsigned long>::_SDMShutdown();
}
