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
} // namespace

void aLanguageState::onInitialise()
{
    registerAction(ATTEMPT_PROCEED_LANGUAGE_EVENT, &aLanguageState::onAttempProceedLanguage);
    registerAction(LANGUAGE_SET, &aLanguageState::onLanguageSet);
}

void aLanguageState::onUpdate(float, aGameEngine&)
{
    if (aControllerSystem* controllers = aControllerSystem::get())
        controllers->deactivateControllers();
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
