#pragma once
// ktVariant<ktTypeList<...>>: a handle to a shared, reference-counted record
// holding one value of one of the list's types; the value's tag is its
// type's position in the list. Records never change once built: copies share
// them, and giving a variant another value points it to another record.
// ktVariantArray is an argument list of variants.
//
// Archive form: "Type", the tag as a signed 32-bit number (-1 for the empty
// variant), then for a value its "Data". Pointer values are references (an
// object id, patched after the load). A stored tag outside the list fails
// the archive. The archive form is written against the scribe that calls it:
// the serialiser is built on the foundation, so this header does not name it.
#include <cstdint>
#include <type_traits>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

template <class... TYPES>
struct ktTypeList
{
    static constexpr std::int32_t COUNT = static_cast<std::int32_t>(sizeof...(TYPES));
};

namespace kVariantDetail
{
// The position of T in TYPES, -1 when absent.
template <class T, class... TYPES>
constexpr std::int32_t indexOf()
{
    std::int32_t index = -1;
    std::int32_t i = 0;
    ((std::is_same_v<T, TYPES> && index < 0 ? (index = i, ++i) : ++i), ...);
    return index;
}
} // namespace kVariantDetail

template <class TYPELIST>
class ktVariant;

template <class... TYPES>
class ktVariant<ktTypeList<TYPES...>>
{
public:
    using tTypeList = ktTypeList<TYPES...>;
    static constexpr std::int32_t TYPE_COUNT = tTypeList::COUNT;

    template <class T>
    static constexpr std::int32_t tagOf()
    {
        return kVariantDetail::indexOf<T, TYPES...>();
    }

    // The value record: reference count, tag and, in tImpl<T>, the value.
    class tImplBase : public kPooledObject
    {
    public:
        virtual ~tImplBase() = default;
        // Same tag and an equal value.
        virtual bool compare(const tImplBase& other) const = 0;

        std::int32_t getRefCount() const { return m_refCount; }
        std::int32_t getType() const { return m_tag; }

        std::int32_t m_refCount = 0;
        std::int32_t m_tag = -1;
    };

    template <class T>
    class tImpl final : public tImplBase
    {
    public:
        tImpl() : m_value() { this->m_tag = tagOf<T>(); }
        explicit tImpl(const T& value) : m_value(value) { this->m_tag = tagOf<T>(); }

        // The value as the archive field "Data".
        template <class SCRIBE>
        void transcribe(SCRIBE& scribe)
        {
            if constexpr (std::is_pointer_v<T>)
                scribe.transcribeReference("Data", m_value);
            else
                scribe.transcribe("Data", m_value, false);
        }
        bool compare(const tImplBase& other) const override
        {
            return other.m_tag == this->m_tag && static_cast<const tImpl&>(other).m_value == m_value;
        }

        T m_value;
    };

    ktVariant() = default;
    // A record holding a copy of value, on the heap that holds this variant
    // (the default heap for a variant on the stack). When that heap is
    // exhausted the variant stays empty.
    template <class T>
        requires(tagOf<T>() >= 0)
    ktVariant(const T& value)
    {
        m_impl = new (*kMemorySystem::get().whatHeap(this)) tImpl<T>(value);
        AddRef();
    }
    ktVariant(const ktVariant& other) : m_impl(other.m_impl) { AddRef(); }
    ktVariant& operator=(const ktVariant& other)
    {
        tImplBase* held = other.m_impl;
        if (held)
            ++held->m_refCount;
        Release();
        m_impl = held;
        return *this;
    }
    ~ktVariant() { Release(); }

    bool isEmpty() const { return m_impl == nullptr; }
    // The tag; -1 for the empty variant.
    std::int32_t getType() const { return m_impl ? m_impl->m_tag : -1; }
    const tImplBase* getImpl() const { return m_impl; }

    // The record when its tag is T's, else null.
    template <class T>
    const tImpl<T>* CastFromBase() const
    {
        static_assert(tagOf<T>() >= 0, "not a type of the variant's list");
        return m_impl && m_impl->m_tag == tagOf<T>() ? static_cast<const tImpl<T>*>(m_impl) : nullptr;
    }
    // The held value; only valid when the tag is T's (test it first).
    template <class T>
    const T& get() const
    {
        static_assert(tagOf<T>() >= 0, "not a type of the variant's list");
        return static_cast<const tImpl<T>*>(m_impl)->m_value;
    }

