#pragma once
// The scene graph's class records: one static record per class, naming the
// class and pointing at the record of its base. Records are compared by
// address; they are built before any code runs and never destroyed.

class NiRTTI
{
public:
    constexpr NiRTTI(const char* name, const NiRTTI* base) : m_pcName(name), m_pkBaseRTTI(base) {}
    NiRTTI(const NiRTTI&) = delete;
    NiRTTI& operator=(const NiRTTI&) = delete;

    constexpr const char* GetName() const { return m_pcName; }
    constexpr const NiRTTI* GetBaseRTTI() const { return m_pkBaseRTTI; }

    // Whether this record is kind or lies below it.
    bool IsKindOf(const NiRTTI* kind) const
    {
        for (const NiRTTI* r = this; r; r = r->m_pkBaseRTTI)
            if (r == kind)
                return true;
        return false;
    }

private:
    const char* m_pcName;
    const NiRTTI* m_pkBaseRTTI;
};

// In the class body of the root class and of every derived class.
#define NiDeclareRootRTTI(Class)          \
public:                                   \
    static const NiRTTI ms_RTTI;          \
    virtual const NiRTTI* GetRTTI() const \
    {                                     \
        return &ms_RTTI;                  \
    }

#define NiDeclareRTTI                              \
public:                                            \
    static const NiRTTI ms_RTTI;                   \
    const NiRTTI* GetRTTI() const override         \
    {                                              \
        return &ms_RTTI;                           \
    }

// In one source file of the class.
#define NiImplementRootRTTI(Class) constinit const NiRTTI Class::ms_RTTI(#Class, nullptr)
#define NiImplementRTTI(Class, Base) constinit const NiRTTI Class::ms_RTTI(#Class, &Base::ms_RTTI)

// Kind tests and the safe cast; all answer false / null for a null object.
template <class T, class O>
bool NiIsKindOf(const O* object)
{
    return object && object->GetRTTI()->IsKindOf(&T::ms_RTTI);
}

template <class T, class O>
bool NiIsExactKindOf(const O* object)
{
    return object && object->GetRTTI() == &T::ms_RTTI;
}

template <class T, class O>
T* NiDynamicCast(O* object)
{
    return NiIsKindOf<T>(object) ? static_cast<T*>(object) : nullptr;
}

template <class T, class O>
const T* NiDynamicCast(const O* object)
{
    return NiIsKindOf<T>(object) ? static_cast<const T*>(object) : nullptr;
}
