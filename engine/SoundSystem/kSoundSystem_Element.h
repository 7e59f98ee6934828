#pragma once
// The shared definition of a positional sound source: the radius its
// instances get and the cues they play whenever they become active.
// Limitations: the world's scene database and load flags do not exist yet;
// the element keeps its own "definition complete" flag.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kSoundInstance;

class kSoundElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t SOUND_REVISION = 1;
    // The world's mark of a complete definition.
    static constexpr std::uint32_t LOAD_FLAG_COMPLETE = 2;

    kSoundElement() = default;

    void loadElement(float radius);
    // A new instance at position (the caller owns it); null when it cannot
    // be allocated.
    kSoundInstance* createInstance(const kVectorF3& position);
    bool isReplicable() const { return false; }

    void scribecall_transcribe(kScribe& scribe) override;
    void scribecall_onPostLoad(kScribe& scribe) override;

    ktArray<kToken>& getStartupCues() { return m_startupCues; }
    const ktArray<kToken>& getStartupCues() const { return m_startupCues; }
    float getRadius() const { return m_radius; }
    std::uint32_t getLoadFlags() const { return m_loadFlags; }

private:
    ktArray<kToken> m_startupCues;
    float m_radius = 0.0f;
    std::uint32_t m_loadFlags = 0;
};

void registerFactory_kSoundElement();