    // visitor.acceptVariant(value) for the held type; nothing when empty.
    template <class VISITOR>
    void applyVisitor(VISITOR& visitor) const
    {
        if (!m_impl)
            return;
        (void)((m_impl->m_tag == tagOf<TYPES>()
                    ? (visitor.acceptVariant(static_cast<const tImpl<TYPES>*>(m_impl)->m_value), true)
                    : false) ||
               ...);
    }

    template <class SCRIBE>
    void transcribe(SCRIBE& scribe)
    {
        std::int32_t tag = getType();
        scribe.transcribeUnregistered("Type", tag);
        if (scribe.isWriting())
        {
            transcribeValue(scribe);
            return;
        }
        Release();
        if (scribe.failed() || tag == -1)
            return;
        if (tag < 0 || tag >= TYPE_COUNT)
        {
            kString message;
            message.printf("Variant type %d is not one of the %d types of its list", tag, TYPE_COUNT);
            scribe.flagFailure(message);
            return;
        }
        m_impl = createRecord(tag, *kMemorySystem::get().whatHeap(this));
        if (!m_impl)
        {
            scribe.flagFailure("Out of memory while reading a variant.");
            return;
        }
        AddRef();
        transcribeValue(scribe);
    }

    // Both empty, the same record, or the same tag and equal values.
    bool operator==(const ktVariant& other) const
    {
        if (m_impl == other.m_impl)
            return true;
        if (!m_impl || !other.m_impl)
            return false;
        return m_impl->compare(*other.m_impl);
    }
    bool operator!=(const ktVariant& other) const { return !(*this == other); }

    void AddRef()
    {
        if (m_impl)
            ++m_impl->m_refCount;
    }
    // Drops this variant's reference (deleting the record with the last one)
    // and leaves the variant empty.
    void Release()
    {
        if (m_impl && --m_impl->m_refCount == 0)
            delete m_impl;
        m_impl = nullptr;
    }

    // A default-valued record of T with reference count 0.
    template <class T>
    static tImplBase* create(kABCHeap& heap)
    {
        return new (heap) tImpl<T>();
    }
    // A record of the type of a tag, through the list's create functions.
    static tImplBase* createRecord(std::int32_t tag, kABCHeap& heap)
    {
        using tCreateFunction = tImplBase* (*)(kABCHeap&);
        static constexpr tCreateFunction s_createFunctions[] = {&ktVariant::template create<TYPES>...};
        return tag >= 0 && tag < TYPE_COUNT ? s_createFunctions[tag](heap) : nullptr;
    }

private:
    // The held value's "Data", through the record type of its tag.
    template <class SCRIBE>
    void transcribeValue(SCRIBE& scribe)
    {
        if (!m_impl)
            return;
        (void)((m_impl->m_tag == tagOf<TYPES>()
                    ? (static_cast<tImpl<TYPES>*>(m_impl)->transcribe(scribe), true)
                    : false) ||
               ...);
    }

    tImplBase* m_impl = nullptr;
};

// An argument list of variants.
template <class V>
class ktVariantArray : public ktArray<V>
{
public:
    using ktArray<V>::add;

    // Appends a variant holding value; false when the record or the slot
    // cannot be allocated.
    template <class T>
        requires(!std::is_same_v<T, V> && V::template tagOf<T>() >= 0)
    bool add(const T& value)
    {
        const V variant(value);
        return !variant.isEmpty() && ktArray<V>::add(variant);
    }
};

// Whether array holds, from start on, non-empty variants of TYPES in order.
template <class... TYPES>
struct ktVariantArrayTestType
{
    template <class V>
    static bool test(std::int32_t start, const ktArray<V>& array)
    {
        constexpr std::int32_t n = static_cast<std::int32_t>(sizeof...(TYPES));
        if (start < 0 || start > array.getCount() - n)
            return false;
        std::int32_t k = start;
        return ((array[k++].getType() == V::template tagOf<TYPES>()) && ...);
    }
};

// Message and event arguments: 0 long, 1 float, 2 bool, 3 kToken,
// 4 kVectorF3, 5 kGameObject*.
class kGameObject;
using kMessageTypeList = ktTypeList<std::int32_t, float, bool, kToken, kVectorF3, kGameObject*>;
using kMessageVariant = ktVariant<kMessageTypeList>;
using kMessageVariantArray = ktVariantArray<kMessageVariant>;
