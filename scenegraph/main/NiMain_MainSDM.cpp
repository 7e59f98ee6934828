/*
 * Sets up and takes down the class-wide data of the main library by running two fixed tables of
 * steps, and registers the create functions for the classes a stream can load by name. A
 * registrar's constructor passes Init and Shutdown to the static-data manager; each of them walks
 * its table from top to bottom, so a row's position decides when it runs. ms_bInitialized pairs
 * the two: Shutdown does its work only after Init, and Init can run again after Shutdown.
 */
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

// constinit makes the compiler reject an initialiser that would need run-time code. Registrars in
// other source files may be constructed before this file's dynamic initialisation, so this flag
// and the count below must hold their values before any constructor runs.
constinit bool NiMainSDM::ms_bInitialized = false;
// Counts registrar constructions over the whole program, not calls of Init. The registrar's
// destructor is defaulted and leaves it alone, so it never goes down.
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
// The header declares the array without a bound, so sizeof works on it only after the definition
// here; code elsewhere needs this count to walk the table. With 8-byte pointers a row takes 16
// bytes, and the table gives 528 / 16 = 33.
const unsigned int NiMainSDM::ms_uiLoaderCount = sizeof(ms_akLoaders) / sizeof(ms_akLoaders[0]);

NiMainSDM::NiMainSDM()
{
    // The test sees the value before the increment. With three registrars the constructors see 0,
    // 1 and 2: the first registers, the others just count, and 3 remains. The language does not
    // fix which source file's registrar comes first, but that makes no difference, as each would
    // pass the same two functions.
    if (ms_iInitCount++ == 0)
        NiStaticDataManager::SetRootLibrary(&NiMainSDM::Init, &NiMainSDM::Shutdown);
}

// The class data are set up in this order: the string table first (what
// follows interns names), the image converter before the stream and its
// loaders, and the renderer-data, point, material library and material
// pools after the loaders.
const NiMainSDM::Step NiMainSDM::ms_akInitSteps[] = {
    {"NiGlobalStringTable", [] { NiGlobalStringTable::_SDMInit(nullptr); }},
    {"NiTextureEffect", [] { NiTextureEffect::_SDMInit(nullptr); }},
    {"NiAlphaProperty", [] { NiAlphaProperty::_SDMInit(nullptr); }},
    {"NiDitherProperty", [] { NiDitherProperty::_SDMInit(nullptr); }},
    {"NiFogProperty", [] { NiFogProperty::_SDMInit(nullptr); }},
    {"NiMaterialProperty", [] { NiMaterialProperty::_SDMInit(nullptr); }},
    {"NiRendererSpecificProperty", [] { NiRendererSpecificProperty::_SDMInit(nullptr); }},
    {"NiShadeProperty", [] { NiShadeProperty::_SDMInit(nullptr); }},
    {"NiSpecularProperty", [] { NiSpecularProperty::_SDMInit(nullptr); }},
    {"NiStencilProperty", [] { NiStencilProperty::_SDMInit(nullptr); }},
    {"NiTexturingProperty", [] { NiTexturingProperty::_SDMInit(nullptr); }},
    {"NiVertexColorProperty", [] { NiVertexColorProperty::_SDMInit(nullptr); }},
    {"NiWireframeProperty", [] { NiWireframeProperty::_SDMInit(nullptr); }},
    {"NiZBufferProperty", [] { NiZBufferProperty::_SDMInit(nullptr); }},
    {"NiImageConverter", [] { NiImageConverter::_SDMInit(nullptr); }},
    {"NiStream", [] { NiStream::_SDMInit(nullptr); }},
    {"loaders",
     []
     {
         // This step and its counterpart at shutdown both walk ms_akLoaders, so a class added to
         // that table is registered and unregistered without another edit. It has to stay below
         // the NiStream step, which sets up the class that RegisterLoader belongs to.
         for (const Loader& loader : ms_akLoaders)
             NiStream::RegisterLoader(loader.m_pcName, loader.m_pfnCreate);
     }},
    {"NiTexture::RendererData", [] { NiTexture::RendererData::_SDMInit(nullptr); }},
    {"NiPoint3", [] { NiPoint3::_SDMInit(nullptr); }},
    {"NiMaterialLibrary", [] { NiMaterialLibrary::_SDMInit(); }},
    {"NiMaterial", [] { NiMaterial::_SDMInit(); }},
};
// Worked out from the table, which gives 21, so adding a step needs no second change. Init does
// not use it: its loop takes the bound from the array itself.
const unsigned int NiMainSDM::ms_uiInitStepCount = sizeof(ms_akInitSteps) / sizeof(ms_akInitSteps[0]);

