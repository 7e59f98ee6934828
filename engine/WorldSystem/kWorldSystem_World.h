#pragma once
// Class shell: type information, class factory and the archive entry point.
// The system that owns this class fills in its data and behaviour.
// Limitations: no viewer setup, components, elements or instances yet; archives hold only its type.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"

class kScribe;

class kWorld : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kWorld() = default;
    virtual ~kWorld() = default;

    // Registers for the post-load call; the world has no data of its own yet.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}

    // Applies the pending changes of the scene database (none yet).
    void flushSceneDatabase() {}
};

void registerFactory_kWorld();
