#pragma once
// aOptionsState: one player's options: the music, effects and voice levels
// (0 to 10), friendly fire, the two-player split-screen layout, subtitles
// and the invert flags of the player's own controller, exchanged with the
// presentation on "OptionsContract". Only the owning port's input drives
// it: directions and select go to the presentation, back applies the
// values and closes, "UP_ATTACK" restores the defaults. A changed voice
// level plays the next preview clip at the new volume.
// The "vibration" option is exchanged with no presentation: the per-port
// vibrate flags keep their values.
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aOptionsState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    aOptionsState() = default;
    explicit aOptionsState(long port) : m_ownerPort(port) {}
    ~aOptionsState() override;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;

    // The preview clips; the first preview plays the first clip.
    void setVoiceClipPaths(const ktArray<kTokenPath>& clips);
    long getOwnerPort() const { return m_ownerPort; }
    long getVoiceClipIndex() const { return m_voiceClipIndex; }

    // Plays the next clip at the level, or sets the playing clip's volume.
    void startVoiceStream(long level);
    void stopVoiceStream();

private:
    void onGetOptions(aGameEngine& engine, const tMenuEvent& event);
    void onSetOptions(aGameEngine& engine, const tMenuEvent& event);
    void setOwningPlayer();
    // The port of the first controller that triggered one of the actions
    // in this frame is the owner's.
    bool ownerTriggered(const kToken& action, const kToken* alternative = nullptr) const;

    ktArray<kTokenPath> m_voiceClipPaths;
    long m_ownerPort = -1;
    long m_voiceClipIndex = -1;
    kStreamHandle m_voiceStream = -1;
};
