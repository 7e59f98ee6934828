/*
 * Reads the settings of a challenge from an archetype record and starts contests with them.
 * initialise checks what it can while loading; startTOW later builds a mechanic and a manager,
 * hands the manager to aTOWSystem, adds the participants and calls configure if one of them
 * joined. The timed kind builds on the standard one: it reads two more items, creates its own
 * manager class and adds the time limit to the configuration.
 */
#include "game/TOWSystem/aTOWSystem_TOWComponent.h"

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"

#include "game/TOWSystem/aTOWSystem.h"
#include "game/TOWSystem/aTOWSystem_InputMechanic.h"
#include "game/TOWSystem/aTOWSystem_TOWManager.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

namespace
{
const kToken DDFVALUE_TOW_INPUT_MECHANIC("towInputMechanic");
const kToken DDFVALUE_TOW_INPUTS("towInputs");
const kToken DDFVALUE_TOW_TRANSFORM_DURATION("towTransformDuration");
const kToken DDFVALUE_TOW_DURATION("towDuration");
const kToken DDFVALUE_TOW_START_TIME("towStartTime");
const kToken DDFVALUE_TOW_NEVER_FAIL("towNeverFail");
const kToken DDFVALUE_TOW_MIN_KEYPRESS_DELTA("towMinKeypressDelta");
const kToken DDFVALUE_TOW_MAX_KEYPRESS_DELTA("towMaxKeypressDelta");
const kToken DDFVALUE_TOW_START_ANIM_TRIGGER("towStartAnimTrigger");
const kToken DDFVALUE_TOW_START_ANIM_PARTICIPANT("towStartAnimParticipant");
const kToken DDFVALUE_TOW_ANIM_TRIGGER("towAnimTrigger");
const kToken DDFVALUE_TOW_ANIM_PARTICIPANT("towAnimParticipant");
const kToken DDFVALUE_TOW_FAIL_ANIM_TRIGGER("towFailAnimTrigger");
const kToken DDFVALUE_TOW_FAIL_ANIM_PARTICIPANT("towFailAnimParticipant");
const kToken DDFVALUE_TOW_SUCCEED_ANIM_TRIGGER("towSucceedAnimTrigger");
const kToken DDFVALUE_TOW_SUCCEED_ANIM_PARTICIPANT("towSucceedAnimParticipant");
const kToken DDFVALUE_TOW_TIME_LIMIT("towTimeLimit");
const kToken DDFVALUE_TOW_SUCCEEDS_ON_TIMEOUT("towParticipantSucceedsOnTimeout");

// Slots of m_triggerAnims and m_participantAnims, shared by initialise, which fills them, and
// configure, which hands them on.
enum
{
    START = 0,
    LOOP = 1,
    SUCCEED = 2,
    FAIL = 3
};
} // namespace

const char* const aTOWComponent_Standard::INPUT_MECHANIC_PREFIX = "aTOWInputMechanic_";

bool aTOWComponent_Standard::initialise(const kArchetypeRecord& record, kString& err)
{
    kToken mechanic;
    if (!aReadRecordItem(record, DDFVALUE_TOW_INPUT_MECHANIC, mechanic, err))
        return false;
    // The record gives the short name: "Button" becomes "aTOWInputMechanic_Button". The check
    // below looks in the table that aTOWSystem::registerCreators fills, so that must have run
    // before archetypes are read.
    m_inputMechanicName = kToken(INPUT_MECHANIC_PREFIX) + mechanic;
    // A contest cannot run without its rule: refused here, where the data
    // can still be named, rather than when a player triggers it.
    if (!aTOWSystem::isInputMechanicRegistered(m_inputMechanicName))
    {
        err.printf("%s: no input mechanic named %s", DDFVALUE_TOW_INPUT_MECHANIC.str(), mechanic.str());
        return false;
    }
    // Read into a local first, so m_inputs is replaced only when the whole read succeeds.
    ktArray<kToken> inputs;
    if (!aReadRecordItem(record, DDFVALUE_TOW_INPUTS, inputs, err))
        return false;
    m_inputs = inputs;
    // The entries hold references to the members, so each read lands directly in its field. When
    // one fails, the fields read before it keep their new values.
    const struct
    {
        const kToken& item;
        float& field;
    } floats[] = {{DDFVALUE_TOW_TRANSFORM_DURATION, m_transformDuration},
                  {DDFVALUE_TOW_DURATION, m_towDuration},
                  {DDFVALUE_TOW_START_TIME, m_startTime}};
    for (const auto& f : floats)
        if (!aReadRecordItem(record, f.item, f.field, err))
            return false;
    // The struggle divides by the duration.
    if (!(m_towDuration > 0.0f))
    {
        // The test is written as not above 0, so it refuses NaN as well as 0 and negative
        // durations.
        err.printf("%s must be above 0", DDFVALUE_TOW_DURATION.str());
        return false;
    }
    if (!aReadRecordItem(record, DDFVALUE_TOW_NEVER_FAIL, m_neverFail, err) ||
        !aReadRecordItem(record, DDFVALUE_TOW_MIN_KEYPRESS_DELTA, m_minKeypressDelta, err) ||
        !aReadRecordItem(record, DDFVALUE_TOW_MAX_KEYPRESS_DELTA, m_maxKeypressDelta, err))
        return false;
    // Each item is tied to its slot by name, so the order here, with fail before succeed, need not
    // follow the enum.
    const struct
    {
        const kToken& item;
        kToken& field;
    } anims[] = {{DDFVALUE_TOW_START_ANIM_TRIGGER, m_triggerAnims[START]},
                 {DDFVALUE_TOW_START_ANIM_PARTICIPANT, m_participantAnims[START]},
                 {DDFVALUE_TOW_ANIM_TRIGGER, m_triggerAnims[LOOP]},
                 {DDFVALUE_TOW_ANIM_PARTICIPANT, m_participantAnims[LOOP]},
                 {DDFVALUE_TOW_FAIL_ANIM_TRIGGER, m_triggerAnims[FAIL]},
                 {DDFVALUE_TOW_FAIL_ANIM_PARTICIPANT, m_participantAnims[FAIL]},
                 {DDFVALUE_TOW_SUCCEED_ANIM_TRIGGER, m_triggerAnims[SUCCEED]},
                 {DDFVALUE_TOW_SUCCEED_ANIM_PARTICIPANT, m_participantAnims[SUCCEED]}};
    for (const auto& a : anims)
        if (!aReadRecordItem(record, a.item, a.field, err))
            return false;
    return true;
}

