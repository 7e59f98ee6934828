#pragma once
// Host stand-in for the console's system configuration (the language the
// player chose in the console's settings, among others).

namespace pl
{

// The console's language code (0 Japanese, 1 English, 2 German, 3 French,
// 4 Spanish, 5 Italian, 6 Dutch, 7 Simplified Chinese, 8 Traditional Chinese,
// 9 Korean). Taken from QUORVEL_CONSOLE_LANGUAGE when set, else 1 (English);
// tests set it directly.
int getConsoleLanguage();
void setConsoleLanguage(int code);

// The television's aspect ratio as the console's settings give it: 0 for
// 4:3, 1 for 16:9. From QUORVEL_WIDESCREEN (1 for 16:9) when set, else 4:3.
int getAspectRatioSetting();
void setAspectRatioSetting(int setting);

} // namespace pl
