#pragma once
// Class factories: objects are created by class name. Each factory-enabled
// class has one factory whose parent is its base class's factory; registering
// a class puts its create function into its own factory and every factory up
// the chain, so a factory creates its class and every registered class
// derived from it. The first function registered for a name stays.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

class kFactory
{
public:
    using tCreateFunction = void* (*)(kABCHeap& heap);

    explicit kFactory(kFactory* parent = nullptr) : m_parent(parent) {}

    // Registers name in this factory and every parent; a null function
    // registers nothing.
    void reg(const kToken& name, tCreateFunction create);
    // A new object of the named class on heap; null for an unknown name, an
    // abstract class or an exhausted heap.
    void* create(const kToken& name, kABCHeap& heap) const;
    // The function that creates the named class, null for an unknown name.
    // A name keeps its function once registered.
    tCreateFunction getCreateFunction(const kToken& name) const;

    bool exists(const kToken& name) const { return m_map.find(name) != m_map.end(); }
    kFactory* getParent() const { return m_parent; }
    std::int32_t getCount() const { return m_map.getCount(); }

private:
    ktArrayMap<kToken, tCreateFunction> m_map;
    kFactory* m_parent;
};

// Inside the class body of a factory-enabled class (leaves access public).
#define TESSAN_DECLARE_FACTORY()                                                                           \
public:                                                                                                    \
    static kFactory& getFactory();                                                                         \
    static void* instantiate(kABCHeap& heap);                                                              \
    static void registerCreate();

#define TESSAN_DEFINE_FACTORY_COMMON(CLASS, PARENT_FACTORY)                                                \
    kFactory& CLASS::getFactory()                                                                          \
    {                                                                                                      \
        static kFactory factory(PARENT_FACTORY);                                                           \
        return factory;                                                                                    \
    }                                                                                                      \
    void CLASS::registerCreate() { getFactory().reg(kToken(kStaticString{#CLASS}), &CLASS::instantiate); } \
    void registerFactory_##CLASS() { CLASS::registerCreate(); }

// A concrete class on its heap at the given alignment (16 for most objects).
#define TESSAN_DEFINE_FACTORY_ALIGNED(CLASS, PARENT_FACTORY, ALIGNMENT)                                   \
    TESSAN_DEFINE_FACTORY_COMMON(CLASS, PARENT_FACTORY)                                                    \
    void* CLASS::instantiate(kABCHeap& heap) { return new (ALIGNMENT, heap, __FILE__, __LINE__) CLASS(); }

#define TESSAN_DEFINE_FACTORY(CLASS, BASE) TESSAN_DEFINE_FACTORY_ALIGNED(CLASS, &BASE::getFactory(), 16)
#define TESSAN_DEFINE_ROOT_FACTORY(CLASS) TESSAN_DEFINE_FACTORY_ALIGNED(CLASS, nullptr, 16)

// An abstract class: its create function answers null.
#define TESSAN_DEFINE_ABSTRACT_FACTORY_IMPL(CLASS, PARENT_FACTORY)                                        \
    TESSAN_DEFINE_FACTORY_COMMON(CLASS, PARENT_FACTORY)                                                    \
    void* CLASS::instantiate(kABCHeap&) { return nullptr; }
#define TESSAN_DEFINE_ABSTRACT_FACTORY(CLASS, BASE) TESSAN_DEFINE_ABSTRACT_FACTORY_IMPL(CLASS, &BASE::getFactory())
#define TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(CLASS) TESSAN_DEFINE_ABSTRACT_FACTORY_IMPL(CLASS, nullptr)

// A base that is never registered under its own name: its factory only
// gathers the classes registered below it, so it has no create function and
// no registration of its own.
#define TESSAN_DECLARE_BASE_FACTORY()                                                                      \
public:                                                                                                    \
    static kFactory& getFactory();
#define TESSAN_DEFINE_BASE_FACTORY(CLASS, BASE)                                                            \
    kFactory& CLASS::getFactory()                                                                          \
    {                                                                                                      \
        static kFactory factory(&BASE::getFactory());                                                      \
        return factory;                                                                                    \
    }
