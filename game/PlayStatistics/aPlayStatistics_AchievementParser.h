#pragma once
// aAchievementParser: turns an "Achievement" element of the achievement data
// into a condition: a statistic path (words joined by dots), one of "<=",
// "==", ">=" and a number, with the achievement's id, level and game mode.
// An element that does not make a condition is dropped without a word.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"

class aAchievementParser
{
public:
    enum eAchievementGameMode : std::int32_t
    {
        GAME_MODE_ALL = 0,
        GAME_MODE_STORY = 1,
        GAME_MODE_SINGLE = 2,
        GAME_MODE_SPLITSCREEN = 3,
        GAME_MODE_ONLINE = 4,
        GAME_MODE_DEATHMATCH = 5,
    };
    enum eComparison : std::int32_t
    {
        COMPARE_LESS_EQUAL = 0,
        COMPARE_EQUAL = 1,
        COMPARE_GREATER_EQUAL = 2,
    };
    // The lexer's token ids, in the order they are registered.
    enum eLexToken : std::int32_t
    {
        LEX_STRING = 0,
        LEX_DOT = 1,
        LEX_OP_LESS = 2,
        LEX_OP_EQUAL = 3,
        LEX_OP_GREATER = 4,
        LEX_FLOAT = 5,
    };

    struct tAchievementCondition
    {
        std::int32_t id = 0;
        ktArray<kToken> path;
        std::int32_t comparison = COMPARE_LESS_EQUAL;
        float threshold = 0.0f;
        kToken level;
        eAchievementGameMode mode = GAME_MODE_ALL;
    };

    static const kToken REGEX_STRING, REGEX_DOT, REGEX_OP_LESS, REGEX_OP_EQUAL, REGEX_OP_GREATER, REGEX_FLOAT;

    aAchievementParser();
    virtual ~aAchievementParser() = default;
    aAchievementParser(const aAchievementParser&) = delete;
    aAchievementParser& operator=(const aAchievementParser&) = delete;

    // Appends the element's condition to levelList when it names a level,
    // else to globalList; false (nothing appended) when it is malformed.
    bool parseAchievement(const kXmlElement& element, ktArray<tAchievementCondition>& globalList,
                          ktArray<tAchievementCondition>& levelList);

    // The number at the start of text as the C library's atof reads it in
    // the "C" locale (whatever locale the program runs in); false when text
    // is null or does not, as a whole, make a number.
    static bool parseNumber(const char* text, float& out);
    // The mode a word of the data names; "ALL" for any other word.
    static eAchievementGameMode getGameMode(const char* word);

private:
    kLexer m_lexer;
};
