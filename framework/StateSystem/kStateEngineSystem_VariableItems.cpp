/*
 * Reads and runs the ifVariable and setVariable attributes. readEntries splits the attribute text
 * with a lexer and calls ENTRY::parse for each entry; that goes through parseEntry, which looks up
 * the declared type of the named variable and picks the template instance for it. The typed entry
 * then reads the rest of its text from the same lexer. At run time a condition needs all its
 * comparisons to hold, while an action executes all its assignments in order.
 */
#include "framework/StateSystem/kStateEngineSystem_VariableItems.h"

namespace
{
// Ids the two kinds add to the expression lexer.
constexpr std::int32_t SEMICOLON_ID = kExpressionLexer::FIRST_FREE;
// Must differ from SEMICOLON_ID because an assignment lexer registers both. Thresholds never
// register it.
constexpr std::int32_t ASSIGNMENT_ID = kExpressionLexer::FIRST_FREE + 1;

// One comparison: variable, operator, expression. All three parts are built for the same T, so the
// two sides can't have different types.
template <class T> class ktCompareCondition : public kCompareCondition
{
public:
    // Also runs on an entry whose parse failed halfway, when one or both pointers are still null.
    ~ktCompareCondition() override
    {
        delete m_expression;
        delete m_operator;
    }
    // Needs a source that parsed successfully, since both pointers are followed without a check.
    kCompareCondition* clone() const override
    {
        auto* copy = new (getHeap()) ktCompareCondition();
        if (!copy)
            return nullptr;
        copy->m_variable = m_variable;
        copy->m_expression = m_expression->clone();
        copy->m_operator = m_operator->clone();
        // If only one of the two clones succeeded, deleting the copy frees it.
        if (!copy->m_expression || !copy->m_operator)
        {
            delete copy;
            return nullptr;
        }
        return copy;
    }
    bool parse(const kString& name, const kiStateEngineCommonData& data, kLexer& lexer,
               kRuleOfficer& officer) override
    {
        // The three steps follow the order of the text, because each one continues in the lexer
        // where the previous one stopped. The name itself was already read by parseEntry.
        if (!m_variable.parse(name, data, lexer, officer))
            return false;
        m_operator = ktExpressionType<T>::kCompareOperator::parse(lexer, officer, getHeap());
        if (!m_operator)
            return false;
        m_expression = ktExpressionType<T>::kExpression::parse(data, lexer, officer, getHeap());
        return m_expression != nullptr;
    }
    bool evaluate(const kStateEngineWorkingData& wd) const override
    {
        T value{};
        T threshold{};
        m_variable.evaluate(wd, value);
        m_expression->evaluate(wd, threshold);
        // The variable is the left operand and the expression the right one; swapping them would
        // reverse an ordering comparison.
        return m_operator->compare(value, threshold);
    }
    // A plain function pointer to this goes into FACTORY. The result may be null, which parseEntry
    // checks.
    static kCompareCondition* create(kABCHeap& heap) { return new (heap) ktCompareCondition(); }

private:
    typename ktExpressionType<T>::kVariable m_variable;
    typename ktExpressionType<T>::kExpression* m_expression = nullptr;
    typename ktExpressionType<T>::kCompareOperator* m_operator = nullptr;
};

template <class T> class ktVariableAssignment : public kVariableAssignment
{
public:
    ~ktVariableAssignment() override { delete m_expression; }
    kVariableAssignment* clone() const override
    {
        auto* copy = new (getHeap()) ktVariableAssignment();
        if (!copy)
            return nullptr;
        copy->m_name = m_name;
        // Like the comparison's clone, this relies on the source having parsed, as m_expression is
        // followed unchecked.
        copy->m_expression = m_expression->clone();
        if (!copy->m_expression)
        {
            delete copy;
            return nullptr;
        }
        return copy;
    }
    // The written variable is only checked to exist: its internal write
    // permission is not consulted.
    bool parse(const kString& name, const kiStateEngineCommonData& data, kLexer& lexer,
               kRuleOfficer& officer) override
    {
        m_name = name;
        if (!lexer.checkToken(ASSIGNMENT_ID))
        {
            officer.addErrorOutput(
                "Error - equals sign expected. = must be used to specify which variable will "
                "receive the value. Short circuit operators like += are not supported.");
            return false;
        }
        m_expression = ktExpressionType<T>::kExpression::parse(data, lexer, officer, getHeap());
        return m_expression != nullptr;
    }
    void execute(kStateEngineWorkingData& wd) const override
    {
        T value{};
        // The expression is worked out in full before the write, so one that reads the variable
        // being assigned sees its old value.
        m_expression->evaluate(wd, value);
        wd.setVariable(m_name, value, false);
    }
    static kVariableAssignment* create(kABCHeap& heap) { return new (heap) ktVariableAssignment(); }

private:
    kToken m_name;
    typename ktExpressionType<T>::kExpression* m_expression = nullptr;
};

// The steps both entry kinds share: a name, its declared type, the typed
// entry from the factory, and the entry's own parse.
template <class ENTRY>
ENTRY* parseEntry(ENTRY* (*const factory[4])(kABCHeap&), const kiStateEngineCommonData& data, kLexer& lexer,
                  kRuleOfficer& officer, kABCHeap& heap)
{
    if (!lexer.checkToken(kExpressionLexer::NAME))
    {
        officer.addErrorOutput(
            "Unable to read variable name. Please ensure it has been specified and does not "
            "contain any characters other than alphanumerics and underscores.");
        return nullptr;
    }
    // Copied out at once, because the entry's own parse goes on matching with this lexer.
    const kString name = lexer.getLastMatch();
    const std::int32_t type = data.getVariableDatatype(kToken(name));
    if (type == kiStateEngineCommonData::TYPE_NONE)
    {
        officer.addErrorOutput(
            kString("Variable named '") + name +
            "' is not recognised. You can only use variables declared in this state engine. Please "
            "check your spelling.");
        return nullptr;
    }
    // The type number is the factory index, so only 0 to 3 may reach the array. Any other type
    // becomes null and shares the error below with a failed allocation.
    ENTRY* entry = type >= 0 && type < 4 ? factory[type](heap) : nullptr;
    if (!entry)
    {
        officer.addErrorOutput("Unable to create assignment variable for the data type.");
        return nullptr;
    }
    // On success the caller owns the entry; on failure it is destroyed here along with whatever it
    // had parsed.
    if (!entry->parse(name, data, lexer, officer))
    {
        delete entry;
        return nullptr;
    }
    return entry;
}

// The texts are passed as %s arguments and not as the format, so a percent sign in them would be
// printed as it stands.
kString argumentNumber(const char* prefix, std::int32_t number, const char* suffix = "")
{
    kString text;
    text.printf("%s%d%s", prefix, static_cast<int>(number), suffix);
    return text;
}

// The attribute loop both kinds share: entries separated by ";", with the
// possible reasons reported when something else follows an entry.
template <class ENTRY>
bool readEntries(kXmlAttribute* attribute, const kiStateEngineCommonData& data, kRuleOfficer& officer,
                 kABCHeap& heap, ktArray<ENTRY*>& entries, bool assignments)
{
    kLexer lexer;
    kExpressionLexer::registerTokens(lexer);
    lexer.registerToken(SEMICOLON_ID, kExpressionLexer::SEMICOLON_PATTERN);
    // The equals token is added only for assignments, which look for it right after the variable
    // name.
    if (assignments)
        lexer.registerToken(ASSIGNMENT_ID, "=");
    // An attribute without a value is read as an empty string, so no null pointer reaches kString.
    const char* value = attribute->Value();
    if (!lexer.loadString(kString(value ? value : "")))
        return false;
    while (!lexer.isFinished())
    {
        ENTRY* entry = ENTRY::parse(data, lexer, officer, heap);
        if (!entry)
        {
            // The failed entry is not in the array, hence the plus one: with two entries read, the
            // message names argument 3.
            officer.addErrorOutput(argumentNumber("- Argument number: ", entries.getCount() + 1));
            return false;
        }
        // Entries added earlier stay in the array after a failure, and the condition or action
        // that owns the array frees them.
        if (!entries.add(entry))
        {
            delete entry;
            return false;
        }
        // A semicolon or the end of the text closes an entry, so the last one may be written with
        // or without a semicolon.
        if (lexer.checkToken(SEMICOLON_ID) || lexer.isFinished())
            continue;
        if (assignments)
            officer.addErrorOutput(
                "-You wrote an expression to assign to the variable without enclosing it in curly "
                "brackets ( and ). All expression must go between these brackets.");
        officer.addErrorOutput(
            "-You've made a typo in a Constant value. All strings must be enclosed in single "
            "quotes, and the rules for ints and floats are straightforward.");
        officer.addErrorOutput(
            "-You're trying to mix Variable data types. All data types must be the same for the "
            "expression.");
        // The entry just read is already counted: after the first one getCount is 1 and the text
        // says 2, treating what follows as a second argument.
        officer.addErrorOutput(
            argumentNumber("Arguments need to be separated with a semi-colon. If you weren't "
                           "specifying ",
                           entries.getCount() + 1,
                           " argument(s) then the last part of the argument may not have been "
                           "parsed properly. Possible reasons are:"));
    }
    // An attribute that yields no entry is an error, so one read successfully holds at least one.
    if (entries.isEmpty())
    {
        officer.addErrorOutput(assignments ? "No assignments were successfully read"
                                           : "No thresholds were successfully read");
        return false;
    }
    return true;
}

} // namespace

