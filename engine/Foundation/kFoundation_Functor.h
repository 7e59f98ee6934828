#pragma once
// The engine's callbacks. A ktFunctor<R, Args...> owns one cloneable call
// object: a member function bound to an object (ktMemFuncHandler) or a plain
// function (ktFunctorHandler). Copying a functor clones its call object onto
// the heap that holds the call object being copied; when that heap is
// exhausted the copy is an empty functor. Calling an empty functor does
// nothing (and answers a value-initialised R).
#include <type_traits>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

// The root of every call object: only the (virtual) destructor.
template <class R> class ktFunctorImplBase : public kPooledObject
{
public:
    ktFunctorImplBase() = default;
    virtual ~ktFunctorImplBase() = default;

protected:
    ktFunctorImplBase(const ktFunctorImplBase&) = default;
    ktFunctorImplBase& operator=(const ktFunctorImplBase&) = default;
};

// The call-object interface for one signature.
template <class R, class... Args> class ktFunctorImpl : public ktFunctorImplBase<R>
{
public:
    // A new copy of the call object, or null when it cannot be allocated.
    virtual ktFunctorImpl* clone() const = 0;
    virtual R operator()(Args... args) = 0;
};

// A member function of OBJECT bound to one object. MEMBER_FUNCTION is the
// type of the member-function pointer (const member functions included);
// IMPL is the interface it implements, ktFunctorImpl<R, Args...>.
template <class OBJECT, class MEMBER_FUNCTION, class IMPL> class ktMemFuncHandler;

template <class OBJECT, class MEMBER_FUNCTION, class R, class... Args>
class ktMemFuncHandler<OBJECT, MEMBER_FUNCTION, ktFunctorImpl<R, Args...>> final
    : public ktFunctorImpl<R, Args...>
{
public:
    ktMemFuncHandler(OBJECT* object, MEMBER_FUNCTION function) : m_function(function), m_object(object) {}

    // A copy of both fields on the heap that holds this handler.
    ktFunctorImpl<R, Args...>* clone() const override
    {
        return new (this->getHeap()) ktMemFuncHandler(*this);
    }

    R operator()(Args... args) override { return (m_object->*m_function)(static_cast<Args&&>(args)...); }

    OBJECT* getObject() const { return m_object; }
    MEMBER_FUNCTION getFunction() const { return m_function; }

private:
    ktMemFuncHandler(const ktMemFuncHandler&) = default;

    MEMBER_FUNCTION m_function;
    OBJECT* m_object;
};

// A plain function. FUNCTION is the type of the function pointer; IMPL the
// interface it implements.
template <class FUNCTION, class IMPL> class ktFunctorHandler;

template <class FUNCTION, class R, class... Args>
class ktFunctorHandler<FUNCTION, ktFunctorImpl<R, Args...>> final : public ktFunctorImpl<R, Args...>
{
public:
    explicit ktFunctorHandler(FUNCTION function) : m_function(function) {}

    // A copy on the heap that holds this handler.
    ktFunctorImpl<R, Args...>* clone() const override
    {
        return new (this->getHeap()) ktFunctorHandler(*this);
    }

    R operator()(Args... args) override { return m_function(static_cast<Args&&>(args)...); }

    FUNCTION getFunction() const { return m_function; }

private:
    ktFunctorHandler(const ktFunctorHandler&) = default;

    FUNCTION m_function;
};

template <class R, class... Args> class ktFunctor
{
public:
    using tImpl = ktFunctorImpl<R, Args...>;

    // The empty functor.
    ktFunctor() = default;

    // Takes ownership of a call object (null gives the empty functor).
    explicit ktFunctor(tImpl* impl) : m_impl(impl) {}

    // A member function bound to object; the call object is made on heap
    // (empty functor when the heap is exhausted).
    template <class OBJECT, class MEMBER_FUNCTION>
    requires std::is_member_function_pointer_v<MEMBER_FUNCTION>
    ktFunctor(OBJECT* object, MEMBER_FUNCTION function, kABCHeap& heap)
        : m_impl(new (heap) ktMemFuncHandler<OBJECT, MEMBER_FUNCTION, tImpl>(object, function))
    {
    }

    // A plain function; the call object is made on heap (empty functor when
    // the heap is exhausted).
    ktFunctor(R (*function)(Args...), kABCHeap& heap)
        : m_impl(new (heap) ktFunctorHandler<R (*)(Args...), tImpl>(function))
    {
    }

    ktFunctor(const ktFunctor& other) : m_impl(other.m_impl ? other.m_impl->clone() : nullptr) {}

    ktFunctor& operator=(const ktFunctor& other)
    {
        if (this != &other)
        {
            release();
            m_impl = other.m_impl ? other.m_impl->clone() : nullptr;
        }
        return *this;
    }

    ~ktFunctor() { release(); }

    // Calls the call object with copies of the arguments; the empty functor
    // does nothing.
    R operator()(Args... args) const
    {
        if constexpr (std::is_void_v<R>)
        {
            if (m_impl)
                (*m_impl)(static_cast<Args&&>(args)...);
        }
        else
        {
            if (m_impl)
                return (*m_impl)(static_cast<Args&&>(args)...);
            return R();
        }
    }

    bool isEmpty() const { return m_impl == nullptr; }
    explicit operator bool() const { return m_impl != nullptr; }
    tImpl* getImpl() const { return m_impl; }

private:
    void release()
    {
        delete m_impl;
        m_impl = nullptr;
    }

    tImpl* m_impl = nullptr;
};
