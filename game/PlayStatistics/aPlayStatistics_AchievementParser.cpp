#include "game/PlayStatistics/aPlayStatistics_AchievementParser.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

const kToken aAchievementParser::REGEX_STRING("\\w+");
const kToken aAchievementParser::REGEX_DOT("\\.");
const kToken aAchievementParser::REGEX_OP_LESS("<=");
const kToken aAchievementParser::REGEX_OP_EQUAL("==");
const kToken aAchievementParser::REGEX_OP_GREATER(">=");
const kToken aAchievementParser::REGEX_FLOAT("-?[0-9]+(\\.[0-9]+)?f?");

namespace
{
struct tAPModeWord
{
    const char* word;
    aAchievementParser::eAchievementGameMode mode;
};
const tAPModeWord AP_MODES[] = {
    {"ALL", aAchievementParser::GAME_MODE_ALL},
    {"STORY", aAchievementParser::GAME_MODE_STORY},
    {"SINGLE", aAchievementParser::GAME_MODE_SINGLE},
    {"SPLITSCREEN", aAchievementParser::GAME_MODE_SPLITSCREEN},
    {"ONLINE", aAchievementParser::GAME_MODE_ONLINE},
    {"DEATHMATCH", aAchievementParser::GAME_MODE_DEATHMATCH},
};

// A whole decimal integer in 32 bits, nothing else: the data's ids.
bool apParseId(const char* text, std::int32_t& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// strtod in the "C" locale, so that data files read the same everywhere.
double apReadNumber(const char* text, char** end)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale ? strtod_l(text, end, cLocale) : std::strtod(text, end);
}
} // namespace

bool aAchievementParser::parseNumber(const char* text, float& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const double value = apReadNumber(text, &end);
    if (end == text || *end != '\0')
        return false;
    out = static_cast<float>(value);
    return true;
}

aAchievementParser::aAchievementParser()
{
    m_lexer.registerToken(LEX_STRING, REGEX_STRING.str());
    m_lexer.registerToken(LEX_DOT, REGEX_DOT.str());
    m_lexer.registerToken(LEX_OP_LESS, REGEX_OP_LESS.str());
    m_lexer.registerToken(LEX_OP_EQUAL, REGEX_OP_EQUAL.str());
    m_lexer.registerToken(LEX_OP_GREATER, REGEX_OP_GREATER.str());
    m_lexer.registerToken(LEX_FLOAT, REGEX_FLOAT.str());
}

aAchievementParser::eAchievementGameMode aAchievementParser::getGameMode(const char* word)
{
    if (word)
        for (const auto& m : AP_MODES)
            if (std::strcmp(word, m.word) == 0)
                return m.mode;
    return GAME_MODE_ALL;
}

bool aAchievementParser::parseAchievement(const kXmlElement& element,
                                          ktArray<tAchievementCondition>& globalList,
                                          ktArray<tAchievementCondition>& levelList)
{
    tAchievementCondition condition;
    if (!apParseId(element.Attribute("id"), condition.id))
        return false;
    const char* level = element.Attribute("level");
    const char* text = element.Attribute("condition");
    if (!text || !*text)
        return false;
    condition.mode = getGameMode(element.Attribute("mode"));

    if (!m_lexer.loadString(kString(text)))
        return false;
    do
    {
        if (!m_lexer.checkToken(LEX_STRING))
            return false;
        if (!condition.path.add(kToken(m_lexer.getLastMatch())))
            return false;
    } while (m_lexer.checkToken(LEX_DOT));

    if (m_lexer.checkToken(LEX_OP_LESS))
        condition.comparison = COMPARE_LESS_EQUAL;
    else if (m_lexer.checkToken(LEX_OP_EQUAL))
        condition.comparison = COMPARE_EQUAL;
    else if (m_lexer.checkToken(LEX_OP_GREATER))
        condition.comparison = COMPARE_GREATER_EQUAL;
    else
        return false;

    if (!m_lexer.checkToken(LEX_FLOAT))
        return false;
    // The lexer's match may end in an "f", which atof stops before.
    const kString number = m_lexer.getLastMatch();
    condition.threshold = apReadNumber(number.c_str(), nullptr);

    if (level && *level)
    {
        condition.level = level;
        return levelList.add(condition);
    }
    return globalList.add(condition);
}
