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
const ktStateItemKind<kStateItemCondition> CONDITION_KINDS[] = {
    {"ifVariable", &kStateItemVariableCondition::creator},
    {"chance", &kStateItemRandomCondition::creator},
    {"ifEvent", &kStateItemEventCondition::creator},
    {"numberOfUses", &kStateItemNumberOfUsesCondition::creator},
    {"eventOrder", &kStateItemEventOrderCondition::creator},
};
const ktStateItemKind<kStateItemAction> ACTION_KINDS[] = {
    {"sendMessage", &kStateItemMessageAction::creator},
    {"play", &kStateItemAnimationAction::creator},
    {"transitionTo", &kStateItemTransitionAction::creator},
    {"setVariable", &kStateItemSetVariableAction::creator},
};

template <class KIND, std::size_t N>
KIND* (*findCreator(const ktStateItemKind<KIND> (&kinds)[N], const char* name))(kABCHeap&)
{
    for (const ktStateItemKind<KIND>& kind : kinds)
        if (std::strcmp(kind.name, name) == 0)
            return kind.creator;
    return nullptr;
}

template <class OTHER, std::size_t N>
bool belongsToOther(const ktStateItemKind<OTHER> (&kinds)[N], const char* name)
{
    return findCreator(kinds, name) != nullptr;
}

// One attribute through one holder: forbidden attributes are reported
// whichever holder they belong to (the condition holder reads first), the
// other holder's names are passed over, anything else is misspelt.
template <class KIND, std::size_t N, class OTHER, std::size_t M>
bool extractKind(const ktStateItemKind<KIND> (&kinds)[N], const ktStateItemKind<OTHER> (&others)[M],
                 kXmlAttribute* attribute, const kiStateEngineCommonData& data, kRuleOfficer& officer,
                 kABCHeap& heap, ktArray<KIND*>& into)
{
    const char* name = attribute->Name() ? attribute->Name() : "";
    const kToken key(name);
    if (officer.getInclusionRule(key) == R::INCLUSION_FORBIDDEN)
    {
        const char* output = officer.getInclusionRuleViolationOutput(key);
        officer.addErrorOutput(output ? output : "");
        return false;
    }
    auto creator = findCreator(kinds, name);
    if (!creator)
    {
        if (belongsToOther(others, name))
            return true;
        officer.addErrorOutput(kString("Invalid attribute '") + name +
                               "' - the state engine doesn't recognise it. Please check your spelling.");
        return false;
    }
    KIND* kind = creator(heap);
    if (!kind)
        return false;
    if (!kind->createFromXML(attribute, data, officer))
    {
        officer.addErrorOutput(kString("- Attribute: ") + name);
        delete kind;
        return false;
    }
    if (!into.add(kind))
    {
        delete kind;
        return false;
    }
    return true;
}

template <class KIND>
void destroyAll(ktArray<KIND*>& kinds)
{
    for (KIND* kind : kinds)
        delete kind;
    kinds.clear();
}

