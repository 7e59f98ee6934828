#pragma once
// The error system: the program's safety net for disc errors and the RESET
// and POWER buttons, and the owner of the orderly ways out of the program.
// One instance, reached through the static functions; the console variant
// (kErrorSystemWii) is the one create() makes.
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

class kErrorSystem : public kPooledObject
{
public:
    // Makes the console error system on the default heap, initialises it and
    // stores it as the instance (a previous instance is destroyed first).
    // Null, and no instance, when the heap cannot hold it.
    static kErrorSystem* create();
    // The instance; made as by create() when there is none (so null only
    // when the default heap is exhausted).
    static kErrorSystem* get();
    static void destroy();

    // Polls the drive and the buttons; while the drive reports an error it
    // shows the message and does not return until the drive is idle again.
    // Answers true once a way out of the program has been asked for: the
    // main loop then ends, and onApplicationExit takes that way.
    virtual bool tick() = 0;
    // Draws a pending message as one frame of its own.
    virtual void render() = 0;
    // Carries out the exit the program asked for, if any.
    virtual void onApplicationExit() = 0;
    virtual ~kErrorSystem() = default;
    virtual void initialise() = 0;
    // One complete frame showing text in white at pixel (x, y); start-up
    // shows the licence notice with it.
    virtual void displayText(const char* text, long x, long y) = 0;

protected:
    kErrorSystem() = default;

private:
    static kErrorSystem* s_instance;
};
