#include "game/MenuStates/aMenuStates_LanguageState.h"

#include "game/ControllerSystem/aControllerSystem.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aLanguageState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aLanguageState, aBaseUiFaceState)

namespace
{
const kToken ATTEMPT_PROCEED_LANGUAGE_EVENT("onAttemptProceedLanguage");
const kToken LANGUAGE_SET("onLanguageSet");
const kToken NEXT_PRESENTATION("TITLE");

void deactivateAllControllers()
{
    if (aControllerSystem* controllers = aControllerSystem::get())
        controllers->deactivateControllers();
}
} // namespace

void aLanguageState::onInitialise()
{
    registerAction(ATTEMPT_PROCEED_LANGUAGE_EVENT, &aLanguageState::onAttempProceedLanguage);
    registerAction(LANGUAGE_SET, &aLanguageState::onLanguageSet);
}

// The boot menu leaves every slot active, and the base checks the active
// controllers before onUpdate runs: without this, an empty slot would bring
// up the controller prompt on the first tick, which no pad can answer.
void aLanguageState::onFocus(aGameEngine& engine)
{
    deactivateAllControllers();
    aBaseUiFaceState::onFocus(engine);
}

void aLanguageState::onUpdate(float, aGameEngine&)
{
    deactivateAllControllers();
}

void aLanguageState::onAttempProceedLanguage(aGameEngine& engine, const tMenuEvent&)
{
    setLastCandidateAsActiveController();
    if (aiMenuServices* services = getMenuService())
        services->pushMenu(NEXT_PRESENTATION, engine, true);
}

void aLanguageState::onLanguageSet(aGameEngine&, const tMenuEvent& event)
{
    if (aLanguageSystem* language = aLanguageSystem::get())
        language->m_currentLanguage = kToken(event.arg);
}
