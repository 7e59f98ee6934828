/*
 * Fills a table of ratios by type name from an archetype record and answers queries by damage
 * mask. Names are the keys, so a query turns each set bit back into its registered name before
 * looking it up.
 */
#include "game/DamageSystem/aDamageSystem_DamageResistances.h"

#include <cstdlib>

#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"

const kToken aDamageResistances::DDF_ITEM("damageResistances");
const char* const aDamageResistances::PARSE_ERROR = "Damage type resistances failed to parse from DDF";

namespace
{
enum eTokenIds : std::int32_t
{
    NAME = 1,
    COMMA = 2,
    RATIO = 3,
};
} // namespace

bool aDamageResistances::createFromDDFRecord(const kArchetypeRecord& record, kString& error)
{
    clear();
    const ktArray<kToken>& texts =
        kGameObjectArchetype::getValueFromRecord<ktArray<kToken>, kArchetypeRecord>(record, DDF_ITEM, error);
    // Failure is recognised by a text in error, so callers should pass it in empty.
    if (!error.isEmpty())
        return false;
    kLexer lexer;
    lexer.registerToken(NAME, "[\\w|\\s]*");
    lexer.registerToken(COMMA, ",");
    lexer.registerToken(RATIO, "-?[0-9]+(\\.[0-9]+)?f?");
    std::int32_t entry = 0;
    for (const kToken& text : texts)
    {
        ++entry;
        if (!lexer.loadString(kString(text)) || !lexer.checkToken(NAME))
        {
            error = PARSE_ERROR;
            return false;
        }
        // An empty name would be a key of its own that no damage type reads.
        if (lexer.getLastMatchLength() == 0)
        {
            error.printf("%s: entry %d, \"%s\", names no damage type", PARSE_ERROR, entry, text.str());
            return false;
        }
        // Copied before the next checkToken, which replaces the last match.
        const kToken name(lexer.getLastMatch());
        if (!lexer.checkToken(COMMA) || !lexer.checkToken(RATIO))
        {
            error = PARSE_ERROR;
            return false;
        }
        // atof stops at the optional suffix, so "0.5f" gives 0.5. A name listed twice keeps its
        // later ratio.
        setResistance(name, static_cast<float>(std::atof(lexer.getLastMatch().c_str())));
    }
    return true;
}

void aDamageResistances::setResistance(const kToken& name, float ratio)
{
    // For example, 1.5 is stored as 1 and -0.2 as 0.
    const float clamped = ratio < 0.0f ? 0.0f : (ratio >= 1.0f ? 1.0f : ratio);
    m_ratios.replace(name, clamped);
}

void aDamageResistances::setResistanceRatio(const aDamageMask& mask, float ratio)
{
    for (std::int32_t bit = 0; bit < aDamageMask::MAX_NAMES; ++bit)
    {
        kToken name;
        // A set bit with no registered name is skipped.
        if ((mask.toMask() & (1u << bit)) != 0 && aDamageMask::getTokenFromIndex(bit, name))
            setResistance(name, ratio);
    }
}

float aDamageResistances::getResistanceRatio(const aDamageMask& mask) const
{
    // Only the 32 bits a mask has; a name registered beyond them has none.
    float ratio = 0.0f;
    for (std::int32_t bit = 0; bit < aDamageMask::MAX_NAMES; ++bit)
    {
        kToken name;
        if ((mask.toMask() & (1u << bit)) == 0 || !aDamageMask::getTokenFromIndex(bit, name))
            continue;
        const auto* found = m_ratios.find(name);
        // Ratios do not add up: a hit of two types with 0.3 and 0.8 gives 0.8. Types without an
        // entry leave the result as it is.
        if (found != m_ratios.end() && found->data() > ratio)
            ratio = found->data();
    }
    return ratio;
}
