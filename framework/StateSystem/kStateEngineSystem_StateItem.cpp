/*
 * Turns one XML element into a kStateItem and later tests and runs it. The attributes are read
 * twice, first by the composite condition and then by the composite action; each builds objects
 * for the names in its own table and leaves the other's alone. Before that, createFromXML
 * registers the section's rows of ITEM_RULES with the rule officer, and extract asks the officer
 * about an attribute before building anything. At run time conditionTrue and action walk the built
 * objects in attribute order. A null composite means "no conditions" or "nothing to do", and both
 * methods then answer true.
 */
#include "framework/StateSystem/kStateEngineSystem_StateItem.h"

#include <cstring>

#include "framework/StateSystem/kStateEngineSystem_Actions.h"
#include "framework/StateSystem/kStateEngineSystem_EventConditions.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_Tokens.h"
#include "framework/StateSystem/kStateEngineSystem_VariableItems.h"

using T = kStateSystemTokens;
using R = kRuleOfficer;

namespace
{
// Each holder's attribute names with the creators of their kinds.
template <class KIND> struct tKindName
{
    // Compared with strcmp, so the spelling and case in the XML must match exactly. Rules are
    // looked up under a token made from the same text, so a name here must also match its token
    // for a section rule to reach it.
    const char* name;
    KIND* (*creator)(kABCHeap& heap);
};

// A new condition kind needs a row here. Without one, both holders miss the name and extract
// reports it as a spelling error.
const tKindName<kStateItemCondition> CONDITION_KINDS[] = {
    {"ifVariable", &kStateItemVariableCondition::creator},
    {"chance", &kStateItemRandomCondition::creator},
    {"ifEvent", &kStateItemEventCondition::creator},
    {"numberOfUses", &kStateItemNumberOfUsesCondition::creator},
    {"eventOrder", &kStateItemEventOrderCondition::creator},
};
const tKindName<kStateItemAction> ACTION_KINDS[] = {
    {"sendMessage", &kStateItemMessageAction::creator},
    {"play", &kStateItemAnimationAction::creator},
    {"transitionTo", &kStateItemTransitionAction::creator},
    {"setVariable", &kStateItemSetVariableAction::creator},
};

// Linear search that returns the creator of the first row with this name, or null. The array is
// taken by reference so that N is deduced and the two tables may differ in length.
template <class KIND, std::size_t N>
KIND* (*findCreator(const tKindName<KIND> (&kinds)[N], const char* name))(kABCHeap&)
{
    for (const tKindName<KIND>& kind : kinds)
        if (std::strcmp(kind.name, name) == 0)
            return kind.creator;
    return nullptr;
}

// The holder's own table and the other holder's.
template <class KIND> struct tTables;
// The two specialisations mirror each other: what is own here is other in the action version. That
// lets the single body of extract serve both holders.
template <> struct tTables<kStateItemCondition>
{
    static constexpr const auto& own = CONDITION_KINDS;
    static constexpr const auto& other = ACTION_KINDS;
};
template <> struct tTables<kStateItemAction>
{
    static constexpr const auto& own = ACTION_KINDS;
    static constexpr const auto& other = CONDITION_KINDS;
};

// The state type is not passed in; it is read from the officer, where a REQUIRED rule on the
// marker key stands for "this is a visual state". The marker therefore has to be set before any
// item rules are added.
bool visual(const kRuleOfficer& officer)
{
    return officer.getInclusionRule(T::VisualStateItemRules) == R::INCLUSION_REQUIRED;
}
bool classic(const kRuleOfficer& officer)
{
    return officer.getInclusionRule(T::ClassicStateItemRules) == R::INCLUSION_REQUIRED;
}

const char* const VISUAL_PLAY =
    "In a visual state, you can only set the animation to play in animation items";
const char* const CLASSIC_PLAY =
    "In a classic state, you can only use the 'play' action in onEnterActions and EventBasedActions";
const char* const TRANSITION_REQUIRED = "You must specify a state transition with the transitionTo attribute";
} // namespace

// ---- composites ----------------------------------------------------------

