#pragma once
// Declares and defines an archetype class that so far only has its type
// record and its factory registration, so that level data naming it is
// recognised. Its objects are not created: instantiateGameObject answers
// null with an error naming the class.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

#define QUORV_LEAST_ARCHETYPE(CLASS, BASE)                                                                   \
    class CLASS : public BASE                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        static const kTypeInfo s_typeinfo;                                                                   \
        const kTypeInfo* typeinfo() const override { return &s_typeinfo; }                                   \
        TESSAN_DECLARE_FACTORY()                                                                             \
        kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;          \
    };                                                                                                       \
    void registerFactory_##CLASS()

#define QUORV_DEFINE_LEAST_ARCHETYPE(CLASS, BASE)                                                            \
    TESSAN_DEFINE_TYPEINFO(CLASS, BASE)                                                                      \
    TESSAN_DEFINE_FACTORY(CLASS, BASE)                                                                       \
    kGameObject* CLASS::instantiateGameObject(const kGameObjectRecord&, kString& err)                        \
    {                                                                                                        \
        err = #CLASS " creates no objects yet";                                                              \
        return nullptr;                                                                                      \
    }