aTOWManager_Standard* aTOWComponent_Standard::createManager() const
{
    aTOWSystem* system = aTOWSystem::get();
    // Null when there is no system or its heap cannot supply the manager; startTOW handles both.
    return system ? new (system->getHeap()) aTOWManager_Standard() : nullptr;
}

void aTOWComponent_Standard::configure(aTOWManager_Standard& manager) const
{
    manager.setKeypressDeltas(m_minKeypressDelta, m_maxKeypressDelta);
    manager.setDurations(m_towDuration, m_transformDuration);
    manager.setStartTime(m_startTime);
    manager.setNeverFail(m_neverFail);
    // Both animation calls pass start, loop, succeed, fail. All four are tokens, so the compiler
    // would not notice two that were swapped.
    manager.setParticipantAnimations(m_participantAnims[START], m_participantAnims[LOOP],
                                     m_participantAnims[SUCCEED], m_participantAnims[FAIL]);
    manager.setTriggerAnimations(m_triggerAnims[START], m_triggerAnims[LOOP], m_triggerAnims[SUCCEED],
                                 m_triggerAnims[FAIL]);
}

bool aTOWComponent_Standard::startTOW(aiTOWTrigger* trigger, const ktArray<kGameObject*>& participants,
                                      const ktArray<kTransform>& transforms) const
{
    aTOWSystem* system = aTOWSystem::get();
    // The rule is made anew for each contest, on the system's heap. Without a system there is
    // none, and the start fails before anything needs freeing.
    aTOWInputMechanic* mechanic = system ? system->createInputMechanic(m_inputMechanicName) : nullptr;
    if (!mechanic)
        return false;
    for (const kToken& input : m_inputs)
        mechanic->addInput(input);
    aTOWManager_Standard* manager = createManager();
    if (!manager)
    {
        // No manager has taken the mechanic yet, so it is deleted here.
        delete mechanic;
        return false;
    }
    // From here on the mechanic goes with the manager, which is why the next failure deletes the
    // manager alone.
    manager->init(trigger, mechanic);
    // Once this succeeds the system owns the manager, and it must no longer be deleted here, even
    // when nobody joins.
    if (!system->addManager(manager))
    {
        delete manager;
        return false;
    }
    // Configured when anyone joined, not only when the last one did.
    bool any = false;
    for (std::int32_t i = 0; i < participants.getCount(); ++i)
    {
        // Participants beyond the end of the transforms join without one: with three participants
        // and one transform, the first gets transforms[0] and the other two use the shorter call.
        const bool added = i < transforms.getCount() ? manager->addParticipant(participants[i], transforms[i])
                                                     : manager->addParticipant(participants[i]);
        // The result is taken before this line, so addParticipant runs for every participant;
        // calling it to the right of the || would skip the rest after the first success.
        any = any || added;
    }
    if (any)
        configure(*manager);
    return any;
}

// ------------------------------------------------------------ timed

bool aTOWComponent_Timed::initialise(const kArchetypeRecord& record, kString& err)
{
    // The standard items come first, so an error in them is reported before the time limit is
    // looked at.
    if (!aTOWComponent_Standard::initialise(record, err))
        return false;
    return aReadRecordItem(record, DDFVALUE_TOW_TIME_LIMIT, m_timeLimit, err) &&
           aReadRecordItem(record, DDFVALUE_TOW_SUCCEEDS_ON_TIMEOUT, m_succeedsOnTimeout, err);
}

aTOWManager_Standard* aTOWComponent_Timed::createManager() const
{
    aTOWSystem* system = aTOWSystem::get();
    // Must make an aTOWManager_Timed, because configure below casts to that class.
    return system ? new (system->getHeap()) aTOWManager_Timed() : nullptr;
}

void aTOWComponent_Timed::configure(aTOWManager_Standard& manager) const
{
    // The standard settings apply to a timed contest unchanged; the time limit is added to them.
    aTOWComponent_Standard::configure(manager);
    // The cast is unchecked, so the manager passed in has to come from this class's createManager.
    static_cast<aTOWManager_Timed&>(manager).setTimeLimit(m_timeLimit, m_succeedsOnTimeout);
}
