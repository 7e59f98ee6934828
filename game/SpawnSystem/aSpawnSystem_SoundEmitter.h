#pragma once
// aSoundEmitter: plays a sound cue at its place when a script sends
// "playSound"; when its kind loops, again every loop interval until
// "stopSound". Stopping lets a cue that is already sounding finish.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aSoundEmitterArchetype;
class kSoundInstance;

class aSoundEmitter : public kGameObject
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    ~aSoundEmitter() override;
    // The base, the sound instance at the emitter's place, then the cue's
    // name, "soundEffectName", from the object's record.
    bool initialise(const kGameObjectRecord& record, const aSoundEmitterArchetype& archetype, kString& err);
    void onActivate() override;
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;

    void playSound();
    void stopSound();

    bool isRepeating() const { return m_repeating; }
    float getTimeSincePlay() const { return m_timeSincePlay; }

private:
    const aSoundEmitterArchetype* m_emitterArchetype = nullptr;
    bool m_repeating = false;
    float m_timeSincePlay = 0.0f;
    kToken m_soundName;
    kSoundInstance* m_soundInstance = nullptr;
};
