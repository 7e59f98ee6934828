/*
 * Builds a state from its XML element and then runs it against an owner's working data. Loading
 * settles the type first, which registers rules with the officer; the sections are then checked
 * against those rules while their items are created. A state copied from a parent starts with the
 * parent's items, which its own sections replace or extend. At run time the item lists are walked
 * in order and an item's condition is tested before its action. Updating and exiting both run the
 * event-based actions before their own lists.
 */
#include "framework/StateSystem/kStateEngineSystem_State.h"

#include <cstring>

#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "framework/StateSystem/kStateEngineSystem_StateItem.h"
#include "framework/StateSystem/kStateEngineSystem_Tokens.h"

using T = kStateSystemTokens;

namespace
{
const char* const DEBUG_OUTPUT_SECTION_PREFIX = "- Section: ";
const char* const DEBUG_OUTPUT_ITEM_PREFIX = "- Item Number: ";

// Indexed by eSection, so the order here must follow the enum: the three action sections share one
// tag, and so do the two transition sections.
const char* const ITEM_TAGS[kState::SECTION_COUNT] = {"Animation", "Action",          "Action",
                                                      "Action",    "StateTransition", "StateTransition"};

bool sameTag(const kXmlElement* element, const char* tag)
{
    return element->Value() && std::strcmp(element->Value(), tag) == 0;
}

kString numbered(const char* prefix, std::int32_t number)
{
    kString text;
    text.printf("%s%d", prefix, static_cast<int>(number));
    return text;
}
// The rules each state type registers for its sections, and the marker
// that tells the item rules which type of state they are in.
enum eRuleKind
{
    INCLUSION,
    QUANTITY,
    DEFAULT
};
// value holds a constant from whichever officer enum kind selects, which is why it is cast back
// when the rule is registered.
struct tTypeRule
{
    kState::eType type;
    std::int32_t section; // -1: the key is the marker
    const kToken* marker;
    eRuleKind kind;
    std::int32_t value;
    const char* output;
};

constexpr std::int32_t FORBIDDEN = kRuleOfficer::INCLUSION_FORBIDDEN;
constexpr std::int32_t REQUIRED = kRuleOfficer::INCLUSION_REQUIRED;
constexpr std::int32_t AT_LEAST_ONE = kRuleOfficer::QUANTITY_AT_LEAST_ONE_ITEM;
constexpr std::int32_t ONE_UNCONDITIONAL = kRuleOfficer::DEFAULT_ONE_WITHOUT_CONDITIONS;
const char* const ONE_UNCONDITIONAL_END =
    "Of the StateTransitions listed in EndOfStateTransitions, there must be at least one without conditions";

// A section without a row for a type gets no rule from it: a visual state may fill
// STATE_TRANSITIONS or leave it out. The marker rows carry no text, so their violation output is
// null.
const tTypeRule TYPE_RULES[] = {
    {kState::TYPE_CLASSIC, kState::ANIMATION_OPTIONS, nullptr, INCLUSION, FORBIDDEN,
     "AnimationOptions can not be specified for classic type states, as classic types are not linked to an "
     "animation"},
    {kState::TYPE_CLASSIC, kState::STATE_TRANSITIONS, nullptr, INCLUSION, REQUIRED,
     "StateTransitions must be specified for classic type states, otherwise this state would be a dead end"},
    {kState::TYPE_CLASSIC, kState::STATE_TRANSITIONS, nullptr, QUANTITY, AT_LEAST_ONE,
     "You must specify at least one StateTransition for classic type states, otherwise this state would be a "
     "dead "
     "end"},
    {kState::TYPE_CLASSIC, kState::END_OF_STATE_TRANSITIONS, nullptr, INCLUSION, FORBIDDEN,
     "EndOfStateTransitions can not be specified for classic type states, as classic types are not linked to "
     "an "
     "animation and they don't guarantee a state end"},
    {kState::TYPE_CLASSIC, -1, &T::ClassicStateItemRules, INCLUSION, REQUIRED, nullptr},
    {kState::TYPE_VISUAL, kState::ANIMATION_OPTIONS, nullptr, INCLUSION, REQUIRED,
     "AnimationOptions must be specified for visual states"},
    {kState::TYPE_VISUAL, kState::ANIMATION_OPTIONS, nullptr, QUANTITY, AT_LEAST_ONE,
     "You must specify at least one Animation in the AnimationOptions section for visual states"},
    {kState::TYPE_VISUAL, kState::ANIMATION_OPTIONS, nullptr, DEFAULT, ONE_UNCONDITIONAL,
     "Of the Animations listed in AnimationOptions, there must be at least one without conditions"},
    {kState::TYPE_VISUAL, kState::END_OF_STATE_TRANSITIONS, nullptr, INCLUSION, REQUIRED,
     "EndOfStateTransitions must be specified for visual states"},
    {kState::TYPE_VISUAL, kState::END_OF_STATE_TRANSITIONS, nullptr, QUANTITY, AT_LEAST_ONE,
     "You must specify at least one StateTransition in the EndOfStateTransitions section for visual states"},
    {kState::TYPE_VISUAL, kState::END_OF_STATE_TRANSITIONS, nullptr, DEFAULT, ONE_UNCONDITIONAL,
     ONE_UNCONDITIONAL_END},
    {kState::TYPE_VISUAL, -1, &T::VisualStateItemRules, INCLUSION, REQUIRED, nullptr},
    {kState::TYPE_TRANSITIONAL, kState::ANIMATION_OPTIONS, nullptr, INCLUSION, FORBIDDEN,
     "AnimationOptions can not be specified for transitional type states, as transitional types are not "
     "linked to "
     "an animation and end immediately"},
    {kState::TYPE_TRANSITIONAL, kState::STATE_TRANSITIONS, nullptr, INCLUSION, FORBIDDEN,
     "StateTransitions can not be specified for transitional type states, as transitional types are ended "
     "immediately. Use EndOfStateTransitions instead for state transition items instead."},
    {kState::TYPE_TRANSITIONAL, kState::END_OF_STATE_TRANSITIONS, nullptr, INCLUSION, REQUIRED,
     "EndOfStateTransitions must be specified for transitional type states, as transitional types guarantee "
     "an "
     "immediate state end and are supposed to wholly executed and transitioned from in a single tick."},
    {kState::TYPE_TRANSITIONAL, kState::END_OF_STATE_TRANSITIONS, nullptr, QUANTITY, AT_LEAST_ONE,
     "You must specify at least one StateTransition in the EndOfStateTransitions section for transitional "
     "states"},
    {kState::TYPE_TRANSITIONAL, kState::END_OF_STATE_TRANSITIONS, nullptr, DEFAULT, ONE_UNCONDITIONAL,
     ONE_UNCONDITIONAL_END},
    {kState::TYPE_TRANSITIONAL, -1, &T::TransitionalStateItemRules, INCLUSION, REQUIRED, nullptr},
};
} // namespace