// Clones every kind into a new holder; null (nothing leaked) when any
// allocation fails.
template <class HOLDER, class KIND>
HOLDER* cloneHolder(const HOLDER& from, const ktArray<KIND*>& kinds, ktArray<KIND*> HOLDER::*member)
{
    HOLDER* copy = new (from.getHeap()) HOLDER();
    if (!copy)
        return nullptr;
    for (const KIND* kind : kinds)
    {
        KIND* clone = kind->clone();
        if (!clone || !(copy->*member).add(clone))
        {
            delete clone;
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

bool visual(const kRuleOfficer& officer)
{
    return officer.getInclusionRule(T::VisualStateItemRules) == R::INCLUSION_REQUIRED;
}
bool classic(const kRuleOfficer& officer)
{
    return officer.getInclusionRule(T::ClassicStateItemRules) == R::INCLUSION_REQUIRED;
}

const char* const VISUAL_PLAY = "In a visual state, you can only set the animation to play in animation items";
const char* const CLASSIC_PLAY =
    "In a classic state, you can only use the 'play' action in onEnterActions and EventBasedActions";
const char* const TRANSITION_REQUIRED = "You must specify a state transition with the transitionTo attribute";
} // namespace

// ---- composites ----------------------------------------------------------

kStateItemCompositeCondition::~kStateItemCompositeCondition()
{
    destroyAll(m_conditions);
}

bool kStateItemCompositeCondition::createFromXML(kXmlElement* element, const kiStateEngineCommonData& data,
                                                 kRuleOfficer& officer)
{
    for (kXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (!extractCondition(a, data, officer))
            return false;
    return true;
}

bool kStateItemCompositeCondition::extractCondition(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                                                    kRuleOfficer& officer)
{
    return extractKind(CONDITION_KINDS, ACTION_KINDS, attribute, data, officer, getHeap(), m_conditions);
}

bool kStateItemCompositeCondition::isTrue(const kStateEngineWorkingData& wd, std::int32_t uses) const
{
    for (const kStateItemCondition* condition : m_conditions)
        if (!condition->isTrue(wd, uses))
            return false;
    return true;
}

bool kStateItemCompositeCondition::isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const
{
    for (const kStateItemCondition* condition : m_conditions)
        if (!condition->isValid(data, officer))
            return false;
    return true;
}

kStateItemCompositeCondition* kStateItemCompositeCondition::clone() const
{
    return cloneHolder(*this, m_conditions, &kStateItemCompositeCondition::m_conditions);
}

kStateItemCompositeAction::~kStateItemCompositeAction()
{
    destroyAll(m_actions);
}

bool kStateItemCompositeAction::createFromXML(kXmlElement* element, const kiStateEngineCommonData& data,
                                              kRuleOfficer& officer)
{
    for (kXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (!extractAction(a, data, officer))
            return false;
    return true;
}

bool kStateItemCompositeAction::extractAction(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                                              kRuleOfficer& officer)
{
    return extractKind(ACTION_KINDS, CONDITION_KINDS, attribute, data, officer, getHeap(), m_actions);
}

bool kStateItemCompositeAction::doAction(kStateEngineWorkingData& wd) const
{
    for (const kStateItemAction* action : m_actions)
        if (!action->doAction(wd))
            return false;
    return true;
}

bool kStateItemCompositeAction::isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const
{
    for (const kStateItemAction* action : m_actions)
        if (!action->isValid(data, officer))
            return false;
    return true;
}

kStateItemCompositeAction* kStateItemCompositeAction::clone() const
{
    return cloneHolder(*this, m_actions, &kStateItemCompositeAction::m_actions);
}

// ---- items ---------------------------------------------------------------

kStateItem::kStateItem(const kStateItem& other) : kPooledObject()
{
    if (other.m_condition)
    {
        m_condition = other.m_condition->clone();
        m_complete = m_condition != nullptr;
    }
    if (other.m_action)
    {
        m_action = other.m_action->clone();
        m_complete = m_complete && m_action != nullptr;
    }
}

kStateItem::~kStateItem()
{
    delete m_condition;
    delete m_action;
}

bool kStateItem::createFromXML(kXmlElement* element, kRuleOfficer& officer, const kiStateEngineCommonData& data,
                               std::int32_t section)
{
    static void (*const RULES[kState::SECTION_COUNT])(kRuleOfficer&) = {
        &setAnimationOptionsItemruleOfficer, &setOnEnterActionsItemruleOfficer,
        &setOnExitActionsItemruleOfficer,    &setEventBasedActionsItemruleOfficer,
        &setStateTransitionsItemruleOfficer, &setEndOfStateTransitionsItemruleOfficer,
    };
    officer.pushState();
    if (section >= 0 && section < kState::SECTION_COUNT)
        RULES[section](officer);
    else
        officer.addErrorOutput("section has no ruleOfficer mapped for it");

    bool ok = false;
    m_condition = new (getHeap()) kStateItemCompositeCondition();
    if (m_condition && m_condition->createFromXML(element, data, officer))
    {
        if (m_condition->conditionsCount() == 0)
        {
            delete m_condition;
            m_condition = nullptr;
        }
        m_action = new (getHeap()) kStateItemCompositeAction();
        if (m_action && m_action->createFromXML(element, data, officer))
        {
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

bool kStateItem::conditionTrue(kStateEngineWorkingData& wd) const
{
    return !m_condition || m_condition->isTrue(wd, wd.actionStateItemUsageCount(this));
}

bool kStateItem::action(kStateEngineWorkingData& wd) const
{
    return !m_action || m_action->doAction(wd);
}

bool kStateItem::isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const
{
    return (!m_condition || m_condition->isValid(data, officer)) && (!m_action || m_action->isValid(data, officer));
}

void kStateItem::setAnimationOptionsItemruleOfficer(kRuleOfficer& officer)
{
    officer.addInclusionRule(T::play, R::INCLUSION_REQUIRED,
                             "You must specify an animation to play with the play attribute");
    officer.addInclusionRule(T::ifEvent, R::INCLUSION_FORBIDDEN,
                             "You can not use event conditionals for animations - no events will be reached when "
                             "this test is made");
    officer.addInclusionRule(T::chance, R::INCLUSION_OPTIONAL, nullptr);
    officer.addInclusionRule(T::transitionTo, R::INCLUSION_FORBIDDEN,
                             "You can not specify state transitions in animation options");
    officer.addInclusionRule(T::numberOfUses, R::INCLUSION_FORBIDDEN,
                             "You can not specify a numberOfUses for AnimationOptions items - these items are only "
                             "ever fired once so the condition makes little sense.");
    if (visual(officer))
        officer.addInclusionRule(T::LoopAnimations, R::INCLUSION_FORBIDDEN, nullptr);
}

void kStateItem::setOnEnterActionsItemruleOfficer(kRuleOfficer& officer)
{
    const bool isVisual = visual(officer);
    if (isVisual)
        officer.addInclusionRule(T::play, R::INCLUSION_FORBIDDEN, VISUAL_PLAY);
    officer.addInclusionRule(T::ifEvent, R::INCLUSION_FORBIDDEN,
                             "You can not use event conditionals for OnEnterActions - no events will be reached "
                             "when this test is made");
    officer.addInclusionRule(T::chance, R::INCLUSION_OPTIONAL, nullptr);
    officer.addInclusionRule(T::transitionTo, R::INCLUSION_FORBIDDEN,
                             "You can not specify state transitions in OnEnterActions");
    officer.addInclusionRule(T::numberOfUses, R::INCLUSION_FORBIDDEN,
                             "You can not specify a numberOfUses for OnEnterActions items - these items are only "
                             "ever fired once so the condition makes little sense.");
    if (isVisual)
        officer.addInclusionRule(T::LoopAnimations, R::INCLUSION_FORBIDDEN, nullptr);
}

void kStateItem::setEventBasedActionsItemruleOfficer(kRuleOfficer& officer)
{
    const bool isVisual = visual(officer);
    if (isVisual)
        officer.addInclusionRule(T::play, R::INCLUSION_FORBIDDEN, VISUAL_PLAY);
    officer.addInclusionRule(T::ifEvent, R::INCLUSION_OPTIONAL, nullptr);
    officer.addInclusionRule(
        T::chance, R::INCLUSION_FORBIDDEN,
        "You can not specify chance conditions in EventBasedActions. This is a limitation enforced so that checking "
        "actions only needs to be done when a property or variable changes, or an event is received. Otherwise all "
        "items with chance condition would have to be evaluated each tick.");
    officer.addInclusionRule(
        T::ifEvent, R::INCLUSION_REQUIRED,
        "You must specify an ifEvent for EventBasedActions. This is a limitation enforced so that firing actions only "
        "needs to be done when an event is received. Otherwise all items with true chance condition would have to be "
        "executed each tick, and this is not only slow and overkill but also means the code is then frame rate "
        "dependent. If you don't want to have to pass an event in to execute this condition (and it only needs to "
        "fire once), use the special system event '_STATE_BEGUN' which is created when a state enters. If you need "
        "an action fired every tick, have the state engine owner pass the event in every tick.");
    officer.addInclusionRule(T::transitionTo, R::INCLUSION_FORBIDDEN,
                             "You can not specify state transitions in EventBasedActions, use the StateTransitions "
                             "sections for specifying state transitions.");
    officer.addInclusionRule(T::numberOfUses, R::INCLUSION_OPTIONAL, nullptr);
    if (isVisual)
        officer.addInclusionRule(T::LoopAnimations, R::INCLUSION_FORBIDDEN, nullptr);
}

void kStateItem::setOnExitActionsItemruleOfficer(kRuleOfficer& officer)
{
    if (visual(officer))
        officer.addInclusionRule(T::play, R::INCLUSION_FORBIDDEN, VISUAL_PLAY);
    if (classic(officer))
        officer.addInclusionRule(T::play, R::INCLUSION_FORBIDDEN, CLASSIC_PLAY);
    officer.addInclusionRule(T::ifEvent, R::INCLUSION_OPTIONAL, nullptr);
    officer.addInclusionRule(T::chance, R::INCLUSION_OPTIONAL, nullptr);
    officer.addInclusionRule(T::transitionTo, R::INCLUSION_FORBIDDEN,
                             "You can not specify state transitions in OnExitActions, the state transition has "
                             "already been selected by this stage");
    officer.addInclusionRule(T::numberOfUses, R::INCLUSION_FORBIDDEN,
                             "You can not specify a numberOfUses for OnExitActions items - these items are only ever "
                             "fired once so the condition makes little sense.");
}

void kStateItem::setStateTransitionsItemruleOfficer(kRuleOfficer& officer)
{
    if (visual(officer))
        officer.addInclusionRule(T::play, R::INCLUSION_FORBIDDEN, VISUAL_PLAY);
    if (classic(officer))
        officer.addInclusionRule(T::play, R::INCLUSION_FORBIDDEN, CLASSIC_PLAY);
    officer.addInclusionRule(T::ifEvent, R::INCLUSION_OPTIONAL, nullptr);
    officer.addInclusionRule(
        T::chance, R::INCLUSION_FORBIDDEN,
        "You can not specify chance conditions in ImmediateStateTransitions. This is a limitation enforced so that "
        "checking state transitions only needs to be done when a property or variable changes, or an event is "
        "received. Otherwise all items with chance condition would have to be evaluated each tick.");
    officer.addInclusionRule(T::transitionTo, R::INCLUSION_REQUIRED, TRANSITION_REQUIRED);
    officer.addInclusionRule(T::numberOfUses, R::INCLUSION_FORBIDDEN,
                             "You can not specify a numberOfUses for StateTransitions items - these items are only "
                             "ever fired once so the condition makes little sense.");
}

void kStateItem::setEndOfStateTransitionsItemruleOfficer(kRuleOfficer& officer)
{
    if (visual(officer))
        officer.addInclusionRule(T::play, R::INCLUSION_FORBIDDEN, VISUAL_PLAY);
    if (classic(officer))
        officer.addInclusionRule(T::play, R::INCLUSION_FORBIDDEN, CLASSIC_PLAY);
    officer.addInclusionRule(T::ifEvent, R::INCLUSION_OPTIONAL, nullptr);
    officer.addInclusionRule(T::chance, R::INCLUSION_OPTIONAL, nullptr);
    officer.addInclusionRule(T::transitionTo, R::INCLUSION_REQUIRED, TRANSITION_REQUIRED);
    officer.addInclusionRule(T::numberOfUses, R::INCLUSION_FORBIDDEN,
                             "You can not specify a numberOfUses for EndOfStateTransitions items - these items are "
                             "only ever fired once so the condition makes little sense.");
}
