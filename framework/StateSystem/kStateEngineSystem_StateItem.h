#pragma once
// State items: one entry of a state section, a set of conditions and a set
// of actions read from the attributes of one XML element. The composite
// condition and action map attribute names to kinds; the rules of the
// item's section (registered here, per section and state type) forbid or
// allow each attribute.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/StateSystem/kStateEngineSystem_CommonData.h"
#include "framework/StateSystem/kStateEngineSystem_RuleOfficer.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"

class kStateItemCondition : public kPooledObject
{
public:
    virtual ~kStateItemCondition() = default;
    virtual kStateItemCondition* clone() const = 0;
    virtual bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                               kRuleOfficer& officer) = 0;
    virtual bool isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const = 0;
    virtual bool isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const = 0;
};

class kStateItemAction : public kPooledObject
{
public:
    virtual ~kStateItemAction() = default;
    virtual kStateItemAction* clone() const = 0;
    virtual bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                               kRuleOfficer& officer) = 0;
    virtual bool isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const = 0;
    virtual bool doAction(kStateEngineWorkingData& wd) const = 0;
};

// The attribute-name tables of the two holders: each kind's name with its
// creator, and the names that belong to the other holder.
template <class KIND>
struct ktStateItemKind
{
    const char* name;
    KIND* (*creator)(kABCHeap& heap);
};

class kStateItemCompositeCondition : public kPooledObject
{
public:
    virtual ~kStateItemCompositeCondition();
    bool createFromXML(kXmlElement* element, const kiStateEngineCommonData& data, kRuleOfficer& officer);
    bool extractCondition(kXmlAttribute* attribute, const kiStateEngineCommonData& data, kRuleOfficer& officer);
    // All hold, evaluated in attribute order and stopping at the first
    // false one (which decides how many random numbers are drawn).
    bool isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const;
    std::int32_t conditionsCount() const { return m_conditions.getCount(); }
    virtual bool isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const;
    kStateItemCompositeCondition* clone() const;

private:
    ktArray<kStateItemCondition*> m_conditions;
};

class kStateItemCompositeAction : public kPooledObject
{
public:
    virtual ~kStateItemCompositeAction();
    bool createFromXML(kXmlElement* element, const kiStateEngineCommonData& data, kRuleOfficer& officer);
    bool extractAction(kXmlAttribute* attribute, const kiStateEngineCommonData& data, kRuleOfficer& officer);
    bool doAction(kStateEngineWorkingData& wd) const;
    std::int32_t actionsCount() const { return m_actions.getCount(); }
    virtual bool isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const;
    kStateItemCompositeAction* clone() const;

private:
    ktArray<kStateItemAction*> m_actions;
};

class kStateItem : public kPooledObject
{
public:
    kStateItem() = default;
    kStateItem(const kStateItem& other);
    ~kStateItem();
    kStateItem& operator=(const kStateItem&) = delete;

    // section: the kState section index the item belongs to.
    bool createFromXML(kXmlElement* element, kRuleOfficer& officer, const kiStateEngineCommonData& data,
                       std::int32_t section);
    bool hasConditions() const { return m_condition != nullptr; }
    bool conditionTrue(kStateEngineWorkingData& wd) const;
    bool action(kStateEngineWorkingData& wd) const;
    bool isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const;
    // False when the copy could not allocate its condition or action.
    bool isComplete() const { return m_complete; }

    // The item rules of each section (inclusion rules on attribute names
    // and the LoopAnimations marker), for the state type the officer holds.
    static void setAnimationOptionsItemruleOfficer(kRuleOfficer& officer);
    static void setOnEnterActionsItemruleOfficer(kRuleOfficer& officer);
    static void setOnExitActionsItemruleOfficer(kRuleOfficer& officer);
    static void setEventBasedActionsItemruleOfficer(kRuleOfficer& officer);
    static void setStateTransitionsItemruleOfficer(kRuleOfficer& officer);
    static void setEndOfStateTransitionsItemruleOfficer(kRuleOfficer& officer);

private:
    kStateItemCompositeCondition* m_condition = nullptr;
    kStateItemCompositeAction* m_action = nullptr;
    bool m_complete = true;
};