// Forbidden attributes are reported whichever holder they belong to (the
// condition holder reads first), the other holder's names are passed over,
// anything else is misspelt.
template <class KIND>
bool ktStateItemHolder<KIND>::extract(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                                      kRuleOfficer& officer)
{
    const char* name = attribute->Name() ? attribute->Name() : "";
    const kToken key(name);
    // Comes before both table lookups so that a forbidden name fails even when the other holder
    // owns it. With transitionTo in OnEnterActions, the condition holder stops here and the action
    // holder never runs, so the message is given once. OPTIONAL and REQUIRED both let the
    // attribute through to the lookup.
    if (officer.getInclusionRule(key) == R::INCLUSION_FORBIDDEN)
    {
        const char* output = officer.getInclusionRuleViolationOutput(key);
        officer.addErrorOutput(output ? output : "");
        return false;
    }
    auto creator = findCreator(tTables<KIND>::own, name);
    if (!creator)
    {
        // Known to the other holder, so it counts as success and the loop in createFromXML moves
        // on to the next attribute.
        if (findCreator(tTables<KIND>::other, name))
            return true;
        officer.addErrorOutput(kString("Invalid attribute '") + name +
                               "' - the state engine doesn't recognise it. Please check your spelling.");
        return false;
    }
    // Allocated from the heap this holder lives in. Until m_kinds takes the pointer, this function
    // owns it and has to delete it on each failing path below.
    KIND* kind = creator(getHeap());
    if (!kind)
        return false;
    if (!kind->createFromXML(attribute, data, officer))
    {
        // The kind has already had its chance to report the detail; this line adds which attribute
        // it came from.
        officer.addErrorOutput(kString("- Attribute: ") + name);
        delete kind;
        return false;
    }
    // A failed add leaves the kind outside m_kinds, where the holder's destructor would not find
    // it.
    if (!m_kinds.add(kind))
    {
        delete kind;
        return false;
    }
    return true;
}

// The body of extract is in this source file while the header only declares it, so both versions
// are instantiated here for other files to link against. A third holder type would need its own
// line.
template class ktStateItemHolder<kStateItemCondition>;
template class ktStateItemHolder<kStateItemAction>;

// True when there are no conditions. The use count is handed to each condition alike, and a kind
// with no interest in it ignores it.
bool kStateItemCompositeCondition::isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const
{
    for (const kStateItemCondition* condition : m_kinds)
        if (!condition->isTrue(wd, uses))
            return false;
    return true;
}

// Actions that ran before the failing one are not undone, so false can mean that part of the work
// was done.
bool kStateItemCompositeAction::doAction(kStateEngineWorkingData& wd) const
{
    for (const kStateItemAction* action : m_kinds)
        if (!action->doAction(wd))
            return false;
    return true;
}

// ---- items ---------------------------------------------------------------

kStateItem::kStateItem(const kStateItem& other) : kPooledObject()
{
    // A null pointer in the source stays null here and does not count against m_complete, which
    // starts out true.
    if (other.m_condition)
    {
        m_condition = other.m_condition->clone();
        m_complete = m_condition != nullptr;
    }
    if (other.m_action)
    {
        m_action = other.m_action->clone();
        // Combined with the earlier result so that a successful action clone can't hide a failed
        // condition clone. Callers need to look at isComplete after copying: a condition that
        // failed to clone is null, and conditionTrue takes null as "no conditions".
        m_complete = m_complete && m_action != nullptr;
    }
}

kStateItem::~kStateItem()
{
    delete m_condition;
    delete m_action;
}