const char* kState::sectionName(std::int32_t section)
{
    return T::sections[section].str();
}

const char* kState::itemTag(std::int32_t section)
{
    return ITEM_TAGS[section];
}

// The base is default-constructed, not copied, and m_complete starts out true. Copying goes on
// after an item fails, so the caller has to test isComplete() before relying on the result.
kState::kState(const kState& other)
    : kPooledObject(), m_name(other.m_name), m_type(other.m_type), m_kind(other.m_kind),
      m_debug(other.m_debug)
{
    for (std::int32_t s = 0; s < SECTION_COUNT; ++s)
    {
        for (const kStateItem* item : other.m_sections[s])
        {
            kStateItem* copy = new (item->getHeap()) kStateItem(*item);
            if (copy && !copy->isComplete())
            {
                delete copy;
                copy = nullptr;
            }
            // A null copy skips add. If add fails, the section has not taken the pointer, so it is
            // deleted here; deleting null does nothing.
            if (!copy || !m_sections[s].add(copy))
            {
                delete copy;
                m_complete = false;
            }
        }
    }
}

kState::~kState()
{
    for (std::int32_t s = 0; s < SECTION_COUNT; ++s)
        clearSection(s);
}

// The state owns the items behind these plain pointers. The list is emptied as well because
// loading refills it, and stale pointers would be deleted a second time later.
void kState::clearSection(std::int32_t section)
{
    for (kStateItem* item : m_sections[section])
        delete item;
    m_sections[section].clear();
}

