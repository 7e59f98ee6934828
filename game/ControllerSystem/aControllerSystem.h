#pragma once
// aControllerSystem: the game's single owner of pad input. It holds one
// local controller per controller port of the input system, each with the
// controller mapping read from the mapping file; it keeps the active
// controllers, whose order gives each player index its controller; and it
// answers what menus and play states ask without going through a player:
// was a named action triggered on any pad, is it held on any pad, and are
// all players' pads connected with the devices their mapping needs. Connect
// and disconnect notices of a port make that port choose its mapping again.
// One system exists at a time; get() is null without one.
#include <cstdint>

#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/InputSystem/kInputSystem_PlatformBase.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"

class aControllerSystem : public ktBaseSingletonSystem<aControllerSystem>, public kABCInputConnectReceiver
{
public:
    // The connection check's texts ("%d": the port counted from 1).
    static const kToken PS2_CONTROLLER_MISSING;
    static const kToken XBOX360_CONTROLLER_MISSING;
    static const kToken WII_NUNCHUK_MISSING;
    static const kToken WII_REMOTE_MISSING;
    static const kToken WII_REMOTE_LOW_BATTERY;

    // Registers with the input system for connect notices (when there is one).
    aControllerSystem();
    ~aControllerSystem() override;
    aControllerSystem(const aControllerSystem&) = delete;
    aControllerSystem& operator=(const aControllerSystem&) = delete;

    // A local controller for every controller slot of the input system, then
    // initialiseMapping(path).
    void initialize(const kString& mappingFile);
    // Every local controller loads the file (and chooses, when its pad is
    // there). A file that cannot be read leaves every port without
    // mappings; that, and what the file held that was left out, is reported
    // once on standard error with the file and line.
    void initialiseMapping(const kString& mappingFile);
    const kString& getMappingFile() const { return m_mappingFile; }
    // Ticks every local controller in port order. On the first tick after
    // the HOME-button menu has gone, every local controller is reset: the
    // press that closed it (B, HOME or A, still held) belongs to that menu,
    // and counts for the game only once it is pressed again, whichever
    // screen is beneath.
    void tick(float seconds);

    // Appends the port's local controller to the active controllers unless
    // it is there already; nothing for a port without one.
    void activateController(std::int32_t port);
    // Appends a controller that is no port of this console (unless already
    // active), for stand-ins; the console makes none.
    void activateController(aiController& controller);
    void deactivateControllers() { m_active.clear(); }
    std::int32_t getActiveControllerCount() const { return m_active.getCount(); }

    // The controller of a player index; null outside 0 to count - 1.
    aiController* getActiveController(std::int32_t index) const;
    // The index has an active controller and it is a local one.
    bool isActiveControllerLocal(std::int32_t index) const;
    // The port of the player index's local controller; -1 when the index has
    // none (menus ask for player 0 before anyone has joined).
    std::int32_t getActiveControllerPort(std::int32_t index) const;
    // Clears ids, then appends every player index 0 to count - 1.
    void getLocalActiveControllerIds(ktArray<std::int32_t>& ids) const;
    // Clears ports, then appends in player order the port of every active
    // local controller.
    void getLocalActiveControllerPorts(ktArray<std::int32_t>& ports) const;
    // False with the message for the first active local controller that has
    // a low battery (said once per run) or lacks the devices its mapping
    // needs, and its port; true (nothing written) when all are fine.
    bool areAllLocalActiveControllersConnectedProperly(kToken& message, std::int32_t& port);

    // Triggered this frame on any local controller; port receives the
    // lowest port that reports it (untouched when none does).
    bool isInputTriggered(const kToken& action) const;
    bool isInputTriggered(const kToken& action, std::int32_t& port) const;
    // Held on any local controller.
    bool isInputActive(const kToken& action) const;

    // The local controller of a port, or null.
    aLocalController* getLocalController(std::int32_t port) const;

    void onConnect(long port, long devices) override;
    void onDisconnect(long port, long devices) override;

private:
    bool isInputTriggeredHelper(const kToken& action, std::int32_t* port) const;
    static aLocalController* asLocal(aiController* controller);

    ktArrayMap<long, aLocalController*> m_localControllers;
    ktArray<aiController*> m_active;
    kString m_mappingFile;
    // Whether the HOME-button menu showed at the last tick.
    bool m_homeMenuShowing = false;
    bool m_lowBatteryReported = false;
    bool m_registered = false;
};
