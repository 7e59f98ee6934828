#pragma once
// Materials name the way a geometry is shaded. Every material registers
// itself under its name while it lives (the newest of a name wins, and
// destroying any material of a name removes the name); scene files find
// materials by name, and material libraries may make the ones not found.
//
// A single-shader material asks the shader factory for the shader of its
// name. No shader program runs on this platform, so no factory is installed
// and the material answers no shader; the registry and the materials are
// fully live.
#include <cstdint>

#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_RTTI.h"
#include "scenegraph/main/NiMain_RefObject.h"
#include "scenegraph/main/NiMain_TArray.h"
#include "scenegraph/main/NiMain_TMap.h"

class NiDynamicEffectState;
class NiGeometry;
class NiPropertyState;
class NiShader;
class NiSkinInstance;

class NiMaterial : public NiRefObject
{
    NiDeclareRootRTTI(NiMaterial)

        public : static constexpr unsigned int REGISTRY_BUCKETS = 37;
    static constexpr unsigned int MAX_WORKING_DIRECTORY = 1024;

    explicit NiMaterial(const NiFixedString& name);
    ~NiMaterial() override;

    const NiFixedString& GetName() const { return m_kMaterialName; }

    virtual bool IsShaderCurrent(NiShader* shader, const NiGeometry* geometry, const NiSkinInstance* skin,
                                 const NiPropertyState* properties, const NiDynamicEffectState* effects,
                                 unsigned int implementation) = 0;
    virtual NiShader* GetCurrentShader(const NiGeometry* geometry, const NiSkinInstance* skin,
                                       const NiPropertyState* properties, const NiDynamicEffectState* effects,
                                       unsigned int implementation) = 0;
    virtual void UnloadShaders() = 0;
    virtual void CompactShaders() {}
    virtual void SetWorkingDirectory(const char*) {}

    // The registered material of the name; null for an empty name or none.
    static NiMaterial* GetMaterial(const NiFixedString& name);
    static unsigned int GetMaterialCount();

    static void _SDMInit();
    static void _SDMShutdown();

    static NiTPointerMap<const char*, NiMaterial*>* ms_pkMaterials;
    static char ms_acDefaultWorkingDirectory[MAX_WORKING_DIRECTORY];

private:
    NiFixedString m_kMaterialName;
};

NiSmartPointer(NiMaterial);

// Makes materials the registry does not know. No library is registered in
// this program; the set is there for tools that add one.
class NiMaterialLibrary
{
public:
    virtual ~NiMaterialLibrary() = default;
    virtual unsigned int GetMaterialCount() const = 0;
    virtual const char* GetMaterialName(unsigned int i) const = 0;
    virtual NiMaterial* CreateMaterialFromName(const NiFixedString& name) = 0;

    // The registered material of the name, else the first library's that
    // offers the name; null when none.
    static NiMaterial* CreateMaterial(const NiFixedString& name);

    static void _SDMInit() {}
    // Empties the set and frees its storage.
    static void _SDMShutdown();

    static NiTPrimitiveSet<NiMaterialLibrary*> ms_kMaterialLibraries;
};

class NiSingleShaderMaterial : public NiMaterial
{
    NiDeclareRTTI

        public :
        // The registered material of the name when there is one (whatever its
        // class), else a new material on the owner's heap. A null name makes an
        // unnamed material, never looked up.
        static NiMaterial*
        Create(const NiMemObject* owner, const char* name, bool createShaderNow);
    static NiMaterial* Create(const char* name, bool createShaderNow)
    {
        return Create(nullptr, name, createShaderNow);
    }

    bool IsShaderCurrent(NiShader* shader, const NiGeometry* geometry, const NiSkinInstance* skin,
                         const NiPropertyState* properties, const NiDynamicEffectState* effects,
                         unsigned int implementation) override;
    NiShader* GetCurrentShader(const NiGeometry* geometry, const NiSkinInstance* skin,
                               const NiPropertyState* properties, const NiDynamicEffectState* effects,
                               unsigned int implementation) override;
    void UnloadShaders() override;

    const NiFixedString& GetShaderName() const { return m_kShaderName; }
    bool IsShaderLocked() const { return m_bShaderLocked; }
    void SetShaderLock(bool locked) { m_bShaderLocked = locked; }
    void SetCachedShader(NiShader* shader);
    NiShader* GetCachedShader() const { return m_pkCachedShader; }

protected:
    explicit NiSingleShaderMaterial(const NiFixedString& name);
    ~NiSingleShaderMaterial() override;

    NiFixedString m_kShaderName;
    NiShader* m_pkCachedShader = nullptr; // counted
    bool m_bShaderLocked = false;
};
