/*
 * Reads four kinds of item condition from XML attributes and tests them against the working data.
 * createFromXML has to succeed before isTrue is meaningful: it fills the members once, and
 * evaluation then only reads them. The two event conditions split their text with the expression
 * lexer into lists whose entries must all hold, while the two numeric ones use the attribute's own
 * number queries and a range check. A copy is made on the heap of the condition it came from.
 */
#include "framework/StateSystem/kStateEngineSystem_EventConditions.h"

#include "engine/External/kExternal_System.h"
#include "framework/StateSystem/kStateEngineSystem_Expression.h"

namespace
{
using L = kExpressionLexer;

bool loadValue(kLexer& lexer, kXmlAttribute* attribute)
{
    kExpressionLexer::registerTokens(lexer);
    // A null value pointer is replaced by empty text before the kString is built.
    const char* value = attribute->Value();
    return lexer.loadString(kString(value ? value : ""));
}

// Stops at the first failed add and leaves the target partly filled, so a caller that gets false
// has to discard it.
template <class ITEM> bool copyArray(const ktArray<ITEM>& from, ktArray<ITEM>& into)
{
    for (const ITEM& item : from)
        if (!into.add(item))
            return false;
    return true;
}

// Goes through the kind's copy constructor; it serves the two conditions whose own data is a
// single number.
template <class KIND> kStateItemCondition* copyOf(const KIND& kind)
{
    return new (kind.getHeap()) KIND(kind);
}
} // namespace

// ---- ifEvent -------------------------------------------------------------

kStateItemCondition* kStateItemEventCondition::clone() const
{
    auto* copy = new (getHeap()) kStateItemEventCondition();
    // A failed allocation skips the copying and is returned as null. A partly filled copy is
    // deleted, because with events missing it would hold more easily than its source.
    if (copy && !copyArray(m_events, copy->m_events))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool kStateItemEventCondition::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData&,
                                             kRuleOfficer& officer)
{
    kLexer lexer;
    if (!loadValue(lexer, attribute))
        return false;
    while (!lexer.isFinished())
    {
        if (!lexer.checkToken(L::NAME))
        {
            kString message;
            // The number is the count of names stored so far plus one: with two stored, a bad next
            // entry is reported as number 3.
            message.printf(
                "Unexpected character(s) when reading ifEvent argument number %d. Event names follow the "
                "same convention as C names.",
                static_cast<int>(m_events.getCount() + 1));
            kExpressionLexer::reportRest(lexer, L::ALL_CHARS, officer, message);
            return false;
        }
        const kToken name(lexer.getLastMatch());
        // A repeated name is skipped without an error, since testing it twice could not change the
        // result. A failed add ends the load without a message.
        if (!m_events.exists(name) && !m_events.add(name))
            return false;
        // The result is ignored, so the last name needs no semicolon and a trailing one is
        // accepted.
        lexer.checkToken(L::SEMICOLON);
    }
    // An empty list must not load: the loop in isTrue would find nothing to reject and the
    // condition would hold on every call.
    if (m_events.isEmpty())
    {
        officer.addErrorOutput("No tags were successfully read");
        return false;
    }
    return true;
}

// Each use demands one more occurrence of every named event. With uses at 1, an event seen twice
// passes (2 > 1); once uses is 2 it fails until a third occurrence.
bool kStateItemEventCondition::isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const
{
    for (const kToken& event : m_events)
        if (wd.eventOccurranceCount(event) <= uses)
            return false;
    return true;
}

kStateItemCondition* kStateItemEventCondition::creator(kABCHeap& heap)
{
    return new (heap) kStateItemEventCondition();
}

// ---- eventOrder ----------------------------------------------------------

kStateItemCondition* kStateItemEventOrderCondition::clone() const
{
    auto* copy = new (getHeap()) kStateItemEventOrderCondition();
    if (copy && !copyArray(m_entries, copy->m_entries))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool kStateItemEventOrderCondition::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData&,
                                                  kRuleOfficer& officer)
{
    kLexer lexer;
    if (!loadValue(lexer, attribute))
        return false;
    const kString unexpected("Unexpected character(s) when reading eventOrder.");
    while (!lexer.isFinished())
    {
        tCondition entry;
        if (!lexer.checkToken(L::NAME))
        {
            kExpressionLexer::reportRest(lexer, L::ALL_CHARS, officer, unexpected);
            return false;
        }
        // The name has to be taken now, because the next successful checkToken replaces the last
        // match.
        entry.first = lexer.getLastMatch();
        if (lexer.checkToken(L::LESS))
            entry.before = true;
        else if (lexer.checkToken(L::GREATER_EQUAL))
            entry.before = false;
        else
        {
            officer.addErrorOutput("Expected < or >= for event order.");
            return false;
        }
        if (!lexer.checkToken(L::NAME))
        {
            kExpressionLexer::reportRest(lexer, L::ALL_CHARS, officer, unexpected);
            return false;
        }
        entry.second = lexer.getLastMatch();
        if (!m_entries.add(entry))
            return false;
        lexer.checkToken(L::SEMICOLON);
    }
    // As with ifEvent, a condition without entries would hold on every call.
    if (m_entries.isEmpty())
    {
        officer.addErrorOutput("No event order conditions were successfully read");
        return false;
    }
    return true;
}

