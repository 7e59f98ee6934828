/*
 * Runs the game application from creation to exit. kApplicationCreate builds the application,
 * initialises it, runs its main loop and kills it. Initialising creates the engine-side systems
 * and then the game's, and boots from an XML file that supplies folders, settings and the first
 * state; each heartbeat then ticks the systems before the state engine, and killing takes things
 * down in the opposite direction. The systems are reached through singletons that may be null, so
 * most steps test for them first.
 */
#include "game/GameEngine/aQuorvel.h"

#include <cstdio>

#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/GameEngine/aGameEngine_DebugFile.h"
#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"
#include "game/GameEngine/aGameEngine_RegisterObjectClasses.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameEngine/aGameEngine_StateHash.h"
#include "game/GuiSystem/aUiFaceDDFSystem.h"
#include "game/GameStates/aGameStates_BootState.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
const char* documentName(const kXmlElement& element)
{
    return kXmlDocument::nameOf(element, aQuorvel::BOOT_FILE);
}

// The named child, or null with a message naming the file, the parent's
// line and the element.
const kXmlElement* required(const kXmlElement& parent, const char* name)
{
    const kXmlElement* child = parent.FirstChildElement(name);
    if (!child)
        pl::logLine(pl::LogLevel::Warning, "GameEngine", "%s, line %d: <%s> has no <%s> element\n",
                    documentName(parent), parent.Row(), parent.Value(), name);
    return child;
}
} // namespace

void aQuorvel::registerClasses()
{
    registerTessanClasses();
    registerBrevindoClasses();
    registerQuorvObjectClasses();
    registerQuorvelClasses();
}

bool aQuorvel::onInitialise()
{
    // Clears a note left by an earlier run in the same process; otherwise the state hash would go
    // on reporting that run's end.
    aForgetStateHashAtRelease();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    if (kBrevindoSystems::create("kBrevindoSystems", heap))
        kBrevindoSystems::get()->createSystems();
    if (aQuorvObjectsSystems::create("aQuorvObjectsSystems", heap))
        aQuorvObjectsSystems::get()->createSystems();
    // The log lives until the program ends.
    if (!aDebugFile::get())
        aDebugFile::create("Release Mode Logfile.", heap);
    aLanguageSystem::create("aLanguageSystem", heap);
    // The GUI is handed the address of a member of this object, so onKill has to take it back
    // before the object goes.
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->setTextTranslator(&aPresentationTexts::translateFor, &m_presentationTexts);
    boot();
    return true;
}

bool aQuorvel::boot()
{
    kXmlDocument doc;
    if (!doc.LoadFile(BOOT_FILE))
    {
        pl::logLine(pl::LogLevel::Error, "GameEngine", "%s: %s\n", BOOT_FILE,
                    doc.getLoadMessage().isEmpty() ? "cannot be read" : doc.getLoadMessage().c_str());
        return false;
    }
    const kXmlElement* root = doc.RootElement();
    if (!root)
    {
        pl::logLine(pl::LogLevel::Error, "GameEngine", "%s: no root element\n", BOOT_FILE);
        return false;
    }
    return bootFrom(*root);
}

bool aQuorvel::bootFrom(const kXmlElement& root)
{
    // All three elements are looked up before any is tested, so one start logs each missing one.
    // LanguageSetup below is optional and is fetched without a message.
    const kXmlElement* paths = required(root, "Paths");
    const kXmlElement* settings = required(root, "GameEngine");
    const kXmlElement* sequences = required(root, "BootSequences");
    if (!paths || !settings || !sequences || !setPaths(*paths))
        return false;
    if (const kXmlElement* language = root.FirstChildElement("LanguageSetup"))
        setupLanguage(*language);
    m_engine.initialise(*settings);
    aBootState* state = new (getHeap()) aBootState();
    if (!state)
        return false;
    state->initialise(*sequences);
    return m_engine.pushState(state) != nullptr;
}

