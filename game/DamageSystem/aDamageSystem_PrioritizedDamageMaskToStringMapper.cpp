/*
 * Picks a text for a damage mask from a list of prioritised entries. initialise parses each entry
 * into a mask and an item keyed by priority; getString returns the item of the highest priority
 * whose types are all in the given mask.
 */
#include "game/DamageSystem/aDamageSystem_PrioritizedDamageMaskToStringMapper.h"

#include <cstdlib>

#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"

// Doubles as the "no default" argument of initialise and the result of getString when nothing
// matches.
const kToken aPrioritizedDamageMaskToStringMapper::NO_STRING("NO STRING MATCHES MASK");
const char* const aPrioritizedDamageMaskToStringMapper::FORM_ERROR =
    "Failed to parse - each item must take the form \"[PRIORITY, ITEM, DAMAGE MASK 1, ... DAMAGE MASK N ]\"";
const char* const aPrioritizedDamageMaskToStringMapper::PRIORITY_RANGE_ERROR =
    "Failure to parse because a priority is outside the 0 to 1 scale";
const char* const aPrioritizedDamageMaskToStringMapper::REPEATED_PRIORITY_ERROR =
    "Failure to parse due to a repeated priority";

namespace
{
enum eTokenIds : std::int32_t
{
    ALPHA = 1,
    COMMA = 2,
    FLOAT = 3,
};

// The name pattern may match nothing; an empty item or type name counts as
// missing, or "0.5, Cue," would register the empty name as a damage type.
bool matchName(kLexer& lexer)
{
    return lexer.checkToken(ALPHA) && lexer.getLastMatchLength() > 0;
}

// One entry's text; false when it does not have the entry's form.
bool parseEntry(kLexer& lexer, float& priority, aDamageMask& mask, kToken& item)
{
    if (!lexer.checkToken(FLOAT))
        return false;
    priority = static_cast<float>(std::atof(lexer.getLastMatch().c_str()));
    if (!lexer.checkToken(COMMA) || !matchName(lexer))
        return false;
    item = kToken(lexer.getLastMatch());
    if (!lexer.checkToken(COMMA))
        return false;
    // At least one type; after that, every comma must be followed by one.
    do
    {
        if (!matchName(lexer))
            return false;
        // Registers the name at once, even if a later part of the entry fails to parse.
        mask |= aDamageMask::fromName(kToken(lexer.getLastMatch()));
    } while (lexer.checkToken(COMMA));
    return true;
}
} // namespace

bool aPrioritizedDamageMaskToStringMapper::initialise(const ktArray<kToken>& items, const kToken& defaultItem,
                                                      kString& error)
{
    kLexer lexer;
    lexer.registerToken(ALPHA, "[\\w|\\s]*");
    lexer.registerToken(COMMA, ",");
    lexer.registerToken(FLOAT, "-?[0-9]+(\\.[0-9]+)?f?");
    // Entries add to those already held, and the ones before a bad entry stay.
    for (const kToken& text : items)
    {
        float priority = 0.0f;
        aDamageMask mask;
        kToken item;
        if (!lexer.loadString(kString(text)) || !parseEntry(lexer, priority, mask, item))
        {
            error = FORM_ERROR;
            return false;
        }
        // Both ends are allowed.
        if (priority < 0.0f || priority > 1.0f)
        {
            error = PRIORITY_RANGE_ERROR;
            return false;
        }
        // Keys are the parsed floats, so "0.5" and "0.50" count as repeated. Unique priorities
        // leave getString a single winner.
        if (m_entries.exists(priority))
        {
            error = REPEATED_PRIORITY_ERROR;
            return false;
        }
        m_entries.insert(priority, tEntry(mask, item));
    }
    // The empty mask is contained in any mask, so this entry matches every hit.
    if (defaultItem != NO_STRING)
        m_entries.insert(PRIORITY_DEFAULT, tEntry(aDamageMask(), defaultItem));
    return true;
}

// The reference points into m_entries or at NO_STRING, so it should not be kept across changes to
// the table.
const kToken& aPrioritizedDamageMaskToStringMapper::getString(const aDamageMask& mask) const
{
    const kToken* result = &NO_STRING;
    float best = PRIORITY_DEFAULT;
    for (const auto& entry : m_entries)
        if (mask.contains(entry.data().first) && entry.key() >= best)
        {
            result = &entry.data().second;
            best = entry.key();
        }
    return *result;
}