// Meant for a freshly constructed item, since both pointers are overwritten without freeing what
// they held. After a failure the composites built so far stay in the item and go with its
// destructor.
bool kStateItem::createFromXML(kXmlElement* element, kRuleOfficer& officer,
                               const kiStateEngineCommonData& data, std::int32_t section)
{
    // Indexed by section number, so the entries must stay in the order of the kState section
    // constants. ITEM_RULES lists its sections in a different order, which does no harm because
    // its rows are picked by their section field.
    static void (*const RULES[kState::SECTION_COUNT])(kRuleOfficer&) = {
        &setAnimationOptionsItemruleOfficer, &setOnEnterActionsItemruleOfficer,
        &setOnExitActionsItemruleOfficer,    &setEventBasedActionsItemruleOfficer,
        &setStateTransitionsItemruleOfficer, &setEndOfStateTransitionsItemruleOfficer,
    };
    // Paired with popState at the end. The function has a single return so that each path, failing
    // or not, passes through popState and the officer's states stay balanced.
    officer.pushState();
    if (section >= 0 && section < kState::SECTION_COUNT)
        RULES[section](officer);
    else
        officer.addErrorOutput("section has no ruleOfficer mapped for it");

    bool ok = false;
    m_condition = new (getHeap()) kStateItemCompositeCondition();
    if (m_condition && m_condition->createFromXML(element, data, officer))
    {
        // Conditions are optional, so an empty composite is dropped, which makes hasConditions
        // answer false. An element holding only a play attribute ends up with a null m_condition
        // and an m_action of one entry.
        if (m_condition->conditionsCount() == 0)
        {
            delete m_condition;
            m_condition = nullptr;
        }
        // Reached only when the condition pass succeeded. By then each name has been found in one
        // of the two tables and none was forbidden, so this pass mainly builds the actions.
        m_action = new (getHeap()) kStateItemCompositeAction();
        if (m_action && m_action->createFromXML(element, data, officer))
        {
            // Dropped like the empty condition; action then returns true without doing anything.
            if (m_action->actionsCount() == 0)
            {
                delete m_action;
                m_action = nullptr;
            }
            ok = true;
        }
    }
    officer.popState();
    return ok;
}

// The use count is looked up for this very object, so the item's address is its identity and a
// copy is asked about separately. With no conditions the lookup is skipped.
bool kStateItem::conditionTrue(kStateEngineWorkingData& wd) const
{
    return !m_condition || m_condition->isTrue(wd, wd.actionStateItemUsageCount(this));
}

bool kStateItem::action(kStateEngineWorkingData& wd) const
{
    return !m_action || m_action->doAction(wd);
}

// Stops at the first part that fails, so while the condition is invalid the action is not checked
// and its messages do not appear.
bool kStateItem::isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const
{
    return (!m_condition || m_condition->isValid(data, officer)) &&
           (!m_action || m_action->isValid(data, officer));
}

