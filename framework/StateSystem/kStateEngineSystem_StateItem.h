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

// Arrays of owned pointers: every element cloned into an empty array
// (false, with nothing left in it, when an allocation fails), or destroyed.
template <class T> bool kStateItemCloneAll(const ktArray<T*>& from, ktArray<T*>& into)
{
    for (const T* item : from)
    {
        T* copy = item->clone();
        if (!copy || !into.add(copy))
        {
            delete copy;
            for (T* made : into)
                delete made;
            into.clear();
            return false;
        }
    }
    return true;
}

template <class T> void kStateItemDestroyAll(ktArray<T*>& items)
{
    for (T* item : items)
        delete item;
    items.clear();
}

// What the composite condition and the composite action share: the kinds
// made from an element's attributes, in attribute order. Each holder knows
// its own attribute names and passes over the other holder's; any other
// name is an error.
template <class KIND> class ktStateItemHolder : public kPooledObject
{
public:
    virtual ~ktStateItemHolder() { kStateItemDestroyAll(m_kinds); }
    // Fails at the first attribute that fails.
    bool createFromXML(kXmlElement* element, const kiStateEngineCommonData& data, kRuleOfficer& officer)
    {
        for (kXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            if (!extract(a, data, officer))
                return false;
        return true;
    }
    bool extract(kXmlAttribute* attribute, const kiStateEngineCommonData& data, kRuleOfficer& officer);
    virtual bool isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const
    {
        for (const KIND* kind : m_kinds)
            if (!kind->isValid(data, officer))
                return false;
        return true;
    }

protected:
    template <class HOLDER> static HOLDER* cloneOf(const HOLDER& from)
    {
        HOLDER* copy = new (from.getHeap()) HOLDER();
        if (copy && !kStateItemCloneAll(from.m_kinds, copy->m_kinds))
        {
            delete copy;
            return nullptr;
        }
        return copy;
    }

    ktArray<KIND*> m_kinds;
};

class kStateItemCompositeCondition : public ktStateItemHolder<kStateItemCondition>
{
public:
    bool extractCondition(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                          kRuleOfficer& officer)
    {
        return extract(attribute, data, officer);
    }
    // All hold, evaluated in attribute order and stopping at the first
    // false one (which decides how many random numbers are drawn).
    bool isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const;
    std::int32_t conditionsCount() const { return m_kinds.getCount(); }
    kStateItemCompositeCondition* clone() const { return cloneOf(*this); }
};

class kStateItemCompositeAction : public ktStateItemHolder<kStateItemAction>
{
public:
    bool extractAction(kXmlAttribute* attribute, const kiStateEngineCommonData& data, kRuleOfficer& officer)
    {
        return extract(attribute, data, officer);
    }
    // In attribute order; stops at the first that reports false.
    bool doAction(kStateEngineWorkingData& wd) const;
    std::int32_t actionsCount() const { return m_kinds.getCount(); }
    kStateItemCompositeAction* clone() const { return cloneOf(*this); }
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
