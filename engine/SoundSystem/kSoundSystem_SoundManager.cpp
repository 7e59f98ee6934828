/*
 * Carries each sound from a cue name to its deletion. playSound builds a kSound on the sound heap,
 * puts it in m_sounds and hands out a number by which later calls find it again. Once per frame
 * update advances m_clock, lets recalculateWeights share out the hardware channels, and only then
 * starts, advances and deletes sounds. m_sounds owns the objects; m_ranked borrows the same
 * pointers and is refilled from empty for each ranking.
 */
#include "engine/SoundSystem/kSoundSystem_SoundManager.h"

#include <cmath>

#include "engine/Math/kMath.h"
#include "engine/SoundSystem/kSoundSystem_BankManager.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_Heap.h"
#include "engine/SoundSystem/kSoundSystem_Sound.h"

kSoundManager::~kSoundManager()
{
    stopAll();
}

kSoundHandle kSoundManager::playSound(const kToken& cueName, kOwnerHandle owner, const kVectorF3& position)
{
    const kBankManager* banks = kBankManager::get();
    kSoundCue* cue = banks ? banks->getSoundCue(cueName) : nullptr;
    if (!cue)
        return -1;
    kABCHeap* heap = &soundHeapOf(this);
    auto* sound = new (*heap) kSound();
    if (!sound)
        return -1;
    if (!sound->initialise(*cue, owner) || !m_sounds.add(sound))
    {
        // Neither failure leaves the sound in m_sounds, so nothing else would delete it.
        delete sound;
        return -1;
    }
    if (owner != -1)
        sound->set3dPosition(position);
    // Numbers are drawn only for sounds that were kept; a failed call uses none up.
    sound->setHandle(m_nextHandle++);
    return sound->getHandle();
}

kSoundHandle kSoundManager::playSound(const kToken& cue)
{
    return playSound(cue, -1, kVectorF3(0, 0, 0));
}

kSound* kSoundManager::getSound(kSoundHandle handle) const
{
    for (kSound* sound : m_sounds)
        if (sound->getHandle() == handle)
            return sound;
    return nullptr;
}

void kSoundManager::stopSound(kSoundHandle handle)
{
    if (kSound* sound = getSound(handle))
        sound->stop();
}

void kSoundManager::stopSounds(kOwnerHandle owner)
{
    for (kSound* sound : m_sounds)
        if (sound->getOwner() == owner)
            sound->stop();
}

void kSoundManager::stopAll()
{
    for (kSound* sound : m_sounds)
        delete sound;
    m_sounds.clear();
    // m_ranked points at the objects just deleted, so it is emptied along with m_sounds.
    m_ranked.clear();
}

std::int32_t kSoundManager::getSoundState(kSoundHandle handle) const
{
    const kSound* sound = getSound(handle);
    if (!sound)
        return STATE_GONE;
    return sound->hasChannels() ? STATE_AUDIBLE : STATE_SILENT;
}

void kSoundManager::setSoundVolume(kSoundHandle handle, float db)
{
    if (kSound* sound = getSound(handle))
        sound->setVolume(db);
}

void kSoundManager::updatePosition(kOwnerHandle owner, const kVectorF3& position)
{
    // -1 is shared by all sounds without an owner; letting it through would give them a position.
    if (owner == -1)
        return;
    for (kSound* sound : m_sounds)
        if (sound->getOwner() == owner)
            sound->set3dPosition(position);
}

void kSoundManager::update(float seconds)
{
    m_clock += seconds;
    // Weighing comes before the loop so that a sound waiting to start can already hold channels
    // when play is called.
    recalculateWeights();
    for (std::int32_t i = 0; i < m_sounds.getCount();)
    {
        kSound* sound = m_sounds[i];
        if (sound->getState() == kSound::STATE_READY)
            sound->play(m_clock);
        if (sound->update(m_clock))
        {
            // The next sound moves into place i, so i is not advanced. m_ranked may hold the
            // deleted pointer until the next recalculateWeights, which empties it before reading.
            m_sounds.remove(m_sounds.begin() + i);
            delete sound;
            continue;
        }
        ++i;
    }
    m_sounds.flush();
}

void kSoundManager::recalculateWeights()
{
    const kHardwareManagerBase* hardware = kHardwareManagerBase::get();
    const std::uint32_t listeners = hardware ? hardware->getListenerCount() : 0;
    m_ranked.setCount(0);
    // Without room for the ranking, the sounds keep the channels they have.
    if (!m_ranked.reserve(m_sounds.getCount()))
        return;
    for (kSound* sound : m_sounds)
    {
        if (sound->isStopped())
            continue;
        float weight = 0.0f;
        if (sound->getOwner() == -1)
            weight = MAX_WEIGHT;
        else
        {
            for (std::uint32_t l = 0; l < listeners; ++l)
            {
                // The nearest listener decides: distances 4 and 100 give 2,500 and 100, and 2,500
                // is kept. At 0.5 the quotient 20,000 is cut to MAX_WEIGHT. Without listeners the
                // weight stays 0.
                const float d = (sound->getPosition() - hardware->getListener(l).position).length();
                if (d <= kMath::K_EPSILON)
                {
                    weight = MAX_WEIGHT;
                    break;
                }
                const float w = MAX_WEIGHT / d;
                weight = std::fmax(weight, w < MAX_WEIGHT ? w : MAX_WEIGHT);
            }
        }
        sound->setWeight(weight);
        m_ranked.add(sound);
    }

    // A bubble sort that swaps only strictly heavier neighbours: equal
    // weights keep their start order, and an unchanged order costs one pass.
    for (std::int32_t end = m_ranked.getCount(); end > 1; --end)
    {
        bool swapped = false;
        for (std::int32_t i = 1; i < end; ++i)
        {
            if (m_ranked[i]->getWeight() > m_ranked[i - 1]->getWeight())
            {
                kSound* t = m_ranked[i];
                m_ranked[i] = m_ranked[i - 1];
                m_ranked[i - 1] = t;
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }

    // Release first, so that the channels of demoted sounds serve promoted
    // ones in the same frame. A sound must need fewer channels than remain,
    // which always keeps one channel unassigned.
    std::uint32_t budget = kHardwareManagerBase::MAX_CHANNELS;
    for (kSound* sound : m_ranked)
    {
        // With 8 channels left, a sound of 8 tracks is turned down and one of 7 is taken, leaving
        // 1. A refused sound costs nothing, so a lighter one with fewer tracks can still fit.
        if (sound->getTrackCount() < budget)
            budget -= sound->getTrackCount();
        else
            sound->relinquishChannels();
    }
    budget = kHardwareManagerBase::MAX_CHANNELS;
    for (kSound* sound : m_ranked)
    {
        if (budget == 0)
            break;
        // The same test in the same order picks the same sounds as the first pass.
        if (sound->getTrackCount() >= budget)
            continue;
        budget -= sound->getTrackCount();
        if (!sound->hasChannels())
            sound->acquireChannels();
    }
}