namespace
{
// The item rules of every section, in the order each section adds them (a
// later rule for the same key wins). Some apply only in visual or classic
// states, which the state's marker rule tells.
enum eWhen
{
    // ANY rows apply whatever the state type. A state with neither marker gets the ANY rows alone.
    ANY,
    VISUAL,
    CLASSIC
};
struct tItemRule
{
    std::int32_t section;
    // Held as an address and read only when addItemRules runs, so this table doesn't depend on the
    // tokens, defined in another source file, being constructed first.
    const kToken* key;
    // An R::keInclusionRule value kept as an integer; addItemRules casts it back.
    std::int32_t rule;
    eWhen when;
    // Null when the row has no message of its own.
    const char* output;
};

constexpr std::int32_t FORBIDDEN = R::INCLUSION_FORBIDDEN;
constexpr std::int32_t OPTIONAL = R::INCLUSION_OPTIONAL;
constexpr std::int32_t REQUIRED = R::INCLUSION_REQUIRED;

// Row order matters within a section. EventBasedActions lists ifEvent first as OPTIONAL and then
// as REQUIRED, so it ends up REQUIRED; swapping the two rows would make it optional. Where play
// has a VISUAL and a CLASSIC row, only the message fitting the state is added. Names without a
// row, such as ifVariable, sendMessage and setVariable, get no rule from here.
const tItemRule ITEM_RULES[] = {
    {kState::ANIMATION_OPTIONS, &T::play, REQUIRED, ANY,
     "You must specify an animation to play with the play attribute"},
    {kState::ANIMATION_OPTIONS, &T::ifEvent, FORBIDDEN, ANY,
     "You can not use event conditionals for animations - no events will be reached when this test is made"},
    {kState::ANIMATION_OPTIONS, &T::chance, OPTIONAL, ANY, nullptr},
    {kState::ANIMATION_OPTIONS, &T::transitionTo, FORBIDDEN, ANY,
     "You can not specify state transitions in animation options"},
    {kState::ANIMATION_OPTIONS, &T::numberOfUses, FORBIDDEN, ANY,
     "You can not specify a numberOfUses for AnimationOptions items - these items are only ever fired once "
     "so the "
     "condition makes little sense."},
    {kState::ANIMATION_OPTIONS, &T::LoopAnimations, FORBIDDEN, VISUAL, nullptr},

    {kState::ON_ENTER_ACTIONS, &T::play, FORBIDDEN, VISUAL, VISUAL_PLAY},
    {kState::ON_ENTER_ACTIONS, &T::ifEvent, FORBIDDEN, ANY,
     "You can not use event conditionals for OnEnterActions - no events will be reached when this test is "
     "made"},
    {kState::ON_ENTER_ACTIONS, &T::chance, OPTIONAL, ANY, nullptr},
    {kState::ON_ENTER_ACTIONS, &T::transitionTo, FORBIDDEN, ANY,
     "You can not specify state transitions in OnEnterActions"},
    {kState::ON_ENTER_ACTIONS, &T::numberOfUses, FORBIDDEN, ANY,
     "You can not specify a numberOfUses for OnEnterActions items - these items are only ever fired once so "
     "the "
     "condition makes little sense."},
    {kState::ON_ENTER_ACTIONS, &T::LoopAnimations, FORBIDDEN, VISUAL, nullptr},

    {kState::EVENT_BASED_ACTIONS, &T::play, FORBIDDEN, VISUAL, VISUAL_PLAY},
    {kState::EVENT_BASED_ACTIONS, &T::ifEvent, OPTIONAL, ANY, nullptr},
    {kState::EVENT_BASED_ACTIONS, &T::chance, FORBIDDEN, ANY,
     "You can not specify chance conditions in EventBasedActions. This is a limitation enforced so that "
     "checking "
     "actions only needs to be done when a property or variable changes, or an event is received. Otherwise "
     "all "
     "items with chance condition would have to be evaluated each tick."},
    {kState::EVENT_BASED_ACTIONS, &T::ifEvent, REQUIRED, ANY,
     "You must specify an ifEvent for EventBasedActions. This is a limitation enforced so that firing "
     "actions only "
     "needs to be done when an event is received. Otherwise all items with true chance condition would have "
     "to be "
     "executed each tick, and this is not only slow and overkill but also means the code is then frame rate "
     "dependent. If you don't want to have to pass an event in to execute this condition (and it only needs "
     "to fire "
     "once), use the special system event '_STATE_BEGUN' which is created when a state enters. If you need "
     "an "
     "action fired every tick, have the state engine owner pass the event in every tick."},
    {kState::EVENT_BASED_ACTIONS, &T::transitionTo, FORBIDDEN, ANY,
     "You can not specify state transitions in EventBasedActions, use the StateTransitions sections for "
     "specifying "
     "state transitions."},
    {kState::EVENT_BASED_ACTIONS, &T::numberOfUses, OPTIONAL, ANY, nullptr},
    {kState::EVENT_BASED_ACTIONS, &T::LoopAnimations, FORBIDDEN, VISUAL, nullptr},

    {kState::ON_EXIT_ACTIONS, &T::play, FORBIDDEN, VISUAL, VISUAL_PLAY},
    {kState::ON_EXIT_ACTIONS, &T::play, FORBIDDEN, CLASSIC, CLASSIC_PLAY},
    {kState::ON_EXIT_ACTIONS, &T::ifEvent, OPTIONAL, ANY, nullptr},
    {kState::ON_EXIT_ACTIONS, &T::chance, OPTIONAL, ANY, nullptr},
    {kState::ON_EXIT_ACTIONS, &T::transitionTo, FORBIDDEN, ANY,
     "You can not specify state transitions in OnExitActions, the state transition has already been selected "
     "by "
     "this stage"},
    {kState::ON_EXIT_ACTIONS, &T::numberOfUses, FORBIDDEN, ANY,
     "You can not specify a numberOfUses for OnExitActions items - these items are only ever fired once so "
     "the "
     "condition makes little sense."},

    {kState::STATE_TRANSITIONS, &T::play, FORBIDDEN, VISUAL, VISUAL_PLAY},
    {kState::STATE_TRANSITIONS, &T::play, FORBIDDEN, CLASSIC, CLASSIC_PLAY},
    {kState::STATE_TRANSITIONS, &T::ifEvent, OPTIONAL, ANY, nullptr},
    {kState::STATE_TRANSITIONS, &T::chance, FORBIDDEN, ANY,
     "You can not specify chance conditions in ImmediateStateTransitions. This is a limitation enforced so "
     "that "
     "checking state transitions only needs to be done when a property or variable changes, or an event is "
     "received. Otherwise all items with chance condition would have to be evaluated each tick."},
    {kState::STATE_TRANSITIONS, &T::transitionTo, REQUIRED, ANY, TRANSITION_REQUIRED},
    {kState::STATE_TRANSITIONS, &T::numberOfUses, FORBIDDEN, ANY,
     "You can not specify a numberOfUses for StateTransitions items - these items are only ever fired once "
     "so the "
     "condition makes little sense."},

    {kState::END_OF_STATE_TRANSITIONS, &T::play, FORBIDDEN, VISUAL, VISUAL_PLAY},
    {kState::END_OF_STATE_TRANSITIONS, &T::play, FORBIDDEN, CLASSIC, CLASSIC_PLAY},
    {kState::END_OF_STATE_TRANSITIONS, &T::ifEvent, OPTIONAL, ANY, nullptr},
    {kState::END_OF_STATE_TRANSITIONS, &T::chance, OPTIONAL, ANY, nullptr},
    {kState::END_OF_STATE_TRANSITIONS, &T::transitionTo, REQUIRED, ANY, TRANSITION_REQUIRED},
    {kState::END_OF_STATE_TRANSITIONS, &T::numberOfUses, FORBIDDEN, ANY,
     "You can not specify a numberOfUses for EndOfStateTransitions items - these items are only ever fired "
     "once so "
     "the condition makes little sense."},
};

// Both markers are read once, before the officer is changed. The table holds no row for either
// marker key, so adding rules doesn't alter the answer.
void addItemRules(kRuleOfficer& officer, std::int32_t section)
{
    const bool isVisual = visual(officer);
    const bool isClassic = classic(officer);
    for (const tItemRule& rule : ITEM_RULES)
        if (rule.section == section &&
            (rule.when == ANY || (rule.when == VISUAL && isVisual) || (rule.when == CLASSIC && isClassic)))
            officer.addInclusionRule(*rule.key, static_cast<R::keInclusionRule>(rule.rule), rule.output);
}
} // namespace

// This and the five functions below share one signature so that RULES in createFromXML can hold
// them as plain function pointers. They add to whatever state the officer is in, and the push and
// pop are left to the caller.
void kStateItem::setAnimationOptionsItemruleOfficer(kRuleOfficer& officer)
{
    addItemRules(officer, kState::ANIMATION_OPTIONS);
}

void kStateItem::setOnEnterActionsItemruleOfficer(kRuleOfficer& officer)
{
    addItemRules(officer, kState::ON_ENTER_ACTIONS);
}

void kStateItem::setOnExitActionsItemruleOfficer(kRuleOfficer& officer)
{
    addItemRules(officer, kState::ON_EXIT_ACTIONS);
}

void kStateItem::setEventBasedActionsItemruleOfficer(kRuleOfficer& officer)
{
    addItemRules(officer, kState::EVENT_BASED_ACTIONS);
}

void kStateItem::setStateTransitionsItemruleOfficer(kRuleOfficer& officer)
{
    addItemRules(officer, kState::STATE_TRANSITIONS);
}

void kStateItem::setEndOfStateTransitionsItemruleOfficer(kRuleOfficer& officer)
{
    addItemRules(officer, kState::END_OF_STATE_TRANSITIONS);
}
