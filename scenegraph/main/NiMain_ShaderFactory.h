#pragma once
// Shaders, the shader factory and its registry of global shader constants.
//
// No shader program runs on this platform: no factory is installed, so
// every registration and release of a global constant answers false and
// every look-up null. The registry itself works once a factory is
// installed, which a platform with shaders (or a test) does by deriving.
#include <cstdint>

#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_RTTI.h"
#include "scenegraph/main/NiMain_RefObject.h"
#include "scenegraph/main/NiMain_TMap.h"

class NiDynamicEffect;
class NiDynamicEffectState;

class NiShader : public NiRefObject
{
    NiDeclareRootRTTI(NiShader)

        public : NiShader(const NiFixedString& name, std::uint32_t implementation)
        : m_kName(name), m_uiImplementation(implementation)
    {
    }
    ~NiShader() override = default;

    const NiFixedString& GetName() const { return m_kName; }
    std::uint32_t GetImplementation() const { return m_uiImplementation; }
    virtual bool IsInitialized() = 0;
    virtual bool Initialize() = 0;

private:
    NiFixedString m_kName;
    std::uint32_t m_uiImplementation;
};

NiSmartPointer(NiShader);

struct NiShaderAttributeDesc
{
    enum AttributeType : std::uint32_t
    {
        ATTRIB_TYPE_UNDEFINED = 0,
        ATTRIB_TYPE_BOOL,
        ATTRIB_TYPE_STRING,
        ATTRIB_TYPE_UNSIGNEDINT,
        ATTRIB_TYPE_FLOAT,
        ATTRIB_TYPE_POINT2,
        ATTRIB_TYPE_POINT3,
        ATTRIB_TYPE_POINT4,
        ATTRIB_TYPE_MATRIX3,
        ATTRIB_TYPE_MATRIX4,
        ATTRIB_TYPE_COLOR,
        ATTRIB_TYPE_TEXTURE,
        ATTRIB_TYPE_ARRAY,
    };
    enum ObjectType : std::uint32_t
    {
        OT_UNDEFINED = 0,
        OT_EFFECT_GENERALLIGHT,
        OT_EFFECT_POINTLIGHT,
        OT_EFFECT_DIRECTIONALLIGHT,
        OT_EFFECT_SPOTLIGHT,
        OT_EFFECT_ENVIRONMENTMAP,
        OT_EFFECT_PROJECTEDSHADOWMAP,
        OT_EFFECT_PROJECTEDLIGHTMAP,
        OT_EFFECT_FOGMAP,
    };
};

// One named global shader constant: its kind and a buffer that only grows.
class NiGlobalConstantEntry : public NiRefObject
{
public:
    NiGlobalConstantEntry(const NiFixedString& name, NiShaderAttributeDesc::AttributeType type)
        : m_kName(name), m_eType(type)
    {
    }
    ~NiGlobalConstantEntry() override;

    // Copies size bytes of data (when given) into the buffer, which grows
    // to size first when smaller and never shrinks. False when it cannot.
    bool SetData(unsigned int size, const void* data);

    const NiFixedString& GetName() const { return m_kName; }
    NiShaderAttributeDesc::AttributeType GetType() const { return m_eType; }
    unsigned int GetDataSize() const { return m_uiDataSize; }
    const void* GetData() const { return m_pvData; }

private:
    NiFixedString m_kName;
    NiShaderAttributeDesc::AttributeType m_eType;
    unsigned int m_uiDataSize = 0;
    void* m_pvData = nullptr;
};

NiSmartPointer(NiGlobalConstantEntry);

class NiShaderFactory : public NiMemObject
{
public:
    static constexpr unsigned int CONSTANT_BUCKETS = 37;
    static constexpr std::uint32_t ANY_IMPLEMENTATION = 0xFFFFFFFFu;

    virtual ~NiShaderFactory();

    // The shader of the name and implementation, kept by the factory (the
    // caller takes a reference to keep it); null when there is none.
    virtual NiShader* RetrieveShader(const NiFixedString& name, std::uint32_t implementation,
                                     bool reportError) = 0;
    virtual bool IsDefaultImplementation(NiShader* shader) = 0;

    static NiShaderFactory* GetInstance() { return ms_pkShaderFactory; }

    // False without a factory, or when the name is registered with another
    // type; a name registered already gains a reference (size and data are
    // not applied).
    static bool RegisterGlobalShaderConstant(const NiFixedString& name,
                                             NiShaderAttributeDesc::AttributeType type, unsigned int size,
                                             const void* data);
    // Drops one reference; the last one removes the name.
    static bool ReleaseGlobalShaderConstant(const NiFixedString& name);
    static NiGlobalConstantEntry* GetGlobalShaderConstantEntry(const NiFixedString& name);

    static NiShaderFactory* ms_pkShaderFactory;

protected:
    NiShaderFactory();

    // Each entry holds the registry's reference.
    NiTPointerMap<const char*, NiGlobalConstantEntryPtr> m_kGlobalConstants;
};

class NiShaderConstantMap
{
public:
    // The index-th switched-on effect of the kind the object type names, in
    // list order; null when there is none.
    static NiDynamicEffect* GetDynamicEffectForObject(const NiDynamicEffectState* state,
                                                      NiShaderAttributeDesc::ObjectType type,
                                                      unsigned int index);
};
