/*
 * Keeps one growing list of rules per kind and closes a scope by cutting the lists back to the
 * lengths noted when it was opened.
 */
#include "framework/StateSystem/kStateEngineSystem_RuleOfficer.h"

void kRuleOfficer::pushState()
{
    tRuleOfficerStackState state;
    for (std::int32_t k = 0; k < KINDS; ++k)
        state.counts[k] = m_rules[k].getCount();
    m_stack.add(state);
}

void kRuleOfficer::popState()
{
    if (m_stack.isEmpty())
        return;
    // Rules are only appended, so a length of 5 noted at the push and 7 now means the last two go.
    // state refers into the stack, so its entry is removed only after the loop.
    const tRuleOfficerStackState& state = m_stack.tail();
    for (std::int32_t k = 0; k < KINDS; ++k)
        if (m_rules[k].getCount() > state.counts[k])
            m_rules[k].setCount(state.counts[k]);
    m_stack.delTail();
}

void kRuleOfficer::add(eKind kind, const kToken& key, std::int32_t rule, const char* output)
{
    tRule entry;
    entry.key = key;
    entry.rule = rule;
    entry.output = output;
    m_rules[kind].add(entry);
}

void kRuleOfficer::addInclusionRule(const kToken& key, keInclusionRule rule, const char* output)
{
    add(INCLUSION, key, rule, output);
}

void kRuleOfficer::addQuantityRule(const kToken& key, keQuantityRule rule, const char* output)
{
    add(QUANTITY, key, rule, output);
}

void kRuleOfficer::addDefaultRule(const kToken& key, keDefaultRule rule, const char* output)
{
    add(DEFAULT, key, rule, output);
}

std::int32_t kRuleOfficer::lookup(eKind kind, const kToken& key, const char** output) const
{
    const ktArray<tRule>& rules = m_rules[kind];
    // Searching from the end lets an inner scope's rule hide an older one for the same key until
    // popState drops it.
    for (std::int32_t i = rules.getCount() - 1; i >= 0; --i)
    {
        if (rules[i].key == key)
        {
            if (output)
                *output = rules[i].output;
            return rules[i].rule;
        }
    }
    return NO_RULE;
}

void kRuleOfficer::addErrorOutput(const kString& message)
{
    kString report(message);
    report += '\n';
    report += m_errorOutput;
    m_errorOutput = report;
}
