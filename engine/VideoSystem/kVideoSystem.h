#pragma once
// The engine's video system: full-screen movies from the disc, one at a
// time, for the game's movie state. Every call goes to the platform's video
// hardware manager, which the system installs when it is made and destroys
// with it.
//
// Engine start-up creates it as "kVideoSystem" and calls initialise; it is
// not ticked and not destroyed at shutdown. The movie state plays a movie
// with playStream(path, false) and calls render() each frame while the
// handle is valid and the stream's state is not VIDEO_STREAM_FINISHED.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/VideoSystem/kVideoSystem_HardwareManagerBase.h"

class kVideoSystem : public ktBaseSingletonSystem<kVideoSystem>
{
public:
    // Installs the console's hardware manager on the default heap.
    kVideoSystem();
    ~kVideoSystem() override;

    // The manager's answer; false when it could not be made.
    bool initialise();
    void render();
    kVideoStreamHandle playStream(const kTokenPath& path, bool loop);
    void stopStream(kVideoStreamHandle handle);
    keVideoStreamState getStreamState(kVideoStreamHandle handle);
    void setMasterVolume(float volume);

    static kVideoHardwareManagerBase* getHardwareManager();
};
