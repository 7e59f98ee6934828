#pragma once
// The engine's save system: the game's way to save and load its progress.
// Every operation goes to the platform's device manager, which the save
// system installs when it is made and destroys with it; see
// kSaveSystem_DeviceManagerBase.h for how sessions run.
//
// Engine start-up creates it as "kSaveSystem", calls initialise with the
// game's save title, a value and an empty name, and ticks it every frame.
#include <cstdint>

#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/SaveSystem/kSaveSystem_DeviceManagerBase.h"

class kSaveSystem : public ktBaseSingletonSystem<kSaveSystem>, public kABCTemporalSystem
{
public:
    // Installs the console's device manager on the save system's heap.
    kSaveSystem();
    ~kSaveSystem() override;

    // Stores the three values and readies the platform's devices; false
    // when they cannot be readied (or the device manager could not be made).
    bool initialise(const kToken& title, unsigned long value, const kToken& name);
    void tick(float seconds) override;

    bool isUserSignedIn(unsigned long port, bool online);
    void startLoadSession(unsigned long port);
    void startSaveSession(unsigned long size, unsigned long slot, unsigned long port);
    void endSession();
    // PlatformCannotSaveError when there is no device manager.
    keSaveSessionState getSessionState();
    std::int32_t getDeviceList(ktArray<kToken>& names);
    void selectDevice(unsigned long index);
    // The space a save needs, as a text ("<n> blocks" on the console).
    kToken getSpaceRequired();
    bool slotExists(unsigned long slot);
    std::uint32_t isSpaceAvailable(unsigned long slot, unsigned long size);
    bool getSlotDescription(unsigned long slot, kString& description);
    void requestSave(const kString& description, const unsigned char* data);
    void requestLoad(unsigned long slot, unsigned char* buffer, unsigned long length);
    void selectYesNo(bool yes);
    void selectOk();

    static kDeviceManagerBase* getDeviceManager();
};
