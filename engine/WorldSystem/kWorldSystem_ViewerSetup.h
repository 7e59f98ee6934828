#pragma once
// kViewerSetup: how many viewers a world has and where they stand, one
// kPebble per viewer, and the prototype that new viewers copy. A world
// keeps a copy, stores it in its file and hands it to its main pebble task.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_Pebble.h"

class kScribe;

class kViewerSetup : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;
    static constexpr float DEFAULT_RADIUS = 300.0f;

    // One viewer at the origin with one ring of 300.
    kViewerSetup();
    // The prototype becomes a copy of the first viewer (or the default
    // prototype, with one viewer of it, when there is none).
    kViewerSetup(const kViewerSetup& other);
    kViewerSetup& operator=(const kViewerSetup& other);
    virtual ~kViewerSetup() = default;

    void setViewerCount(std::uint32_t count) { clonePrototype(static_cast<std::int32_t>(count)); }
    // Replaces the viewers by count copies of the prototype (negative: as
    // many as there are now).
    void clonePrototype(std::int32_t count);
    std::uint32_t getViewerCount() const { return static_cast<std::uint32_t>(m_pebbles.getCount()); }
    // Null for an index past the viewers.
    const kPebble* getPebble(std::uint32_t viewer) const;
    kPebble* getPebble(std::uint32_t viewer);
    const kPebble& getPrototype() const { return m_prototype; }

    virtual void scribecall_transcribe(kScribe& scribe);
    // A loaded setup always has at least one viewer.
    void scribecall_onPostLoad(kScribe& scribe) override;

private:
    void adoptFirstPebble();

    ktArray<kPebble> m_pebbles;
    kPebble m_prototype;
};

void registerFactory_kViewerSetup();
