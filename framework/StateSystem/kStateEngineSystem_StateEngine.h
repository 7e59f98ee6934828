#pragma once
// kStateEngine: one owner's state machine, pairing a file's shared,
// read-only common data with the owner's own working data. It works on a
// tick only when something happened since the last work (an event, a
// variable change, a state request, a reset or an entry), so an idle tick
// costs one flag test.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "framework/StateSystem/kStateEngineSystem_CommonData.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"

class kStateEngine : public kiStateEngine, public kPooledObject
{
public:
    // The default state is entered on the first tick.
    kStateEngine(const kStateEngineCommonData& data, kiStateEngineOwner& owner);
    virtual ~kStateEngine();
    kStateEngine(const kStateEngine&) = delete;
    kStateEngine& operator=(const kStateEngine&) = delete;

    // False when the working data could not be allocated; such an engine
    // does nothing.
    bool isUsable() const { return m_workingData != nullptr; }

    // Every variable to its default, no events, the default state entered
    // on the next tick (without the old state's exit actions).
    void processResetMessage();
    void tick(float seconds);
    void setEvent(const kToken& event);
    void setVariable(const kToken& name, std::int32_t value) { set(name, value); }
    void setVariable(const kToken& name, float value) { set(name, value); }
    void setVariable(const kToken& name, const kToken& value) { set(name, value); }
    void setVariable(const kToken& name, bool value) { set(name, value); }
    // Owners read only bools; value stays as it was for an unknown name.
    void getVariable(const kToken& name, bool& value) const;
    void visualRepresentationFinished();
    void changeState(const kToken& name) override;

    const kStateEngineCommonData& getCommonData() const { return m_commonData; }
    const kStateEngineWorkingData* getWorkingData() const { return m_workingData; }

private:
    template <class T> void set(const kToken& name, const T& value)
    {
        if (!m_workingData || !m_workingData->setVariable(name, value, true))
            reportError();
    }
    // A hook for a debugger's breakpoint: an owner named a variable the
    // file does not declare with that type.
    void reportError() const {}

    const kStateEngineCommonData& m_commonData;
    kStateEngineWorkingData* m_workingData = nullptr;
};
