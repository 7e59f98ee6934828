/*
 * Fills the variable and state objects of the world UI from their records. A variable reads its
 * type first and then only the items of that type. A state reads its timer, its enter and exit
 * animations, the instances shown by variables, and four groups of events held as parallel arrays,
 * each checked for equal lengths before its entries are joined by index. Reading stops at the
 * first failure, with err naming the cause or left empty when storage could not grow. The results
 * are what aUiFaceWorld later files, times and runs.
 */
#include "game/GuiSystem/aGuiSystem_WorldStateObject.h"

#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"

TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectVar, aUiFaceWorldObjectBase)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectState, aUiFaceWorldObjectBase)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectVarArchetype, aUiFaceWorldObjectBaseArchetype)
TESSAN_DEFINE_FACTORY(aUiFaceWorldObjectVarArchetype, aUiFaceWorldObjectBaseArchetype)
TESSAN_DEFINE_TYPEINFO(aUiFaceWorldObjectStateArchetype, aUiFaceWorldObjectBaseArchetype)
TESSAN_DEFINE_FACTORY(aUiFaceWorldObjectStateArchetype, aUiFaceWorldObjectBaseArchetype)

bool aUiFaceWorldObjectVar::initialise(const kGameObjectRecord& record,
                                       const aUiFaceWorldObjectVarArchetype& archetype, kString& err)
{
    aUiFaceWorldObjectBase::initialise(record, archetype, err);
    std::int32_t type = 0;
    if (!aReadRecordItem(record, "name", m_name, err) || !aReadRecordItem(record, "type", type, err))
        return false;
    // The default case below reads a string, so a type outside the range has to be stopped here or
    // it would be treated as one.
    if (type < aUiFaceWorldVar::tType::BOOL || type > aUiFaceWorldVar::tType::STRING)
    {
        err = "invalid type";
        return false;
    }
    m_var.setType(type);
    switch (type)
    {
    case aUiFaceWorldVar::tType::BOOL:
    {
        bool value = false;
        if (aReadRecordItem(record, "boolValue", value, err))
            m_var.setBool(value);
        break;
    }
    case aUiFaceWorldVar::tType::SINT:
    {
        std::int32_t value = 0;
        if (aReadRecordItem(record, "sintValue", value, err))
            m_var.setSint(value);
        break;
    }
    case aUiFaceWorldVar::tType::REAL:
    {
        // ITEMS and SETTERS are matched by index, so both must keep the same order and the loop
        // count must follow their length: ITEMS[3], floatIncrement, goes to SETTERS[3],
        // setRealIncrement.
        static const char* const ITEMS[] = {"floatValue", "floatMin", "floatMax", "floatIncrement"};
        static void (aUiFaceWorldVar::*const SETTERS[])(float) = {
            &aUiFaceWorldVar::setReal, &aUiFaceWorldVar::setRealMin, &aUiFaceWorldVar::setRealMax,
            &aUiFaceWorldVar::setRealIncrement};
        for (int i = 0; i < 4; ++i)
        {
            float value = 0.0f;
            // This break leaves only the loop; the failure is carried out of the switch by err.
            if (!aReadRecordItem(record, ITEMS[i], value, err))
                break;
            (m_var.*SETTERS[i])(value);
        }
        break;
    }
    default:
    {
        kToken value;
        if (aReadRecordItem(record, "stringValue", value, err))
            m_var.setString(kString(value));
        break;
    }
    }
    // The reads in the switch do not return on failure, so err is the only sign of one. It must
    // therefore be empty on entry, or a good record would be refused.
    return err.isEmpty();
}

