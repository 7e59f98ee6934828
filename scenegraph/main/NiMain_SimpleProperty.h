#pragma once
// What the simple render-state properties share: the type number, the
// default object the property states start from, the stream's create
// function and the record, clone and comparison frame around the fields
// of each class.
//
// A class derives from NiTSimpleProperty<Class, TYPE> (or NiTFlagProperty
// when its state starts with a flags word) and supplies, where it has more
// than the base does: LoadFields, SaveFields, CopyFields, EqualFields. The
// class keeps its own class record (NiDeclareRTTI), with NiProperty as its
// base.
#include <cstdint>

#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_Stream.h"

template <class Derived, int TYPE> class NiTSimpleProperty : public NiProperty
{
public:
    int Type() const override { return TYPE; }

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) Derived(); }

    NiObject* CreateClone(NiCloningProcess& process) override
    {
        auto* clone = new (static_cast<const NiMemObject*>(this)) Derived();
        if (clone)
        {
            NiObjectNET::CopyMembers(clone, process);
            Self()->CopyFields(*clone);
        }
        return clone;
    }
    void LoadBinary(NiStream& stream) override
    {
        NiProperty::LoadBinary(stream);
        Self()->LoadFields(stream);
    }
    void SaveBinary(NiStream& stream) override
    {
        NiObjectNET::SaveBinary(stream);
        Self()->SaveFields(stream);
    }
    bool IsEqual(NiObject* other) override
    {
        return NiProperty::IsEqual(other) && Self()->EqualFields(*static_cast<const Derived*>(other));
    }

    // The default object of the class, between start-up and shut-down.
    static inline NiPointer<Derived> ms_spDefault;
    static void _SDMInit(const NiMemObject* owner) { ms_spDefault = new (owner) Derived(); }
    static void _SDMShutdown() { ms_spDefault = nullptr; }

protected:
    NiTSimpleProperty() = default;

    // The hooks of a class without own fields.
    void LoadFields(NiStream&) {}
    void SaveFields(NiStream&) const {}
    void CopyFields(Derived&) const {}
    bool EqualFields(const Derived&) const { return true; }

private:
    Derived* Self() { return static_cast<Derived*>(this); }
};

// A property whose state starts with a flags word. OLD_MASK: the bits an
// old file's base-part word gives this class; EQUAL_MASK: the bits that
// mean something and are compared.
template <class Derived, int TYPE, std::uint16_t DEFAULT_FLAGS, std::uint16_t OLD_MASK = 0x0001,
          std::uint16_t EQUAL_MASK = 0x0001>
class NiTFlagProperty : public NiTSimpleProperty<Derived, TYPE>
{
    friend class NiTSimpleProperty<Derived, TYPE>;

public:
    std::uint16_t GetFlags() const { return m_uFlags; }
    void SetFlags(std::uint16_t flags) { m_uFlags = flags; }

protected:
    NiTFlagProperty() = default;

    void LoadFields(NiStream& stream) { m_uFlags = NiProperty::LoadFlags(stream, OLD_MASK); }
    void SaveFields(NiStream& stream) const { stream.Write(m_uFlags); }
    void CopyFields(Derived& clone) const { clone.m_uFlags = m_uFlags; }
    bool EqualFields(const Derived& other) const { return ((other.m_uFlags ^ m_uFlags) & EQUAL_MASK) == 0; }

    void SetBit(bool on, std::uint16_t mask)
    {
        m_uFlags = static_cast<std::uint16_t>(on ? (m_uFlags | mask) : (m_uFlags & ~mask));
    }
    std::uint16_t GetField(std::uint16_t mask, unsigned int shift) const
    {
        return static_cast<std::uint16_t>((m_uFlags & mask) >> shift);
    }
    void SetField(std::uint16_t value, std::uint16_t mask, unsigned int shift)
    {
        m_uFlags = static_cast<std::uint16_t>((m_uFlags & ~mask) | ((value << shift) & mask));
    }

    std::uint16_t m_uFlags = DEFAULT_FLAGS;
};