kCompareCondition* kCompareCondition::parse(const kiStateEngineCommonData& data, kLexer& lexer,
                                            kRuleOfficer& officer, kABCHeap& heap)
{
    // The order must match the numbers getVariableDatatype returns: 0 for integers, 1 for floats,
    // 2 for tokens, 3 for booleans. A mismatch would still compile and parse values as the wrong
    // type.
    static kCompareCondition* (*const FACTORY[4])(kABCHeap&) = {
        &ktCompareCondition<std::int32_t>::create, &ktCompareCondition<float>::create,
        &ktCompareCondition<kToken>::create, &ktCompareCondition<bool>::create};
    return parseEntry(FACTORY, data, lexer, officer, heap);
}

kVariableAssignment* kVariableAssignment::parse(const kiStateEngineCommonData& data, kLexer& lexer,
                                                kRuleOfficer& officer, kABCHeap& heap)
{
    // Same type order as the comparison factory, since parseEntry indexes both in the same way.
    static kVariableAssignment* (*const FACTORY[4])(kABCHeap&) = {
        &ktVariableAssignment<std::int32_t>::create, &ktVariableAssignment<float>::create,
        &ktVariableAssignment<kToken>::create, &ktVariableAssignment<bool>::create};
    return parseEntry(FACTORY, data, lexer, officer, heap);
}

