#include "scenegraph/main/NiMain_MainSDM.h"

#include "scenegraph/main/NiMain_AmbientLight.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_ExtraData.h"
#include "scenegraph/main/NiMain_GlobalStringTable.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TPool.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

constinit bool NiMainSDM::ms_bInitialized = false;
constinit int NiMainSDM::ms_iInitCount = 0;
const NiMainSDM::Loader NiMainSDM::ms_akLoaders[] = {
    {"NiExtraData", &NiExtraData::CreateObject},
    {"NiNode", &NiNode::CreateObject},
    {"NiCamera", &NiCamera::CreateObject},
    {"NiAmbientLight", &NiAmbientLight::CreateObject},
    {"NiDirectionalLight", &NiDirectionalLight::CreateObject},
    {"NiPointLight", &NiPointLight::CreateObject},
    {"NiSpotLight", &NiSpotLight::CreateObject},
    {"NiTextureEffect", &NiTextureEffect::CreateObject},
};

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
    // The string table comes first: the class data set up after it may
    // intern names.
    NiGlobalStringTable::_SDMInit(nullptr);
    NiStream::_SDMInit(nullptr);
    // The classes that exist so far; the content classes add theirs here.
    for (const Loader& loader : ms_akLoaders)
        NiStream::RegisterLoader(loader.m_pcName, loader.m_pfnCreate);
    NiPoint3::_SDMInit(nullptr);
    NiTextureEffect::_SDMInit(nullptr);
}

void NiMainSDM::Shutdown()
{
    if (!ms_bInitialized)
        return;
    ms_bInitialized = false;
    NiTextureEffect::_SDMShutdown();
    for (const Loader& loader : ms_akLoaders)
        NiStream::UnregisterLoader(loader.m_pcName);
    NiStream::_SDMShutdown();
    NiRenderer::_SDMShutdown();
    NiPoint3::_SDMShutdown();
    NiGlobalStringTable::_SDMShutdown();
    // Every list and map item has been given back by now.
    NiTAbstractPoolAllocator<unsigned long>::_SDMShutdown();
}
