#pragma once
// Actions that reach outside the engine's variables: "sendMessage" (named
// messages with typed arguments to the owner), "play" (an animation on the
// owner, with speed, reset and blend options, each fixed or read from a
// variable marked with '@') and "transitionTo" (a state request).
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/StateSystem/kStateEngineSystem_Expression.h"
#include "framework/StateSystem/kStateEngineSystem_StateItem.h"

class kStateItemMessageAction : public kStateItemAction
{
public:
    struct tStoredMessage
    {
        kToken name;
        ktArray<kTypeLessExpression*> arguments; // owned by the action
    };

    ~kStateItemMessageAction() override;
    kStateItemAction* clone() const override;
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    bool isValid(const kiStateEngineCommonData&, kRuleOfficer&) const override { return true; }
    bool doAction(kStateEngineWorkingData& wd) const override;
    static kStateItemAction* creator(kABCHeap& heap);

    bool parseMessageParameterList(kLexer& lexer, kRuleOfficer& officer, const kiStateEngineCommonData& data,
                                   ktArray<kTypeLessExpression*>& arguments, std::int32_t messageNumber);

private:
    ktArray<tStoredMessage> m_messages;
};

namespace kStateItemAnimationActionNameResolution
{
// A value of the play action: fixed, or read from a variable each time.
template <class T> class kiPlayAnimationProperty : public kPooledObject
{
public:
    virtual ~kiPlayAnimationProperty() = default;
    virtual T get(const kStateEngineWorkingData& wd) const = 0;
    virtual kiPlayAnimationProperty* clone() const = 0;
};

template <class T> class kConstantPlayAnimationProperty : public kiPlayAnimationProperty<T>
{
public:
    explicit kConstantPlayAnimationProperty(const T& value) : m_value(value) {}
    T get(const kStateEngineWorkingData&) const override { return m_value; }
    kiPlayAnimationProperty<T>* clone() const override
    {
        return new (this->getHeap()) kConstantPlayAnimationProperty(m_value);
    }

private:
    T m_value;
};

// A variable that does not exist with type T gives T's zero value (the
// empty token, 0.0, false).
template <class T> class kVariablePlayAnimationProperty : public kiPlayAnimationProperty<T>
{
public:
    explicit kVariablePlayAnimationProperty(const kToken& name) : m_name(name) {}
    T get(const kStateEngineWorkingData& wd) const override
    {
        T value{};
        wd.getVariable(m_name, value, false);
        return value;
    }
    kiPlayAnimationProperty<T>* clone() const override
    {
        return new (this->getHeap()) kVariablePlayAnimationProperty(m_name);
    }

private:
    kToken m_name;
};
} // namespace kStateItemAnimationActionNameResolution

class kStateItemAnimationAction : public kStateItemAction
{
public:
    template <class T> using tProperty = kStateItemAnimationActionNameResolution::kiPlayAnimationProperty<T>;

    ~kStateItemAnimationAction() override;
    kStateItemAction* clone() const override;
    // No argument is required: without animName the action loads, and
    // plays nothing when it runs.
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    bool isValid(const kiStateEngineCommonData&, kRuleOfficer&) const override { return true; }
    bool doAction(kStateEngineWorkingData& wd) const override;
    static kStateItemAction* creator(kABCHeap& heap);

    bool getLoops() const { return m_loops; }

private:
    tProperty<kToken>* m_animationName = nullptr;
    tProperty<float>* m_animationSpeed = nullptr;
    tProperty<bool>* m_resetsSameAnim = nullptr;
    float m_blendTime = 0.1f;
    std::int32_t m_blendType = 1;
    bool m_loops = false;
};

class kStateItemTransitionAction : public kStateItemAction
{
public:
    kStateItemAction* clone() const override;
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    // The named state exists in the file or an ancestor.
    bool isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const override;
    bool doAction(kStateEngineWorkingData& wd) const override;
    static kStateItemAction* creator(kABCHeap& heap);

private:
    kToken m_stateName;
};
