/*
 * Answers which language the engine runs in. getLanguage() tries the override, then the cached
 * value, and asks the platform only when both are LANGUAGE_NONE, storing the mapped answer for
 * later calls.
 */
#include "engine/Foundation/kFoundation_Language.h"

#include "platform/System/plSystem_Config.h"

keLanguage kLanguage::s_override = LANGUAGE_NONE;
keLanguage kLanguage::s_cached = LANGUAGE_NONE;

namespace
{
// Indexed by the console's language code.
constexpr keLanguage CONSOLE_TO_ENGINE[] = {
    LANGUAGE_JAPANESE,            // 0 Japanese
    LANGUAGE_ENGLISH,             // 1 English
    LANGUAGE_GERMAN,              // 2 German
    LANGUAGE_FRENCH,              // 3 French
    LANGUAGE_SPANISH,             // 4 Spanish
    LANGUAGE_ITALIAN,             // 5 Italian
    LANGUAGE_DUTCH,               // 6 Dutch
    LANGUAGE_SIMPLIFIED_CHINESE,  // 7 Simplified Chinese
    LANGUAGE_TRADITIONAL_CHINESE, // 8 Traditional Chinese
    LANGUAGE_KOREAN,              // 9 Korean
};
} // namespace

void kLanguage::overrideLanguage(keLanguage language)
{
    s_override = language;
}

keLanguage kLanguage::mapConsoleLanguage(unsigned consoleCode)
{
    // The bound comes from the table itself: codes 0 to 9 are looked up, and 10 or above falls
    // through to English.
    if (consoleCode < sizeof(CONSOLE_TO_ENGINE) / sizeof(CONSOLE_TO_ENGINE[0]))
        return CONSOLE_TO_ENGINE[consoleCode];
    return LANGUAGE_ENGLISH;
}

keLanguage kLanguage::getLanguage()
{
    if (s_override != LANGUAGE_NONE)
        return s_override;
    if (s_cached != LANGUAGE_NONE)
        return s_cached;
    // Just the low byte counts as the code, so a result of -1 becomes 255 and maps to English.
    s_cached = mapConsoleLanguage(static_cast<unsigned>(pl::getConsoleLanguage()) & 0xFFu);
    return s_cached;
}

void kLanguage::resetCache()
{
    s_cached = LANGUAGE_NONE;
}