// Reads all five folders before passing any on, so a missing element or attribute returns false
// with no system changed. The names and the folders indices go together: "BDFPath" is entry 2 and
// goes to the body system. A system that does not exist is skipped.
bool aQuorvel::setPaths(const kXmlElement& paths)
{
    static const char* const names[] = {"DDFPath", "SELPath", "BDFPath", "ADFPath", "MDFPath"};
    kString folders[5];
    for (int i = 0; i < 5; ++i)
    {
        const kXmlElement* element = required(paths, names[i]);
        const char* path = element ? element->Attribute("path") : nullptr;
        if (element && !path)
            pl::logLine(pl::LogLevel::Warning, "GameEngine", "%s, line %d: <%s> has no \"path\" attribute\n",
                        documentName(*element), element->Row(), names[i]);
        if (!path)
            return false;
        folders[i] = path;
    }
    if (kDDFSystem* ddf = kDDFSystem::get())
        ddf->setPakDirectory(folders[0], m_pakName);
    if (kStateEngineSystem* sel = ktSingleton<kStateEngineSystem>::get())
        sel->setPakDirectory(folders[1], m_pakName);
    if (aBodySystem* body = aBodySystem::get())
        body->setPakDirectory(folders[2], m_pakName);
    if (aAttackSystem* attack = aAttackSystem::get())
        attack->setPakDirectory(folders[3], m_pakName);
    if (aUiFaceDDFSystem* worldUi = aUiFaceDDFSystem::get())
        worldUi->setPakDirectory(folders[4], m_pakName);
    return true;
}

void aQuorvel::setupLanguage(const kXmlElement& setup)
{
    const char* file = setup.Attribute("file");
    // A missing file attribute is passed on as an empty name, not treated as an error here.
    if (aLanguageSystem* language = aLanguageSystem::get())
        language->initialise(kString(file ? file : ""));
}

// The order matters: the hash is noted while the state stack is still whole, the states are
// released while the systems they may use still exist, and the game's systems go before the
// engine-side ones that were created ahead of them.
void aQuorvel::onKill()
{
    // What the program was doing when it was asked to leave, for the host's
    // report at the very end.
    aNoteStateHashAtRelease(m_engine);
    m_engine.release();
    if (aQuorvObjectsSystems* objects = aQuorvObjectsSystems::get())
        objects->destroySystems();
    aQuorvObjectsSystems::destroy();
    if (kBrevindoSystems* systems = kBrevindoSystems::get())
        systems->destroySystems();
    kBrevindoSystems::destroy();
    // Drops the pointer to m_presentationTexts that onInitialise gave the GUI.
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->setTextTranslator(nullptr, nullptr);
    aLanguageSystem::destroy();
}

// The systems tick first, so the states see this frame's results from them; all three get the same
// time step.
bool aQuorvel::onHeartBeat()
{
    const float seconds = getDeltaTime();
    if (kBrevindoSystems* systems = kBrevindoSystems::get())
        systems->tickSystems(seconds);
    if (aQuorvObjectsSystems* objects = aQuorvObjectsSystems::get())
        objects->tickSystems(seconds);
    m_engine.tick(seconds);
    return false;
}

void aQuorvel::render()
{
    m_engine.render();
}

void aQuorvel::finalise()
{
    m_engine.finalise();
}

void aQuorvel::onCommandLine(const ktArray<kString>&) {}

bool aQuorvel::permissionToEnterSystemMenu()
{
    return m_engine.permissionToEnterSystemMenu();
}

void kApplicationCreate(const ktArray<kString>& args)
{
    // The error system is created before the application and destroyed after it, so it is there
    // for the application's whole life.
    kErrorSystem::create();
    ktSingleton<kApplication>::replace<aQuorvel>(*kMemorySystem::get().getDefaultHeap(), 16);
    if (kApplication* app = ktSingleton<kApplication>::get())
    {
        // The main loop and kill run only after a successful initialise, while the exit steps
        // below run either way. s_didNotStart is static, so it can still be read once the
        // application is destroyed.
        aQuorvel::s_didNotStart = !app->initialise(args);
        if (!aQuorvel::s_didNotStart)
        {
            app->mainLoop();
            app->kill();
        }
    }
    kErrorSystem::get()->onApplicationExit();
    ktSingleton<kApplication>::destroy();
    kErrorSystem::destroy();
}
