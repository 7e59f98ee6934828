/*
 * Forwards the game's save and load calls to one device manager held in a singleton, so callers
 * need not know which platform's manager is installed. The constructor installs the manager and
 * the destructor destroys it; in between, the forwarding methods look it up afresh and fall back
 * to a refusing or neutral answer when there is none. initialise has to come before the first
 * session, because it hands over the identity and lets the manager ready its storage. After that,
 * tick drives the manager's update, while a session moves on through getSessionState.
 */
#include "engine/SaveSystem/kSaveSystem.h"

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/SaveSystem/kSaveSystem_DeviceManagerWii.h"

kSaveSystem::kSaveSystem()
{
    // 64-byte alignment keeps the manager's transfer buffers aligned for the
    // flash memory.
    ktSingleton<kDeviceManagerBase>::replace<kDeviceManagerWii>(getHeap(), 64);
}

kSaveSystem::~kSaveSystem()
{
    ktSingleton<kDeviceManagerBase>::destroy();
}

kDeviceManagerBase* kSaveSystem::getDeviceManager()
{
    return ktSingleton<kDeviceManagerBase>::get();
}

bool kSaveSystem::initialise(const kToken& title, unsigned long value, const kToken& name)
{
    kDeviceManagerBase* manager = getDeviceManager();
    if (!manager)
        return false;
    // The identity goes in first, so the title is in place when the manager starts up. The value
    // is cut to the 32 bits the manager stores.
    manager->setIdentity(title, static_cast<std::uint32_t>(value), name);
    return manager->initialise();
}

void kSaveSystem::tick(float seconds)
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->update(seconds);
}

bool kSaveSystem::isUserSignedIn(unsigned long port, bool online)
{
    kDeviceManagerBase* manager = getDeviceManager();
    return manager && manager->isUserSignedIn(port, online);
}

void kSaveSystem::startLoadSession(unsigned long port)
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->startLoadSession(port);
}

void kSaveSystem::startSaveSession(unsigned long size, unsigned long slot, unsigned long port)
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->startSaveSession(size, slot, port);
}

void kSaveSystem::endSession()
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->endSession();
}

keSaveSessionState kSaveSystem::getSessionState()
{
    kDeviceManagerBase* manager = getDeviceManager();
    // The same answer as for a platform with no supported device, so a polling screen gets an
    // error to show.
    return manager ? manager->getSessionState() : PlatformCannotSaveError;
}

std::int32_t kSaveSystem::getDeviceList(ktArray<kToken>& names)
{
    kDeviceManagerBase* manager = getDeviceManager();
    // 0 also leaves names as it was.
    return manager ? manager->getDeviceList(names) : 0;
}

void kSaveSystem::selectDevice(unsigned long index)
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->selectDevice(index);
}

kToken kSaveSystem::getSpaceRequired()
{
    kDeviceManagerBase* manager = getDeviceManager();
    return manager ? manager->getSpaceRequired() : kToken::EMPTY;
}

bool kSaveSystem::slotExists(unsigned long slot)
{
    kDeviceManagerBase* manager = getDeviceManager();
    return manager && manager->slotExists(slot);
}

std::uint32_t kSaveSystem::isSpaceAvailable(unsigned long slot, unsigned long size)
{
    kDeviceManagerBase* manager = getDeviceManager();
    // No manager counts as no room, so a caller that checks before saving is turned away.
    return manager ? manager->isSpaceAvailable(slot, size)
                   : static_cast<std::uint32_t>(kABCSaveDevice::SPACE_LACKING);
}

bool kSaveSystem::getSlotDescription(unsigned long slot, kString& description)
{
    kDeviceManagerBase* manager = getDeviceManager();
    return manager && manager->getSlotDescription(slot, description);
}

// Returns before the transfer starts: the manager notes the request and a later getSessionState
// carries it out, so data has to outlive this call.
void kSaveSystem::requestSave(const kString& description, const unsigned char* data)
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->requestSave(description, data);
}

void kSaveSystem::requestLoad(unsigned long slot, unsigned char* buffer, unsigned long length)
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->requestLoad(slot, buffer, length);
}

void kSaveSystem::selectYesNo(bool yes)
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->selectYesNo(yes);
}

void kSaveSystem::selectOk()
{
    if (kDeviceManagerBase* manager = getDeviceManager())
        manager->selectOk();
}
