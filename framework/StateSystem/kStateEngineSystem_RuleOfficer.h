#pragma once
// kRuleOfficer: the validator of one state-engine load. Readers register
// rules as they descend (the rules of a state's type, of the section being
// read, of the state's inheritance), ask whether an element or attribute is
// forbidden or required where they are, and hand every error text to the
// officer. Rules are scoped: a reader opens a scope before adding its rules
// and closes it when done, so one item's rules never reach the next.
//
// The report is built outside-in: each reader adds its own message first
// and its context after it, and every new text goes in front of the older
// ones, so the finished report reads from the file down to the fault.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kRuleOfficer
{
public:
    enum keInclusionRule : std::int32_t
    {
        INCLUSION_FORBIDDEN = 1,
        INCLUSION_OPTIONAL = 2,
        INCLUSION_REQUIRED = 3,
    };
    enum keQuantityRule : std::int32_t
    {
        QUANTITY_NONE = 1,
        QUANTITY_AT_LEAST_ONE = 2,
        QUANTITY_AT_LEAST_ONE_ITEM = 3,
    };
    enum keDefaultRule : std::int32_t
    {
        DEFAULT_ONE_WITHOUT_CONDITIONS = 1,
    };
    // What a lookup answers for a key without a rule.
    static constexpr std::int32_t NO_RULE = -1;

    void pushState();
    void popState();

    void addInclusionRule(const kToken& key, keInclusionRule rule, const char* output);
    void addQuantityRule(const kToken& key, keQuantityRule rule, const char* output);
    void addDefaultRule(const kToken& key, keDefaultRule rule, const char* output);

    std::int32_t getInclusionRule(const kToken& key) const { return lookup(INCLUSION, key, nullptr); }
    std::int32_t getQuantityRule(const kToken& key) const { return lookup(QUANTITY, key, nullptr); }
    std::int32_t getDefaultRule(const kToken& key) const { return lookup(DEFAULT, key, nullptr); }
    const char* getInclusionRuleViolationOutput(const kToken& key) const { return outputOf(INCLUSION, key); }
    const char* getQuantityRuleViolationOutput(const kToken& key) const { return outputOf(QUANTITY, key); }
    const char* getDefaultRuleViolationOutput(const kToken& key) const { return outputOf(DEFAULT, key); }

    // The report becomes message, a line feed, then the report as it was.
    void addErrorOutput(const kString& message);
    kString& getErrorOutput() { return m_errorOutput; }

private:
    enum eKind
    {
        INCLUSION,
        QUANTITY,
        DEFAULT,
        KINDS
    };
    struct tRule
    {
        kToken key;
        std::int32_t rule = NO_RULE;
        const char* output = nullptr;
    };
    struct tRuleOfficerStackState
    {
        std::int32_t counts[KINDS] = {};
    };

    void add(eKind kind, const kToken& key, std::int32_t rule, const char* output);
    // The newest rule for key wins while it is in force.
    std::int32_t lookup(eKind kind, const kToken& key, const char** output) const;
    const char* outputOf(eKind kind, const kToken& key) const
    {
        const char* output = nullptr;
        lookup(kind, key, &output);
        return output;
    }

    ktArray<tRule> m_rules[KINDS];
    ktArray<tRuleOfficerStackState> m_stack;
    kString m_errorOutput;
};
