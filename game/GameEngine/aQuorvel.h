#pragma once
// The game's application class. It registers every class factory, creates
// the framework systems, the game-object systems, the debug log and the
// language system (and hands the GUI system the translator that draws the
// presentations' texts in the current language), reads the boot file
// "GAMEDATA/BOOT/Boot.xml" (the data folders, the game-state stack's
// settings and the boot sequences) and pushes the boot state. Each frame it
// ticks the framework systems and the stack, then renders and finalises the
// current state.
//
// A boot file that is missing or malformed, or lacks a required element,
// is reported (file, element and line) and boots an empty stack: the game
// then runs until it is asked to quit, showing nothing.
#include "engine/Application/kApplication.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/LanguageSystem/aLanguageSystem_PresentationTexts.h"

class aQuorvel : public kApplication
{
    static inline bool s_didNotStart = false;
    friend void kApplicationCreate(const ktArray<kString>& args);

public:
    static constexpr const char* BOOT_FILE = "GAMEDATA/BOOT/Boot.xml";

    // Whether the last kApplicationCreate found the application could not
    // start (its initialise answered false): the program then fails.
    static bool didNotStart() { return s_didNotStart; }

    aQuorvel() = default;
    ~aQuorvel() override = default;

    void registerClasses() override;
    bool onInitialise() override;
    void onKill() override;
    bool onHeartBeat() override;
    void render() override;
    void finalise() override;
    void onCommandLine(const ktArray<kString>& args) override;
    bool permissionToEnterSystemMenu() override;

    // Reads the boot file and pushes the boot state; false (with a message)
    // when the file or a required element is missing.
    bool boot();
    // The same from the boot file's root element; what the file is called
    // in messages comes from its document.
    bool bootFrom(const kXmlElement& root);

    aGameEngine& getGameEngine() { return m_engine; }

private:
    bool setPaths(const kXmlElement& paths);
    void setupLanguage(const kXmlElement& setup);

    kString m_pakName;
    aGameEngine m_engine;
    aPresentationTexts m_presentationTexts;
};
