#pragma once
// aControllerSystem: the controllers that play, each answering named input
// actions (the actions come from the controller mapping), and whether each
// is local. One system exists at a time; get() is null without one.
// Limitations: only what the play states ask of it so far: registering
// active controllers by id, the local ids, the lookup by id and the
// triggered test. Connection checks, the local controllers per slot and reading the
// mapping file are not built yet.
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

private:
    struct tActive
    {
        std::int32_t id;
        aiController* controller;
        bool local;
    };
    std::int32_t find(std::int32_t id) const;

    ktArray<tActive> m_active;
    kString m_mappingFile;
};