// The type is read first because it registers the rules the sections look up. The first failure
// stops the reading, but there is a single way out, so popState matches pushState either way and
// this state's rules do not linger.
bool kState::createFromXML(kXmlElement* element, const kiStateEngineCommonData& data, kRuleOfficer& officer)
{
    officer.pushState();
    bool ok = processStateTagAttributes(element, officer);
    for (std::int32_t s = 0; ok && s < SECTION_COUNT; ++s)
    {
        if (!processStateSectionTags(s, element, data, officer))
        {
            // Added after the section's own messages so that it lands above them: a fault in the
            // second child reads as the section line, then "- Item Number: 2", then the cause.
            officer.addErrorOutput(kString(DEBUG_OUTPUT_SECTION_PREFIX) + sectionName(s));
            ok = false;
        }
    }
    officer.popState();
    return ok;
}

bool kState::processStateTagAttributes(kXmlElement* element, kRuleOfficer& officer)
{
    const char* type = element->Attribute(T::type.str());
    const std::int32_t typeRule = officer.getInclusionRule(T::type);
    if (type && typeRule == kRuleOfficer::INCLUSION_FORBIDDEN)
    {
        officer.addErrorOutput(officer.getInclusionRuleViolationOutput(T::type));
        return false;
    }
    if (!type && typeRule == kRuleOfficer::INCLUSION_REQUIRED)
    {
        officer.addErrorOutput(officer.getInclusionRuleViolationOutput(T::type));
        return false;
    }
    // Without the attribute, m_type keeps its value, which in a copied state is the parent's type.
    // Lowercasing makes "Visual" match "visual" in the table below.
    if (type)
    {
        kString lowered(type);
        lowered.lowercase();
        m_type = lowered;
    }

    static const struct
    {
        const char* name;
        eType kind;
    } TYPES[] = {{"classic", TYPE_CLASSIC}, {"visual", TYPE_VISUAL}, {"transitional", TYPE_TRANSITIONAL}};
    // A copied kind is dropped and worked out again from the name, so a state that overrides its
    // parent's type cannot keep the old kind.
    m_kind = TYPE_UNSET;
    for (const auto& t : TYPES)
        if (m_type == t.name)
            m_kind = t.kind;
    if (m_kind == TYPE_UNSET)
    {
        officer.addErrorOutput(
            kString("Error - State named ") + m_name.str() + " uses unrecognised type " + m_type.str() +
            ". Valid types are classic (non-visual and can last forever), visual (linked to "
            "an animations lifespan) and transitional (non-visual and ends immediately)");
        return false;
    }
    // These rules go into the scope opened by createFromXML and vanish at its popState. Being the
    // newest, they win over older rules for the same key.
    for (const tTypeRule& rule : TYPE_RULES)
    {
        if (rule.type != m_kind)
            continue;
        const kToken& key = rule.section >= 0 ? T::sections[rule.section] : *rule.marker;
        if (rule.kind == INCLUSION)
            officer.addInclusionRule(key, static_cast<kRuleOfficer::keInclusionRule>(rule.value),
                                     rule.output);
        else if (rule.kind == QUANTITY)
            officer.addQuantityRule(key, static_cast<kRuleOfficer::keQuantityRule>(rule.value), rule.output);
        else
            officer.addDefaultRule(key, static_cast<kRuleOfficer::keDefaultRule>(rule.value), rule.output);
    }
    kXMLUtil::parseXMLBool(*element, T::debug.str(), m_debug, false);
    return true;
}

