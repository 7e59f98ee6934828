/*
 * Keeps a registry of materials by name, creates missing ones through the registered libraries,
 * and implements a material that draws with one named shader. Constructing a material enters it in
 * the registry and destroying it removes its name. The registry exists between _SDMInit and
 * _SDMShutdown; outside that time materials can be constructed but not found. A single-shader
 * material answers requests from its cached shader where that fits, and otherwise asks the shader
 * factory.
 */
#include "scenegraph/main/NiMain_Material.h"

#include <cstring>

#include "scenegraph/main/NiMain_ShaderFactory.h"

NiImplementRootRTTI(NiMaterial);
NiImplementRTTI(NiSingleShaderMaterial, NiMaterial);

NiTPointerMap<const char*, NiMaterial*>* NiMaterial::ms_pkMaterials = nullptr;
char NiMaterial::ms_acDefaultWorkingDirectory[MAX_WORKING_DIRECTORY] = {};
NiTPrimitiveSet<NiMaterialLibrary*> NiMaterialLibrary::ms_kMaterialLibraries;

NiMaterial::NiMaterial(const NiFixedString& name) : m_kMaterialName(name)
{
    // The newest material of a name is the one found.
    if (ms_pkMaterials)
        ms_pkMaterials->SetAt(m_kMaterialName, this);
}

NiMaterial::~NiMaterial()
{
    if (ms_pkMaterials)
        ms_pkMaterials->RemoveKey(m_kMaterialName);
}

NiMaterial* NiMaterial::GetMaterial(const NiFixedString& name)
{
    NiMaterial* material = nullptr;
    // Without a registry, or for an absent or empty name, no lookup is made and the null set above
    // is returned.
    if (ms_pkMaterials && name.Exists() && name.GetLength() > 0)
        ms_pkMaterials->Lookup(name, material);
    return material;
}

unsigned int NiMaterial::GetMaterialCount()
{
    return ms_pkMaterials ? ms_pkMaterials->GetCount() : 0;
}

void NiMaterial::_SDMInit()
{
    if (!ms_pkMaterials)
        ms_pkMaterials = new NiTPointerMap<const char*, NiMaterial*>(REGISTRY_BUCKETS);
    ms_acDefaultWorkingDirectory[0] = '\0';
}

void NiMaterial::_SDMShutdown()
{
    delete ms_pkMaterials;
    // Materials that outlive the registry test this pointer in their destructor, so it must be
    // null once the map is gone.
    ms_pkMaterials = nullptr;
}

NiMaterial* NiMaterialLibrary::CreateMaterial(const NiFixedString& name)
{
    // A registered material is reused, so libraries are asked only for names not yet known.
    if (NiMaterial* known = NiMaterial::GetMaterial(name))
        return known;
    const char* wanted = name;
    for (std::uint32_t i = 0; i < ms_kMaterialLibraries.GetSize(); ++i)
    {
        NiMaterialLibrary* library = ms_kMaterialLibraries.GetAt(i);
        if (!library)
            continue;
        for (unsigned int k = 0; k < library->GetMaterialCount(); ++k)
        {
            const char* offered = library->GetMaterialName(k);
            // Equal pointers match without comparing text, and strcmp runs only when both names
            // exist. The first library offering the name decides: its result is returned even if
            // null.
            if (offered == wanted || (offered && wanted && std::strcmp(offered, wanted) == 0))
                return library->CreateMaterialFromName(name);
        }
    }
    return nullptr;
}

void NiMaterialLibrary::_SDMShutdown()
{
    ms_kMaterialLibraries.RemoveAll();
}

NiSingleShaderMaterial::NiSingleShaderMaterial(const NiFixedString& name)
    : NiMaterial(name), m_kShaderName(name)
{
}

NiSingleShaderMaterial::~NiSingleShaderMaterial()
{
    SetCachedShader(nullptr);
}

void NiSingleShaderMaterial::SetCachedShader(NiShader* shader)
{
    // The new reference is taken before the old one is dropped. Setting the same shader again at a
    // count of 1 goes 1, 2, 1; the other order would reach 0 and release it.
    if (shader)
        shader->IncRefCount();
    if (m_pkCachedShader)
        m_pkCachedShader->DecRefCount();
    m_pkCachedShader = shader;
}

NiMaterial* NiSingleShaderMaterial::Create(const NiMemObject* owner, const char* name, bool createShaderNow)
{
    const NiFixedString fixedName(name ? name : "");
    if (NiMaterial* known = GetMaterial(fixedName))
        return known;
    auto* material = new (owner) NiSingleShaderMaterial(fixedName);
    // The retrieved shader is not put in the material's cache. A known material returns above, so
    // createShaderNow has no effect for it.
    if (material && createShaderNow)
        if (NiShaderFactory* factory = NiShaderFactory::GetInstance())
            factory->RetrieveShader(fixedName, NiShaderFactory::ANY_IMPLEMENTATION, false);
    return material;
}

bool NiSingleShaderMaterial::IsShaderCurrent(NiShader* shader, const NiGeometry*, const NiSkinInstance*,
                                             const NiPropertyState*, const NiDynamicEffectState*,
                                             unsigned int)
{
    return shader && shader->GetName() == m_kShaderName;
}

NiShader* NiSingleShaderMaterial::GetCurrentShader(const NiGeometry*, const NiSkinInstance*,
                                                   const NiPropertyState*, const NiDynamicEffectState*,
                                                   unsigned int implementation)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    if (m_pkCachedShader)
    {
        if (m_pkCachedShader->GetImplementation() == implementation)
            return m_pkCachedShader;
        // A request for any implementation accepts the cached shader if it is the factory's
        // default, or if there is no factory to ask.
        if (implementation == NiShaderFactory::ANY_IMPLEMENTATION &&
            (!factory || factory->IsDefaultImplementation(m_pkCachedShader)))
            return m_pkCachedShader;
    }
    if (!factory)
        return nullptr;
    NiShader* shader = factory->RetrieveShader(m_kShaderName, implementation, true);
    // An uninitialised shader gets one try at Initialize; if that fails, the caller gets null,
    // just as when no shader is found.
    if (shader && (shader->IsInitialized() || shader->Initialize()))
        return shader;
    return nullptr;
}

void NiSingleShaderMaterial::UnloadShaders()
{
    // A locked material keeps its cached shader here, but the destructor drops it regardless of
    // the lock.
    if (!m_bShaderLocked)
        SetCachedShader(nullptr);
}
