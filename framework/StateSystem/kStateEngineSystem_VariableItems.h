/*
 * Declares a condition and an action that each hold an array of abstract entries, so one item can
 * mix variables of different types. The entries come from an XML attribute when the item is
 * created. At run time isTrue and doAction receive the working data of one running engine; both
 * are const, so what changes during a run lives in that data and not in the item.
 */
#pragma once
// The items that read and write the typed variables: the condition
// "ifVariable" (every comparison of a variable with an expression holds)
// and the action "setVariable" (assigns expression values to variables).
// Each entry takes its typed implementation from the declared type of the
// variable on its left.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/StateSystem/kStateEngineSystem_Expression.h"
#include "framework/StateSystem/kStateEngineSystem_StateItem.h"

class kCompareCondition : public kPooledObject
{
public:
    virtual ~kCompareCondition() = default;
    virtual kCompareCondition* clone() const = 0;
    virtual bool parse(const kString& name, const kiStateEngineCommonData& data, kLexer& lexer,
                       kRuleOfficer& officer) = 0;
    // The working data is const here, so a comparison cannot assign a variable or mark the data
    // dirty.
    virtual bool evaluate(const kStateEngineWorkingData& wd) const = 0;

    // Shares its name with the virtual parse, which fills an entry that already exists. A derived
    // class declaring its own parse hides this overload, so call it qualified with the class name.
    static kCompareCondition* parse(const kiStateEngineCommonData& data, kLexer& lexer, kRuleOfficer& officer,
                                    kABCHeap& heap);
};

class kVariableAssignment : public kPooledObject
{
public:
    virtual ~kVariableAssignment() = default;
    virtual kVariableAssignment* clone() const = 0;
    virtual bool parse(const kString& name, const kiStateEngineCommonData& data, kLexer& lexer,
                       kRuleOfficer& officer) = 0;
    // A write through setVariable marks the data dirty even when the value is equal, which makes
    // the next tick do its pass.
    virtual void execute(kStateEngineWorkingData& wd) const = 0;

    static kVariableAssignment* parse(const kiStateEngineCommonData& data, kLexer& lexer,
                                      kRuleOfficer& officer, kABCHeap& heap);
};

class kStateItemVariableCondition : public kStateItemCondition
{
public:
    ~kStateItemVariableCondition() override;
    kStateItemCondition* clone() const override;
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    // Adds no check of its own, so a bad attribute has to be refused in createFromXML.
    bool isValid(const kiStateEngineCommonData&, kRuleOfficer&) const override { return true; }
    bool isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const override;

    static kStateItemCondition* creator(kABCHeap& heap);

private:
    ktArray<kCompareCondition*> m_thresholds;
};

class kStateItemSetVariableAction : public kStateItemAction
{
public:
    ~kStateItemSetVariableAction() override;
    kStateItemAction* clone() const override;
    bool createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                       kRuleOfficer& officer) override;
    bool isValid(const kiStateEngineCommonData&, kRuleOfficer&) const override { return true; }
    bool doAction(kStateEngineWorkingData& wd) const override;

    static kStateItemAction* creator(kABCHeap& heap);

private:
    ktArray<kVariableAssignment*> m_assignments;
};
