/*
 * Runs the contests held in m_managers and makes input mechanics through a map from class name to
 * creator function. registerCreators has to run before a name can be found or a mechanic made. A
 * contest taken in by addManager stays in the list until tick finds it finished or the system is
 * destroyed.
 */
#include "game/TOWSystem/aTOWSystem.h"

#include "game/TOWSystem/aTOWSystem_InputMechanic.h"
#include "game/TOWSystem/aTOWSystem_TOWManager.h"

const kToken aTOWSystem::INPUTMECHANIC_BUTTON("aTOWInputMechanic_Button");
const kToken aTOWSystem::INPUTMECHANIC_BUTTONSEQUENCE("aTOWInputMechanic_ButtonSequence");
const kToken aTOWSystem::INPUTMECHANIC_ANALOGWIGGLE("aTOWInputMechanic_AnalogWiggle");

aTOWSystem::~aTOWSystem()
{
    for (aTOWManager* manager : m_managers)
        delete manager;
}

ktArrayMap<kToken, aTOWSystem::tCreator>& aTOWSystem::factory()
{
    // Built on the first call, so the map exists whoever asks for it first.
    static ktArrayMap<kToken, tCreator> creators;
    return creators;
}

void aTOWSystem::registerCreators()
{
    ktArrayMap<kToken, tCreator>& creators = factory();
    const struct
    {
        const kToken& name;
        tCreator creator;
    } table[] = {{INPUTMECHANIC_BUTTON, &aTOWInputMechanic_Button::creator},
                 {INPUTMECHANIC_BUTTONSEQUENCE, &aTOWInputMechanic_ButtonSequence::creator},
                 {INPUTMECHANIC_ANALOGWIGGLE, &aTOWInputMechanic_AnalogWiggle::creator}};
    // Names already filed are skipped, so a repeated call changes nothing.
    for (const auto& entry : table)
        if (!creators.exists(entry.name))
            creators.insert(entry.name, entry.creator);
}

bool aTOWSystem::isInputMechanicRegistered(const kToken& className)
{
    return factory().exists(className);
}

aTOWInputMechanic* aTOWSystem::createInputMechanic(const kToken& className)
{
    const auto* entry = factory().find(className);
    if (entry == factory().end())
        return nullptr;
    return entry->data()(getHeap());
}

bool aTOWSystem::addManager(aTOWManager* manager)
{
    // On false, for a null or a failed add, the caller still owns the manager.
    return manager && m_managers.add(manager);
}

void aTOWSystem::tick(float seconds)
{
    std::int32_t i = 0;
    while (i < m_managers.getCount())
    {
        aTOWManager* manager = m_managers[i];
        manager->tick(seconds);
        if (manager->isFinished())
        {
            delete manager;
            // The next contest moves into slot i, so i must not advance: when the second of three
            // finishes, the third is ticked next at index 1.
            m_managers.remove(&m_managers[i]);
        }
        else
            ++i;
    }
}

void aTOWSystem::abandonTrigger(aiTOWTrigger& trigger)
{
    // Nothing is removed here, so the loop runs over an unchanging list; deletion is left to tick.
    for (aTOWManager* manager : m_managers)
        if (manager->isTrigger(trigger))
            manager->abandon();
}
