#include "engine/SoundSystem/kSoundSystem.h"

#include "platform/Audio/plAudio_Device.h"

kSoundSystem::~kSoundSystem()
{
    if (m_initialised)
        pl::audioShutdown();
}

bool kSoundSystem::initialise()
{
    m_initialised = pl::audioInitialise();
    return m_initialised;
}

void kSoundSystem::tick(float) {}
