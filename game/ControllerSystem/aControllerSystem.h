#pragma once
// aControllerSystem: the controllers that play, each answering named input
// actions (the actions come from the controller mapping), and whether each
// is local. One system exists at a time; get() is null without one.
// The local controllers, one per port, are read whether they are active or
// not; the menus make them active by port.
// Limitations: only what the play and menu states ask of it so far: registering
// active controllers by id, the local ids, the lookup by id, the triggered and held
// tests, activation by port and the connection check. The local controllers are
// handed in (setLocalController) instead of being made per slot from the input
// system, the mapping file is not read, and the connection check knows no mapping
// or battery problems.
#include <cstdint>

#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aiController
{
public:
    virtual ~aiController() = default;
    // The named action was triggered this frame.
    virtual bool isInputTriggered(kToken action) const = 0;
    // The named action is held.
    virtual bool isInputActive(kToken action) const = 0;
    // The named action was released this frame.
    virtual bool isInputReleased(kToken action) const = 0;
    virtual bool isConnected() const { return true; }
};

class aControllerSystem : public ktBaseSingletonSystem<aControllerSystem>
{
public:
    aControllerSystem();
    ~aControllerSystem() override;
    aControllerSystem(const aControllerSystem&) = delete;
    aControllerSystem& operator=(const aControllerSystem&) = delete;

    // Takes the controller mapping file (read when mapping lands).
    void initialize(const kString& mappingFile) { m_mappingFile = mappingFile; }
    const kString& getMappingFile() const { return m_mappingFile; }
    // The controllers are handed in already read, so a frame has nothing to
    // poll yet.
    void tick(float) {}

    // Makes the controller active under id (replacing one of the same id).
    void setActiveController(std::int32_t id, aiController& controller, bool local);
    void removeActiveController(std::int32_t id);

    // Appends the ids of the local active controllers in the order they
    // became active.
    void getLocalActiveControllerIds(ktArray<std::int32_t>& ids) const;
    // Null for an id that is not active.
    aiController* getActiveController(std::int32_t id) const;
    bool isActiveControllerLocal(std::int32_t id) const;
    // Triggered this frame on one of the active controllers; port is the
    // id of the first that did.
    bool isInputTriggered(const kToken& action) const;
    bool isInputTriggered(const kToken& action, std::int32_t& port) const;

    static constexpr std::int32_t MAX_LOCAL_CONTROLLERS = 4;
    // The local controller of a port (0 to 3; null removes it).
    void setLocalController(std::int32_t port, aiController* controller);
    // Makes the local controller of the port active (as a local controller
    // under the port's id) unless it already is; nothing without one.
    void activateController(long port);
    void deactivateControllers() { m_active.clear(); }
    std::int32_t getActiveControllerCount() const { return m_active.getCount(); }
    // The id (the port, for local controllers) of the index-th active
    // controller in activation order; -1 outside the list.
    long getActiveControllerPort(long index) const;
    // Held on any local controller, active or not, or on an active one.
    bool isInputActive(const kToken& action) const;
    // False when an active local controller is not connected; message then
    // names the problem and port is that controller's.
    bool areAllLocalActiveControllersConnectedProperly(kToken& message, long& port) const;

private:
    struct tActive
    {
        std::int32_t id;
        aiController* controller;
        bool local;
    };
    std::int32_t find(std::int32_t id) const;

    ktArray<tActive> m_active;
    aiController* m_local[MAX_LOCAL_CONTROLLERS] = {};
    kString m_mappingFile;
};
