#pragma once
// The engine's own run-time type information: every class that takes part
// owns one static record {name, base record}, and a virtual typeinfo() gives
// the record of an object's dynamic class. Records are compared by address,
// so a kind test is a walk along the base links.
//
//   class aThing : public aBase
//   {
//       TESSAN_DECLARE_TYPEINFO();
//       ...
//   };
//   TESSAN_DEFINE_TYPEINFO(aThing, aBase)      // in aThing's source file
//   TESSAN_DEFINE_ROOT_TYPEINFO(aBase)         // a class without a base record
#include <type_traits>

struct kTypeInfo
{
    const char* m_name;
    const kTypeInfo* m_base; // null for a root class

    const char* getName() const { return m_name; }
    const kTypeInfo* getBase() const { return m_base; }
};

// Inside the class body. Leaves the access at public.
#define TESSAN_DECLARE_TYPEINFO()                                                                          \
public:                                                                                                    \
    static const kTypeInfo s_typeinfo;                                                                     \
    virtual const kTypeInfo* typeinfo() const { return &s_typeinfo; }

// In one source file. The records are constant-initialised, so they are
// complete before any dynamic initialiser (or main) can look at them.
#define TESSAN_DEFINE_TYPEINFO(CLASS, BASE) const kTypeInfo CLASS::s_typeinfo = {#CLASS, &BASE::s_typeinfo};
#define TESSAN_DEFINE_ROOT_TYPEINFO(CLASS) const kTypeInfo CLASS::s_typeinfo = {#CLASS, nullptr};
// For classes whose recorded name differs from the C++ spelling (templates,
// nested classes).
#define TESSAN_DEFINE_NAMED_TYPEINFO(CLASS, NAME, BASE) const kTypeInfo CLASS::s_typeinfo = {NAME, &BASE::s_typeinfo};

template <class T>
inline const kTypeInfo* tessan_static_typeid()
{
    return &T::s_typeinfo;
}

// The record of the object's dynamic class.
template <class B>
inline const kTypeInfo* tessan_typeid(const B* object)
{
    return object->typeinfo();
}
template <class B>
    requires(!std::is_pointer_v<B>)
inline const kTypeInfo* tessan_typeid(const B& object)
{
    return object.typeinfo();
}

template <class B>
inline const char* tessan_typename(const B* object)
{
    return object->typeinfo()->getName();
}
template <class B>
    requires(!std::is_pointer_v<B>)
inline const char* tessan_typename(const B& object)
{
    return object.typeinfo()->getName();
}

// Exactly class T (a class derived from T does not count).
template <class T, class B>
inline bool tessan_is_type(const B* object)
{
    return object && object->typeinfo() == tessan_static_typeid<T>();
}

// Class T or a class derived from it.
template <class T, class B>
inline bool tessan_is_kind_of(const B* object)
{
    if (!object)
        return false;
    const kTypeInfo* wanted = tessan_static_typeid<T>();
    for (const kTypeInfo* info = object->typeinfo(); info; info = info->m_base)
        if (info == wanted)
            return true;
    return false;
}

template <class T, class B>
inline T* tessan_cast(B* object)
{
    return tessan_is_kind_of<T>(object) ? static_cast<T*>(object) : nullptr;
}
template <class T, class B>
inline const T* tessan_cast(const B* object)
{
    return tessan_is_kind_of<T>(object) ? static_cast<const T*>(object) : nullptr;
}
