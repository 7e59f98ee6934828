#pragma once
// Class shell: type information, class factory and the archive entry point.
// The system that owns these classes fills in their data and behaviour.
// Limitations: no data or behaviour yet; archives hold only the object's type.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"

class kScribe;

class kElement : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    kElement() = default;
    virtual ~kElement() = default;

    // Registers for the post-load call, transcribes the revision under
    // "kElement" and, at revision 1, the element's own data.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}
    // The element's own fields at a supported revision.
    virtual void transcribe(kScribe& scribe, std::int32_t revision);
};

void registerFactory_kElement();
