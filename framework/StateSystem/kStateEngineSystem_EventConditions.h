#pragma once
// Conditions on what happened in the current state rather than on
// variables: "ifEvent" (named events happened more often than the item was
// used), "eventOrder" (compares when events last happened), "numberOfUses"
// (limits how often the item acts) and "chance" (holds with a probability,
// drawing from the program's one random sequence on every evaluation).
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/StateSystem/kStateEngineSystem_StateItem.h"

class kStateItemEventCondition : public kStateItemCondition
{
public:
    kStateItemCondition* clone() const override;
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    bool isValid(const kiStateEngineCommonData&, kRuleOfficer&) const override { return true; }
    bool isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const override;
    static kStateItemCondition* creator(kABCHeap& heap);

private:
    ktArray<kToken> m_events;
};

class kStateItemEventOrderCondition : public kStateItemCondition
{
public:
    struct tCondition
    {
        kToken first;
        kToken second;
        bool before = true; // "<"; false for ">="
    };

    kStateItemCondition* clone() const override;
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    bool isValid(const kiStateEngineCommonData&, kRuleOfficer&) const override { return true; }
    bool isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const override;
    static kStateItemCondition* creator(kABCHeap& heap);

private:
    ktArray<tCondition> m_entries;
};

class kStateItemNumberOfUsesCondition : public kStateItemCondition
{
public:
    kStateItemCondition* clone() const override;
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    bool isValid(const kiStateEngineCommonData&, kRuleOfficer&) const override { return true; }
    bool isTrue(const kStateEngineWorkingData&, std::int32_t uses) const override { return uses < m_allowed; }
    static kStateItemCondition* creator(kABCHeap& heap);

private:
    std::int32_t m_allowed = 1;
};

class kStateItemRandomCondition : public kStateItemCondition
{
public:
    kStateItemCondition* clone() const override;
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    bool isValid(const kiStateEngineCommonData&, kRuleOfficer&) const override { return true; }
    bool isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const override;
    static kStateItemCondition* creator(kABCHeap& heap);

private:
    float m_probability = 1.0f;
};