bool kStateItemEventOrderCondition::isTrue(const kStateEngineWorkingData& wd, std::int32_t) const
{
    for (const tCondition& entry : m_entries)
    {
        const std::int32_t s1 = wd.getFrameStamp(entry.first);
        const std::int32_t s2 = wd.getFrameStamp(entry.second);
        // A stamp of -1 counts as no occurrence. Stamps 5 and 9 satisfy "<"; 7 and 7 satisfy ">=";
        // 5 and -1 satisfy "<", because the first event has occurred and the second has not. If
        // the first stamp is -1, neither relation holds, so the two are not plain opposites.
        const bool holds =
            entry.before ? (s1 != -1 && (s2 == -1 || s1 < s2)) : (s1 != -1 && s2 != -1 && s1 >= s2);
        if (!holds)
            return false;
    }
    return true;
}

kStateItemCondition* kStateItemEventOrderCondition::creator(kABCHeap& heap)
{
    return new (heap) kStateItemEventOrderCondition();
}

// ---- numberOfUses --------------------------------------------------------

kStateItemCondition* kStateItemNumberOfUsesCondition::clone() const
{
    return copyOf(*this);
}

bool kStateItemNumberOfUsesCondition::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData&,
                                                    kRuleOfficer& officer)
{
    int value = 0;
    if (attribute->QueryIntValue(&value) != TIXML_SUCCESS)
    {
        officer.addErrorOutput(
            "Error reading numberOfUses condition - int value expected. Valid int values are whole "
            "numbers with an optional minus sign.");
        return false;
    }
    // isTrue tests uses < m_allowed, so a value of 3 holds for uses 0, 1 and 2, while 0 or less
    // could not hold for any count starting at 0.
    if (value <= 0)
    {
        kString message;
        message.printf(
            "Error reading numberOfUses condition - the value %d is out of range. Value must be greater "
            "than 0 because any number lower makes the condition is impossible.",
            value);
        officer.addErrorOutput(message);
        return false;
    }
    m_allowed = value;
    return true;
}

kStateItemCondition* kStateItemNumberOfUsesCondition::creator(kABCHeap& heap)
{
    return new (heap) kStateItemNumberOfUsesCondition();
}

// ---- chance --------------------------------------------------------------

kStateItemCondition* kStateItemRandomCondition::clone() const
{
    return copyOf(*this);
}

bool kStateItemRandomCondition::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData&,
                                              kRuleOfficer& officer)
{
    double value = 0.0;
    if (attribute->QueryDoubleValue(&value) != TIXML_SUCCESS)
    {
        officer.addErrorOutput(
            "Error reading random condition - Float probability value expected. Valid floats are "
            "numbers with one decimal point and an optional minus sign.");
        return false;
    }
    // Narrowing comes before the range check, so a double just above one, such as 1.00000001,
    // becomes 1.0f and is accepted.
    const float probability = static_cast<float>(value);
    // The test is written as a negation so that NaN is rejected too: both comparisons are false
    // for it.
    if (!(probability >= 0.0f && probability <= 1.0f))
    {
        officer.addErrorOutput(
            "Error reading random condition - the probability value is out of range. Value must "
            "be between 0.0 and 1.0 inclusive.");
        return false;
    }
    m_probability = probability;
    return true;
}

bool kStateItemRandomCondition::isTrue(const kStateEngineWorkingData&, std::int32_t) const
{
    // A draw is made whatever the probability, so even a condition of 1.0 advances the random
    // sequence. A probability of 0.25 holds for draws up to 8191 (8191 / 32767 is about 0.24998),
    // and 1.0 still holds at a draw of 32767 because the comparison includes equality.
    const float r = static_cast<float>(kSystem::rand()) / 32767.0f;
    return m_probability >= r;
}

kStateItemCondition* kStateItemRandomCondition::creator(kABCHeap& heap)
{
    return new (heap) kStateItemRandomCondition();
}
