#pragma once
// The console's system settings (SC): the language the player chose in the
// console's settings and the television's aspect ratio.
//
// What a backend provides:
//
//   call                    host backend                          sim backend
//   getConsoleLanguage      QUORVEL_CONSOLE_LANGUAGE, else 1      the same, or what the test set
//   getAspectRatioSetting   QUORVEL_WIDESCREEN, else 4:3          the same, or what the test set
//   getSoundMode            stereo (the host's output is stereo)  the same, or what the test set
//   getProgressiveModeSetting  off                                 off, or what the test set
//   getEuRgb60ModeSetting   off                                   off, or what the test set
//
// (the setters are in plSystem_Sim.h).

namespace pl
{

// The console's language code (0 Japanese, 1 English, 2 German, 3 French,
// 4 Spanish, 5 Italian, 6 Dutch, 7 Simplified Chinese, 8 Traditional Chinese,
// 9 Korean).
int getConsoleLanguage();

// The television's aspect ratio as the console's settings give it: 0 for
// 4:3, 1 for 16:9.
int getAspectRatioSetting();

// The console's sound output setting: 0 mono, 1 stereo, 2 surround.
int getSoundMode();
// Whether the player chose progressive scan (1) or not (0).
int getProgressiveModeSetting();
// Whether a PAL console drives its television at 60 Hz (1) or 50 Hz (0).
int getEuRgb60ModeSetting();

} // namespace pl