kStateItemVariableCondition::~kStateItemVariableCondition()
{
    kStateItemDestroyAll(m_thresholds);
}

kStateItemCondition* kStateItemVariableCondition::clone() const
{
    auto* copy = new (getHeap()) kStateItemVariableCondition();
    // A failed allocation skips the cloning and the null copy is returned as it is, so null is the
    // one sign of failure.
    if (copy && !kStateItemCloneAll(m_thresholds, copy->m_thresholds))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool kStateItemVariableCondition::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                                                kRuleOfficer& officer)
{
    return readEntries(attribute, data, officer, getHeap(), m_thresholds, false);
}

// Stops at the first comparison that fails. The use count is left unnamed because variables don't
// depend on it.
bool kStateItemVariableCondition::isTrue(const kStateEngineWorkingData& wd, std::int32_t) const
{
    for (const kCompareCondition* threshold : m_thresholds)
        if (!threshold->evaluate(wd))
            return false;
    return true;
}

kStateItemCondition* kStateItemVariableCondition::creator(kABCHeap& heap)
{
    return new (heap) kStateItemVariableCondition();
}

kStateItemSetVariableAction::~kStateItemSetVariableAction()
{
    kStateItemDestroyAll(m_assignments);
}

kStateItemAction* kStateItemSetVariableAction::clone() const
{
    // Follows the same pattern as the condition's clone: either a full copy or null, never a
    // partly filled one.
    auto* copy = new (getHeap()) kStateItemSetVariableAction();
    if (copy && !kStateItemCloneAll(m_assignments, copy->m_assignments))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool kStateItemSetVariableAction::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                                                kRuleOfficer& officer)
{
    // True turns on the equals token and the assignment wording of the messages. If this fails,
    // extract deletes the action and with it the assignments read so far.
    return readEntries(attribute, data, officer, getHeap(), m_assignments, true);
}

// Always reports true, so the composite action carries on with the attributes after setVariable.
bool kStateItemSetVariableAction::doAction(kStateEngineWorkingData& wd) const
{
    for (const kVariableAssignment* assignment : m_assignments)
        assignment->execute(wd);
    return true;
}

// Listed under "setVariable" in ACTION_KINDS. The object starts empty and createFromXML has to
// fill it.
kStateItemAction* kStateItemSetVariableAction::creator(kABCHeap& heap)
{
    return new (heap) kStateItemSetVariableAction();
}