namespace
{
// The animated instances of one end of a state (enter or exit): the
// animation items are read only when there are instances.
bool readEnd(const kGameObjectRecord& record, const char* instancesItem, const char* nameItem,
             const char* loopItem, ktArray<kInstanceHandle>& instances, kToken& animation, bool& loop,
             kString& err)
{
    if (!aReadRecordItem(record, instancesItem, instances, err))
        return false;
    // Without instances the name and loop items may be missing from the record, and animation and
    // loop keep whatever the caller had in them.
    return instances.getCount() == 0 || (aReadRecordItem(record, nameItem, animation, err) &&
                                         aReadRecordItem(record, loopItem, loop, err));
}

// The three lists every event group starts with.
struct tEventLists
{
    ktArray<kToken> names;
    ktArray<std::int32_t> actions;
    ktArray<kToken> targets;
};

// The item names are built from the group: "Bool" gives eventBoolNames, eventBoolAction and
// eventBoolTargets. The values are read by the caller, as their item names and types differ
// between groups.
bool readEventLists(const kGameObjectRecord& record, const char* group, tEventLists& lists, kString& err)
{
    kString names, actions, targets;
    names.printf("event%sNames", group);
    actions.printf("event%sAction", group);
    targets.printf("event%sTargets", group);
    return aReadRecordItem(record, names.c_str(), lists.names, err) &&
           aReadRecordItem(record, actions.c_str(), lists.actions, err) &&
           aReadRecordItem(record, targets.c_str(), lists.targets, err);
}

// The group's lists and values all of one length; otherwise err.
template <class... V>
bool sameLength(const tEventLists& lists, const char* message, kString& err, const V&... values)
{
    // The fold compares each value array with the number of names. Two names, actions and targets
    // with one value fail; a group with no entries passes with n at 0 and adds no events.
    const std::int32_t n = lists.names.getCount();
    if (lists.actions.getCount() == n && lists.targets.getCount() == n && ((values.getCount() == n) && ...))
        return true;
    err = message;
    return false;
}

// One value object serves the whole group, so set must overwrite each field it uses for entry i,
// or the previous event's data would carry over. The lengths must have been checked already,
// because set indexes its arrays without a check.
template <class SET>
bool addEvents(aUiFaceWorldState& state, const tEventLists& lists, std::int32_t type, SET set)
{
    aUiFaceWorldVar value;
    value.setType(type);
    for (std::int32_t i = 0; i < lists.names.getCount(); ++i)
    {
        set(value, i);
        if (!state.addEvent(lists.names[i], lists.actions[i], lists.targets[i], value))
            return false;
    }
    return true;
}
} // namespace

