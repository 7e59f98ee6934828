#pragma once
// The console settings as the host stands in for them, shared between the
// settings' getters and the sim backend's setters. Included by the backends
// only.

namespace pl
{

// A setting not yet set is taken from the host's options at its first read.
struct ConsoleSettings
{
    bool languageSet = false;
    int language = 1;
    bool aspectSet = false;
    int aspect = 0;
    int soundMode = 1;
    // The host has no option for these: interlaced, 50 Hz for PAL.
    int progressive = 0;
    int euRgb60 = 0;
};
ConsoleSettings& consoleSettings();

} // namespace pl
