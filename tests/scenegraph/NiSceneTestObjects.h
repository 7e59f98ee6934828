#pragma once
// Scene-graph classes for the tests of streams and graphs: a property with a
// value, a controller with a value, a plain leaf AV object that counts its
// update calls, a culler that records what it is handed, and a writer of
// NIF bytes for hand-built fixtures. Each test program includes
// NiSceneTestObjects.inl in exactly one source file.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"

class TestValueProperty : public NiProperty
{
    NiDeclareRTTI

public:
    explicit TestValueProperty(int type = NiProperty::MATERIAL, std::int32_t value = 0)
        : m_iType(type), m_iValue(value)
    {
    }
    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) TestValueProperty(); }

    int Type() const override { return m_iType; }
    NiObject* CreateClone(NiCloningProcess& process) override
    {
        auto* clone = new TestValueProperty(m_iType, m_iValue);
        if (clone)
            CopyMembers(clone, process);
        return clone;
    }
    void LoadBinary(NiStream& stream) override
    {
        NiProperty::LoadBinary(stream);
        stream.Read(m_iType);
        stream.Read(m_iValue);
    }
    void SaveBinary(NiStream& stream) override
    {
        NiProperty::SaveBinary(stream);
        stream.Write(m_iType);
        stream.Write(m_iValue);
    }
    bool IsEqual(NiObject* other) override
    {
        if (!NiProperty::IsEqual(other))
            return false;
        auto* p = static_cast<TestValueProperty*>(other);
        return p->m_iType == m_iType && p->m_iValue == m_iValue;
    }

    std::int32_t m_iType;
    std::int32_t m_iValue;
};

class TestController : public NiTimeController
{
    NiDeclareRTTI

public:
    explicit TestController(std::int32_t value = 0, bool transform = false) : m_iValue(value), m_bTransform(transform) {}
    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) TestController(); }

    void Update(float time) override
    {
        ++m_uiUpdates;
        m_fLastTime = time;
        if (ms_pkLog)
            ms_pkLog->push_back("ctl" + std::to_string(m_iValue));
    }
    bool IsTransformController() const override { return m_bTransform; }
    bool IsStreamable() const override { return m_bStreamable; }
    NiObject* CreateClone(NiCloningProcess& process) override
    {
        auto* clone = new TestController(m_iValue, m_bTransform);
        if (clone)
            CopyMembers(clone, process);
        return clone;
    }
    void LoadBinary(NiStream& stream) override
    {
        NiTimeController::LoadBinary(stream);
        stream.Read(m_iValue);
    }
    void SaveBinary(NiStream& stream) override
    {
        NiTimeController::SaveBinary(stream);
        stream.Write(m_iValue);
    }
    bool IsEqual(NiObject* other) override
    {
        return NiTimeController::IsEqual(other) && static_cast<TestController*>(other)->m_iValue == m_iValue;
    }

    std::int32_t m_iValue;
    bool m_bTransform;
    bool m_bStreamable = true;
    unsigned int m_uiUpdates = 0;
    float m_fLastTime = -1.0f;
    static inline std::vector<std::string>* ms_pkLog = nullptr;
};

// A concrete leaf that records which passes reached it.
class TestAVLeaf : public NiAVObject
{
    NiDeclareRTTI

public:
    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) TestAVLeaf(); }

    void UpdateDownwardPass(float time, bool updateControllers) override
    {
        ++m_uiDownward;
        NiAVObject::UpdateDownwardPass(time, updateControllers);
    }
    void UpdateSelectedDownwardPass(float time) override
    {
        ++m_uiSelected;
        NiAVObject::UpdateSelectedDownwardPass(time);
    }
    void UpdateRigidDownwardPass(float time) override
    {
        ++m_uiRigid;
        NiAVObject::UpdateRigidDownwardPass(time);
    }
    // A leaf with a model bound: its world bound follows its transform.
    void UpdateWorldBound() override { m_kWorldBound.Update(m_kModelBound, m_kWorld); }
    void UpdatePropertiesDownward(NiPropertyState* state) override { m_spPropertyState = state; }
    void UpdateEffectsDownward(NiDynamicEffectState* state) override { m_spEffectState = state; }
    NiObject* CreateClone(NiCloningProcess& process) override
    {
        auto* clone = new TestAVLeaf();
        if (clone)
        {
            CopyMembers(clone, process);
            clone->m_kModelBound = m_kModelBound;
        }
        return clone;
    }

    NiBound m_kModelBound;
    unsigned int m_uiDownward = 0;
    unsigned int m_uiSelected = 0;
    unsigned int m_uiRigid = 0;
    NiPropertyStatePtr m_spPropertyState;
    NiDynamicEffectStatePtr m_spEffectState;
};

