#pragma once
// aiController: how the game reads one player's input: named input actions
// (triggered, held, released, value), rumble, and a reset after which held
// inputs count only from a new press. aLocalController implements it for
// one controller port of the console: it owns the port's controller mapping
// and passes rumble on to the port's pad.
#include <cstddef>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/ControllerSystem/aControllerSystem_ControllerMapping.h"

class aiController
{
public:
    // Interface query: 0 (no adjustment) for "aiController", -1 for any
    // other name.
    virtual std::ptrdiff_t getThunk(const char* interfaceName) const;
    virtual ~aiController() = default;
    // Renews the action states for this frame.
    virtual void tick(float) {}
    // The named action became active this frame.
    virtual bool isInputTriggered(kToken action) const = 0;
    // The named action is held.
    virtual bool isInputActive(kToken action) const = 0;
    // The named action stopped this frame.
    virtual bool isInputReleased(kToken action) const = 0;
    virtual float getInputValue(kToken) const { return 0.0f; }
    // The pad of the first port.
    virtual bool isPrimaryController() const { return false; }
    // A controller somewhere else rather than a port of this console.
    virtual bool isRemoteController() const { return false; }
    virtual void enableRumble() {}
    virtual void disableRumble() {}
    virtual void rumble(float, float) {}
    // Held inputs then count only after a new press.
    virtual void processResetMessage() {}
    // The engine's type record of the object behind the interface (none for
    // a controller that takes no part in the engine's type information).
    virtual const kTypeInfo* typeinfo() const { return nullptr; }
};

class aLocalController : public aiController, public kPooledObject
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    explicit aLocalController(long port) : m_port(port), m_mapping(port) {}
    ~aLocalController() override = default;
    aLocalController(const aLocalController&) = delete;
    aLocalController& operator=(const aLocalController&) = delete;

    // The mapping loads the file and, when the port has a pad, chooses at
    // once; the load result (the mapping's load report in report, when
    // given).
    bool loadControllerMappings(const kString& path, kString* report = nullptr);
    // The same from a document read once for every port; null (a file that
    // could not be read) adds nothing but still chooses.
    void loadControllerMappings(const kXmlDocument* document, kString* report = nullptr);
    void selectControllerMapping() { m_mapping.selectControllerMapping(); }
    bool hasValidControllerMapping(unsigned long& missing) const
    {
        return m_mapping.hasValidControllerMapping(missing);
    }

    void tick(float seconds) override { m_mapping.tick(seconds); }
    bool isInputTriggered(kToken action) const override { return m_mapping.isInputTriggered(action); }
    bool isInputActive(kToken action) const override { return m_mapping.isInputActive(action); }
    bool isInputReleased(kToken action) const override { return m_mapping.isInputReleased(action); }
    float getInputValue(kToken action) const override { return m_mapping.getInputValue(action); }
    bool isPrimaryController() const override { return m_port == 0; }
    bool isRemoteController() const override { return false; }
    // Passed to the port's pad when it has one; nothing otherwise.
    void rumble(float duration, float strength) override;
    void enableRumble() override;
    void disableRumble() override;
    void processResetMessage() override { reset(); }
    void reset() { m_mapping.reset(); }

    long getPort() const { return m_port; }
    const aControllerMapping& getMapping() const { return m_mapping; }

private:
    long m_port;
    aControllerMapping m_mapping;
};