// On false the state may be partly filled, which is harmless only because makeObject deletes the
// object. Where false comes with err still empty, as from a failed add, makeObject supplies the
// out of memory message.
bool aUiFaceWorldObjectState::initialise(const kGameObjectRecord& record,
                                         const aUiFaceWorldObjectStateArchetype& archetype, kString& err)
{
    using tType = aUiFaceWorldVar::tType;
    aUiFaceWorldObjectBase::initialise(record, archetype, err);
    bool hasTimer = false;
    if (!aReadRecordItem(record, "name", m_name, err) || !aReadRecordItem(record, "hasTimer", hasTimer, err))
        return false;
    // The duration and target are required only when hasTimer is true, so a record without a timer
    // can leave both out.
    if (hasTimer)
    {
        float duration = 0.0f;
        kToken target;
        if (!aReadRecordItem(record, "timerDuration", duration, err) ||
            !aReadRecordItem(record, "transitionTarget", target, err))
            return false;
        m_state.setTransition(true, target, duration);
    }

    ktArray<kInstanceHandle> instances;
    kToken animation;
    bool loop = false;
    if (!readEnd(record, "onEnterInstances", "onEnterAnimationName", "onEnterAnimationLoop", instances,
                 animation, loop, err))
        return false;
    if (instances.getCount() && !m_state.setEnterInstances(instances, kString(animation), loop))
        return false;
    instances.clear();
    if (!readEnd(record, "onExitInstances", "onExitAnimationName", "onExitAnimationLoop", instances,
                 animation, loop, err))
        return false;
    // The count check matters here: with no exit instances, readEnd leaves the enter animation's
    // name and loop flag in these variables, and they must not be stored for the exit.
    if (instances.getCount() && !m_state.setExitInstances(instances, kString(animation), loop))
        return false;

    ktArray<kInstanceHandle> updateInstances;
    ktArray<kToken> updateNames;
    if (!aReadRecordItem(record, "onUpdateInstances", updateInstances, err) ||
        !aReadRecordItem(record, "onUpdateVarNames", updateNames, err))
        return false;
    // Instance i is shown or hidden by the variable named at i, so lists of different lengths
    // cannot be paired and the loop below would index past the shorter one.
    if (updateInstances.getCount() != updateNames.getCount())
    {
        err = "array size mismatch, update instances and var names";
        return false;
    }
    ktArray<aUiFaceWorldState::tChainPair> pairs;
    for (std::int32_t i = 0; i < updateNames.getCount(); ++i)
        if (!pairs.add(aUiFaceWorldState::tChainPair(updateInstances[i], updateNames[i])))
            return false;
    if (!m_state.setChainInstances(pairs))
        return false;

    tEventLists lists;
    ktArray<bool> bools;
    // The order of this chain is needed: the lists and values are read, then their lengths
    // compared, and only then does addEvents index bools[i]. The sint, real and string groups
    // below follow the same pattern.
    if (!readEventLists(record, "Bool", lists, err) || !aReadRecordItem(record, "eventBoolVar", bools, err) ||
        !sameLength(lists, "array size mismatch, event bool", err, bools) ||
        !addEvents(m_state, lists, tType::BOOL,
                   [&](aUiFaceWorldVar& v, std::int32_t i) { v.setBool(bools[i]); }))
        return false;

    ktArray<std::int32_t> sints;
    // A value is needed for each event whatever its action, even a GOTO_STATE, for which runEvent
    // uses only the target; leaving it out would break the equal lengths.
    if (!readEventLists(record, "Sint", lists, err) || !aReadRecordItem(record, "eventSintVar", sints, err) ||
        !sameLength(lists, "array size mismatch, event sint", err, sints) ||
        !addEvents(m_state, lists, tType::SINT,
                   [&](aUiFaceWorldVar& v, std::int32_t i) { v.setSint(sints[i]); }))
        return false;

    // A real event carries four numbers, so all four arrays must match the names. For a STEP_VAR
    // the minimum, maximum and increment are used and the value itself is not; a SET_VAR stores
    // the value together with its range.
    ktArray<float> reals, mins, maxes, steps;
    if (!readEventLists(record, "Real", lists, err) || !aReadRecordItem(record, "eventRealVar", reals, err) ||
        !aReadRecordItem(record, "eventRealVarMin", mins, err) ||
        !aReadRecordItem(record, "eventRealVarMax", maxes, err) ||
        !aReadRecordItem(record, "eventRealVarIncrement", steps, err) ||
        !sameLength(lists, "array size mismatch, event real", err, reals, mins, maxes, steps) ||
        !addEvents(m_state, lists, tType::REAL,
                   [&](aUiFaceWorldVar& v, std::int32_t i)
                   {
                       v.setReal(reals[i]);
                       v.setRealMin(mins[i]);
                       v.setRealMax(maxes[i]);
                       v.setRealIncrement(steps[i]);
                   }))
        return false;

    ktArray<kToken> strings;
    // The strings are stored as tokens in the record and turned into kString one at a time as each
    // event is added.
    if (!readEventLists(record, "String", lists, err) ||
        !aReadRecordItem(record, "eventStringVar", strings, err) ||
        !sameLength(lists, "array size mismatch, event string", err, strings) ||
        !addEvents(m_state, lists, tType::STRING,
                   [&](aUiFaceWorldVar& v, std::int32_t i) { v.setString(kString(strings[i])); }))
        return false;
    return true;
}