class TestEffect : public NiDynamicEffect
{
    NiDeclareRTTI

public:
    NiObject* CreateClone(NiCloningProcess& process) override
    {
        auto* clone = new TestEffect();
        if (clone)
            CopyMembers(clone, process);
        return clone;
    }
};

class TestCuller : public NiCullingProcess
{
public:
    using NiCullingProcess::Process;
    void Process(NiAVObject* object) override
    {
        m_kSeen.push_back(object);
        object->OnVisible(*this);
    }
    std::vector<NiAVObject*> m_kSeen;
};

// Builds NIF bytes: numbers in the chosen byte order (the header's are
// always little-endian: use the Le variants for them).
class NifBytes
{
public:
    explicit NifBytes(bool bigEndianBody = false) : m_bBig(bigEndianBody) {}

    NifBytes& Text(const std::string& s)
    {
        m_kBytes.insert(m_kBytes.end(), s.begin(), s.end());
        return *this;
    }
    NifBytes& U8(std::uint8_t v)
    {
        m_kBytes.push_back(v);
        return *this;
    }
    NifBytes& U16(std::uint16_t v) { return Put(v, 2, m_bBig); }
    NifBytes& U32(std::uint32_t v) { return Put(v, 4, m_bBig); }
    NifBytes& LeU32(std::uint32_t v) { return Put(v, 4, false); }
    NifBytes& F32(float f)
    {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    // u32 length, then the characters.
    NifBytes& Str(const std::string& s)
    {
        U32(static_cast<std::uint32_t>(s.size()));
        return Text(s);
    }
    // Identity rotation, zero translation, scale 1 (translation first).
    NifBytes& IdentityTransform()
    {
        for (int i = 0; i < 3; ++i)
            F32(0.0f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                F32(r == c ? 1.0f : 0.0f);
        return F32(1.0f);
    }
    std::size_t Size() const { return m_kBytes.size(); }
    std::vector<char> Chars() const { return std::vector<char>(m_kBytes.begin(), m_kBytes.end()); }
    std::vector<std::uint8_t> m_kBytes;

private:
    // The value's bytes added at once: the nesting tests write files of a
    // few hundred thousand records, and the test code is not optimised.
    NifBytes& Put(std::uint32_t v, int n, bool big)
    {
        std::uint8_t bytes[4];
        for (int i = 0; i < n; ++i)
            bytes[i] = static_cast<std::uint8_t>(v >> (8 * (big ? n - 1 - i : i)));
        m_kBytes.insert(m_kBytes.end(), bytes, bytes + n);
        return *this;
    }
    bool m_bBig;
};

// Registers the test classes with the stream for one test.
inline void RegisterTestLoaders()
{
    NiStream::RegisterLoader("TestValueProperty", &TestValueProperty::CreateObject);
    NiStream::RegisterLoader("TestController", &TestController::CreateObject);
    NiStream::RegisterLoader("TestAVLeaf", &TestAVLeaf::CreateObject);
}

// Loads a byte buffer through a fresh stream kept by the caller.
inline bool LoadBytes(NiStream& stream, std::vector<char> bytes)
{
    return stream.Load(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
}
