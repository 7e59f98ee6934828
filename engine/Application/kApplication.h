#pragma once
// The abstract application: the program's start-up of the platform
// services, the frame loop and the orderly shutdown. The game derives its
// own application class and installs it as the ktSingleton<kApplication>.
#include "engine/Application/kApplication_TessanSystems.h"
#include "engine/FileSystem/kFileSystem_Hooks.h"
#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/SystemMenu/kSystemMenu.h"

class kApplication : public kPooledObject, public kSystemMenuHost
{
public:
    kApplication() = default;
    virtual ~kApplication();

    virtual void registerClasses() { m_systems.registerTessanClasses(); }
    virtual bool onInitialise() = 0;
    virtual void onKill() = 0;
    // The game's per-frame update; true asks the loop to end.
    virtual bool onHeartBeat() = 0;
    virtual void render() = 0;
    virtual void finalise() {}
    virtual void onCommandLine(const ktArray<kString>&) {}
    bool permissionToEnterSystemMenu() override { return true; }

    bool initialise(const ktArray<kString>& args);
    void mainLoop();
    void kill();
    void flush() { m_systems.flushStats(); }
    float getCurrentTime() const override { return m_systems.getCurrentTime(); }
    float getDeltaTime() const { return m_systems.getDeltaTime(); }

    // The file system's reports as start-up connects them: a drive error
    // brings up the error screen, a read that holds up the frame tells the
    // renderer that loading work is going on.
    static kFileSystemHooks fileSystemHooks();

    bool initialisePlatformSystems();
    bool updatePlatformSystems();
    void killPlatformSystems();

    kTessanSystems& getSystems() { return m_systems; }

    // What the program leaves for the console's system to take when it
    // leaves through the error system (whose ways out do not return to
    // kApplicationCreate): the application object (and with it the
    // HOME-button menu), the error system, and the save and video systems,
    // which the container never destroys. A host that goes on after such an
    // exit (to end the process in order, or to run the game again) calls it
    // where the console would have rebooted; what does not exist is skipped.
    static void releaseLeftAtExit();

    // The licence line shown at start-up and where it is drawn.
    static const char* const LICENCE_NOTICE;
    static constexpr long LICENCE_X = 190;
    static constexpr long LICENCE_Y = 200;

protected:
    ktArray<kString> m_args;
    kTessanSystems m_systems;
};

// The game's start function (main calls it with the command line).
void kApplicationCreate(const ktArray<kString>& args);