// Renderer data of textures go after the stream and the renderer, which
// still release textures as they shut down; the string table goes last,
// and the shared item pool after everything that held list or map items.
const NiMainSDM::Step NiMainSDM::ms_akShutdownSteps[] = {
    {"loaders",
     []
     {
         // Loaders are taken out by the same names they were registered under, and before the
         // NiStream step further down takes away the stream's own class data.
         for (const Loader& loader : ms_akLoaders)
             NiStream::UnregisterLoader(loader.m_pcName);
     }},
    {"NiTextureEffect", [] { NiTextureEffect::_SDMShutdown(); }},
    {"NiAlphaProperty", [] { NiAlphaProperty::_SDMShutdown(); }},
    {"NiDitherProperty", [] { NiDitherProperty::_SDMShutdown(); }},
    {"NiFogProperty", [] { NiFogProperty::_SDMShutdown(); }},
    {"NiMaterialProperty", [] { NiMaterialProperty::_SDMShutdown(); }},
    {"NiRendererSpecificProperty", [] { NiRendererSpecificProperty::_SDMShutdown(); }},
    {"NiShadeProperty", [] { NiShadeProperty::_SDMShutdown(); }},
    {"NiSpecularProperty", [] { NiSpecularProperty::_SDMShutdown(); }},
    {"NiStencilProperty", [] { NiStencilProperty::_SDMShutdown(); }},
    {"NiTexturingProperty", [] { NiTexturingProperty::_SDMShutdown(); }},
    {"NiVertexColorProperty", [] { NiVertexColorProperty::_SDMShutdown(); }},
    {"NiWireframeProperty", [] { NiWireframeProperty::_SDMShutdown(); }},
    {"NiZBufferProperty", [] { NiZBufferProperty::_SDMShutdown(); }},
    {"NiImageConverter", [] { NiImageConverter::_SDMShutdown(); }},
    {"NiStream", [] { NiStream::_SDMShutdown(); }},
    {"NiRenderer", [] { NiRenderer::_SDMShutdown(); }},
    {"NiTexture::RendererData", [] { NiTexture::RendererData::_SDMShutdown(); }},
    {"NiPoint3", [] { NiPoint3::_SDMShutdown(); }},
    {"NiMaterial", [] { NiMaterial::_SDMShutdown(); }},
    {"NiMaterialLibrary", [] { NiMaterialLibrary::_SDMShutdown(); }},
    {"NiGlobalStringTable", [] { NiGlobalStringTable::_SDMShutdown(); }},
    {"item pool", [] { NiTAbstractPoolAllocator<unsigned long>::_SDMShutdown(); }},
};
// Comes to 23, two more than at start-up, because NiRenderer and the item pool have a shutdown
// step but no start-up step. The order is not start-up reversed: the property classes go down in
// the order they came up. A new class therefore needs its place chosen in each table separately.
const unsigned int NiMainSDM::ms_uiShutdownStepCount =
    sizeof(ms_akShutdownSteps) / sizeof(ms_akShutdownSteps[0]);

void NiMainSDM::Init()
{
    if (ms_bInitialized)
        return;
    // Set before the steps run, so a step that reaches Init again returns at once instead of
    // starting the table over. Steps return nothing, so one that fails quietly neither stops the
    // rows after it nor clears the flag.
    ms_bInitialized = true;
    for (const Step& step : ms_akInitSteps)
        step.m_pfnRun();
}

void NiMainSDM::Shutdown()
{
    // Covers a shutdown without a start-up as well as a second shutdown; in both cases the steps
    // would work on class data that is not there.
    if (!ms_bInitialized)
        return;
    // Cleared before the steps, so a nested call to Shutdown does nothing. From here on a call to
    // Init would run its whole table again, so no shutdown step should cause one.
    ms_bInitialized = false;
    for (const Step& step : ms_akShutdownSteps)
        step.m_pfnRun();
}