bool kState::processStateSectionTags(std::int32_t section, kXmlElement* element,
                                     const kiStateEngineCommonData& data, kRuleOfficer& officer)
{
    const kToken& key = T::sections[section];
    ktArray<kStateItem*>& items = m_sections[section];
    kXmlElement* sectionElement = element->FirstChildElement(key.str());
    const std::int32_t inclusion = officer.getInclusionRule(key);
    if (!sectionElement)
    {
        // Inherited items satisfy a required section that the element leaves out, and the section
        // then keeps them unchanged.
        if (inclusion == kRuleOfficer::INCLUSION_REQUIRED && items.isEmpty())
        {
            officer.addErrorOutput(officer.getInclusionRuleViolationOutput(key));
            return false;
        }
        return true;
    }
    if (inclusion == kRuleOfficer::INCLUSION_FORBIDDEN)
    {
        officer.addErrorOutput(officer.getInclusionRuleViolationOutput(key));
        return false;
    }
    const std::int32_t quantity = officer.getQuantityRule(key);
    const bool hasItem = sectionElement->FirstChildElement(ITEM_TAGS[section]) != nullptr;
    if ((hasItem && quantity == kRuleOfficer::QUANTITY_NONE) ||
        (!hasItem &&
         (quantity == kRuleOfficer::QUANTITY_AT_LEAST_ONE ||
          quantity == kRuleOfficer::QUANTITY_AT_LEAST_ONE_ITEM) &&
         items.isEmpty()))
    {
        officer.addErrorOutput(officer.getQuantityRuleViolationOutput(key));
        return false;
    }
    // Inherited items survive only if the section holds the marker element somewhere among its
    // children. This is settled before the loop, which inserts new items around them.
    if (!sectionElement->FirstChildElement(T::InheritParentSectionItems.str()))
        clearSection(section);

    // insertAt is the place for the next item. With inherited P1 and P2 and the children A,
    // marker, B: A goes to 0, giving A, P1, P2; the marker moves insertAt from 1 to 3; B goes to
    // 3, giving A, P1, P2, B. The order matters because transitions and animations are tried from
    // the front. number counts child elements from 1, the marker included, so B is item 3.
    std::int32_t insertAt = 0;
    std::int32_t number = 0;
    for (kXmlElement* child = sectionElement->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        ++number;
        if (sameTag(child, ITEM_TAGS[section]))
        {
            kStateItem* item = new (getHeap()) kStateItem();
            if (!item)
            {
                officer.addErrorOutput("Unable to allocate enough memory for a new state item");
                return false;
            }
            // The section owns the item only once insertAt has succeeded; until then a failure has
            // to delete it here.
            if (!item->createFromXML(child, officer, data, section))
            {
                officer.addErrorOutput(numbered(DEBUG_OUTPUT_ITEM_PREFIX, number));
                delete item;
                return false;
            }
            if (!items.insertAt(insertAt, item))
            {
                delete item;
                officer.addErrorOutput("Unable to allocate enough memory for a new state item");
                return false;
            }
            ++insertAt;
        }
        else if (sameTag(child, T::InheritParentSectionItems.str()))
            insertAt = items.getCount();
        else
        {
            // An element the section does not read (a StateTransition
            // written among the enter actions, a misspelt Action) would
            // otherwise vanish from the state without a word: the author
            // is told where it stands.
            kString message;
            message.printf("Unexpected element <%s> - the items of %s are <%s> elements; this element would "
                           "be ignored",
                           child->Value() ? child->Value() : "", key.str(), ITEM_TAGS[section]);
            officer.addErrorOutput(message);
            kString line;
            line.printf("- Line: %d", child->Row());
            officer.addErrorOutput(line);
            officer.addErrorOutput(numbered(DEBUG_OUTPUT_ITEM_PREFIX, number));
            return false;
        }
    }

    if (officer.getDefaultRule(key) == kRuleOfficer::DEFAULT_ONE_WITHOUT_CONDITIONS)
    {
        // Tests the finished list, inherited items included, which is why it waits until after the
        // loop. An empty list has no unconditional item and fails too.
        bool unconditional = false;
        for (const kStateItem* item : items)
            unconditional = unconditional || !item->hasConditions();
        if (!unconditional)
        {
            officer.addErrorOutput(officer.getDefaultRuleViolationOutput(key));
            return false;
        }
    }
    // The code above reads just the first element with this name, so a repeat is rejected instead
    // of being passed over.
    if (sectionElement->NextSiblingElement(key.str()))
    {
        officer.addErrorOutput("Each section may only be specified once per state");
        return false;
    }
    return true;
}

