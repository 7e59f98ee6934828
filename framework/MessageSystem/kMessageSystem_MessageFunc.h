#pragma once
// Message functions: a native function bound to its receiver that runs for a
// named message only when the message's arguments carry exactly the types of
// the function's parameters. Types are never converted: a long does not pass
// for a float, since the sender's intent would be guessed.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/Foundation/kFoundation_Functor.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

template <class V> class ktMessageFuncImpl : public kPooledObject
{
public:
    virtual ~ktMessageFuncImpl() = default;
    // Runs the function with the first N arguments; the caller has verified
    // them.
    virtual void call(const ktVariantArray<V>& args) = 0;
    // At least N arguments, argument i holding exactly parameter i's type.
    virtual bool verifySignature(const ktVariantArray<V>& args) const = 0;
    // A copy on the heap of this one; null when that heap is exhausted.
    virtual ktMessageFuncImpl* clone() const = 0;
};

// A function of the parameter types ARGS (as declared, references
// included), held as a functor returning R.
template <class V, class R, class... ARGS> class ktFunctorMessageImpl final : public ktMessageFuncImpl<V>
{
public:
    using tFunctor = ktFunctor<R, ARGS...>;

    explicit ktFunctorMessageImpl(const tFunctor& functor) : m_functor(functor) {}

    // The functor could not be copied (its heap was exhausted).
    bool isBroken() const { return m_functor.isEmpty(); }

    void call(const ktVariantArray<V>& args) override { callWith(args, std::index_sequence_for<ARGS...>()); }
    bool verifySignature(const ktVariantArray<V>& args) const override
    {
        return ktVariantArrayTestType<std::remove_cvref_t<ARGS>...>::test(0, args);
    }
    ktMessageFuncImpl<V>* clone() const override
    {
        ktFunctorMessageImpl* copy = new (this->getHeap()) ktFunctorMessageImpl(m_functor);
        if (copy && copy->isBroken())
        {
            delete copy;
            return nullptr;
        }
        return copy;
    }

private:
    template <std::size_t... I> void callWith(const ktVariantArray<V>& args, std::index_sequence<I...>)
    {
        m_functor(args[static_cast<std::int32_t>(I)].template get<std::remove_cvref_t<ARGS>>()...);
    }

    tFunctor m_functor;
};

// The handle that owns one message function; copies clone it.
template <class V> class ktMessageFuncT
{
public:
    ktMessageFuncT() = default;
    // Takes ownership of impl.
    explicit ktMessageFuncT(ktMessageFuncImpl<V>* impl) : m_impl(impl) {}

    // A member function bound to object, its parameter types taken from the
    // member function; made on heap (an empty handle when it is exhausted).
    template <class OBJECT, class R, class... ARGS>
    ktMessageFuncT(OBJECT* object, R (OBJECT::*function)(ARGS...), kABCHeap& heap)
    {
        bind<R, ARGS...>(object, function, heap);
    }
    template <class OBJECT, class R, class... ARGS>
    ktMessageFuncT(OBJECT* object, R (OBJECT::*function)(ARGS...) const, kABCHeap& heap)
    {
        bind<R, ARGS...>(object, function, heap);
    }

    // A free function, its parameter types taken from the function.
    template <class R, class... ARGS> ktMessageFuncT(R (*function)(ARGS...), kABCHeap& heap)
    {
        using tImpl = ktFunctorMessageImpl<V, R, ARGS...>;
        const typename tImpl::tFunctor functor(function, heap);
        if (!functor.isEmpty())
            adopt<tImpl>(new (heap) tImpl(functor));
    }

    ktMessageFuncT(const ktMessageFuncT& other) : m_impl(other.m_impl ? other.m_impl->clone() : nullptr) {}
    ktMessageFuncT& operator=(const ktMessageFuncT& other)
    {
        if (this != &other)
        {
            ktMessageFuncImpl<V>* copy = other.m_impl ? other.m_impl->clone() : nullptr;
            delete m_impl;
            m_impl = copy;
        }
        return *this;
    }
    ~ktMessageFuncT() { delete m_impl; }

    bool isEmpty() const { return m_impl == nullptr; }
    bool verifySignature(const ktVariantArray<V>& args) const
    {
        return m_impl && m_impl->verifySignature(args);
    }
    void call(const ktVariantArray<V>& args) const
    {
        if (m_impl)
            m_impl->call(args);
    }

private:
    template <class R, class... ARGS, class OBJECT, class FUNCTION>
    void bind(OBJECT* object, FUNCTION function, kABCHeap& heap)
    {
        using tImpl = ktFunctorMessageImpl<V, R, ARGS...>;
        const typename tImpl::tFunctor functor(object, function, heap);
        if (functor.isEmpty())
            return;
        adopt<tImpl>(new (heap) tImpl(functor));
    }
    // Keeps impl unless its functor could not be copied.
    template <class IMPL> void adopt(IMPL* impl)
    {
        if (impl && impl->isBroken())
        {
            delete impl;
            impl = nullptr;
        }
        m_impl = impl;
    }

    ktMessageFuncImpl<V>* m_impl = nullptr;
};

using ktMessageFunc = ktMessageFuncT<kMessageVariant>;
