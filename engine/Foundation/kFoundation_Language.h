#pragma once
// The engine's language: an override set by the start-up code, or else the
// console's configured language mapped to the engine's codes and cached on
// first use.

// Engine language codes (0 is no language). Codes 2 and 11 to 13 are not
// produced by the console mapping.
enum keLanguage
{
    LANGUAGE_NONE = 0,
    LANGUAGE_ENGLISH = 1,
    LANGUAGE_FRENCH = 3,
    LANGUAGE_GERMAN = 4,
    LANGUAGE_ITALIAN = 5,
    LANGUAGE_SPANISH = 6,
    LANGUAGE_JAPANESE = 7,
    LANGUAGE_KOREAN = 8,
    LANGUAGE_TRADITIONAL_CHINESE = 9,
    LANGUAGE_SIMPLIFIED_CHINESE = 10,
    LANGUAGE_DUTCH = 14,
};

class kLanguage
{
public:
    // Sets the override; LANGUAGE_NONE removes it.
    static void overrideLanguage(keLanguage language);
    // The override when set; else the cached console language; else the
    // console language, mapped and cached.
    static keLanguage getLanguage();
    // The engine code for a console language code (English for unknown codes).
    static keLanguage mapConsoleLanguage(unsigned consoleCode);

    // Tests only: forget the cached console language.
    static void resetCache();

private:
    static keLanguage s_override;
    static keLanguage s_cached;
};