// The entered event is recorded before any condition is tested, and _FIRST_TICK only after the
// entry work is done. A transitional state is ended from inside this call, also before
// _FIRST_TICK.
void kState::enterState(kStateEngineWorkingData& wd) const
{
    wd.recordEvent(T::_STATE_ENTERED);
    for (const kStateItem* item : m_sections[ON_ENTER_ACTIONS])
        if (item->conditionTrue(wd))
            item->action(wd);
    if (m_kind == TYPE_VISUAL)
    {
        // Only the first animation whose condition holds has its action run, whatever that action
        // returns. An item without conditions therefore hides the ones listed after it.
        for (const kStateItem* item : m_sections[ANIMATION_OPTIONS])
        {
            if (item->conditionTrue(wd))
            {
                item->action(wd);
                break;
            }
        }
    }
    else if (m_kind == TYPE_TRANSITIONAL)
        endState(wd);
    wd.recordEvent(T::_FIRST_TICK);
}

// An item is recorded as used only when its condition held and its action returned true. There is
// no early exit, so several items can act in one pass.
void kState::runEventBasedActions(kStateEngineWorkingData& wd) const
{
    for (const kStateItem* item : m_sections[EVENT_BASED_ACTIONS])
        if (item->conditionTrue(wd) && item->action(wd))
            wd.recordActionStateItemUsed(item);
}

// Event-based actions run before the transitions are looked at. The first transition whose
// condition holds ends the search even if its action returns false, unlike in endState.
void kState::update(kStateEngineWorkingData& wd) const
{
    runEventBasedActions(wd);
    for (const kStateItem* item : m_sections[STATE_TRANSITIONS])
    {
        if (item->conditionTrue(wd))
        {
            item->action(wd);
            return;
        }
    }
}

// Returns true once an end transition has acted; one whose action returns false is passed over and
// the next is tried. A classic state returns false at once, and a visual state records its
// finished event before the conditions are tested.
bool kState::endState(kStateEngineWorkingData& wd) const
{
    if (m_kind == TYPE_CLASSIC)
        return false;
    if (m_kind == TYPE_VISUAL)
        wd.recordEvent(T::_VISUAL_STATE_FINISHED);
    for (const kStateItem* item : m_sections[END_OF_STATE_TRANSITIONS])
        if (item->conditionTrue(wd) && item->action(wd))
            return true;
    return false;
}

// The exit event is recorded first, so the event-based actions get a pass with it already in the
// working data before the exit actions run.
void kState::exitState(kStateEngineWorkingData& wd) const
{
    wd.recordEvent(T::_STATE_EXITED);
    runEventBasedActions(wd);
    for (const kStateItem* item : m_sections[ON_EXIT_ACTIONS])
        if (item->conditionTrue(wd))
            item->action(wd);
}

// Stops at the first invalid item. i + 1 is the place in the stored list, inherited items
// included, whereas the number given during loading counts child elements.
bool kState::validateItems(const kiStateEngineCommonData& data, kRuleOfficer& officer) const
{
    for (std::int32_t s = 0; s < SECTION_COUNT; ++s)
    {
        const ktArray<kStateItem*>& items = m_sections[s];
        for (std::int32_t i = 0; i < items.getCount(); ++i)
        {
            if (items[i]->isValid(data, officer))
                continue;
            officer.addErrorOutput(numbered(DEBUG_OUTPUT_ITEM_PREFIX, i + 1));
            officer.addErrorOutput(kString(DEBUG_OUTPUT_SECTION_PREFIX) + sectionName(s));
            return false;
        }
    }
    return true;
}
