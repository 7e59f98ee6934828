/*
 * Builds the description of one state engine from an XML tree and answers lookups of its variables
 * and states by name. createFromXML drives the load in a fixed order: the included parent engine,
 * the Data section, the States section, the default state, then a check of the states' items.
 * Inherited variables are copied into this engine's own table, while inherited states stay with
 * the parent and are found by walking the m_parent chain. A failed step adds its lines to the
 * officer and returns false, and callers add lines of context as the failure travels outwards.
 * Once loaded, buildValueMaps and setDefaultDataValues hand the variables to a working data
 * object.
 */
#include "framework/StateSystem/kStateEngineSystem_CommonData.h"

#include "engine/Foundation/kFoundation_Singleton.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_Tokens.h"

using T = kStateSystemTokens;

namespace
{
const char* const DEBUG_OUTPUT_STATE_PREFIX = "- State: ";
const char* const INHERIT_OPTIONAL = "The inheritance directive 'InheritParentSectionItems' item specifies "
                                     "where to insert inherited parent items and "
                                     "is optional. If it's omitted then parent items aren't inherited.";
const char* const TYPE_FORBIDDEN =
    "Type cannot be specified when inheriting, as it must be the type of the parent";

// A missing attribute and an empty one both give the empty string, so callers can only test
// isEmpty() and cannot tell the two apart. The element itself must not be null.
kString attributeText(const kXmlElement* element, const kToken& name)
{
    const char* text = element->Attribute(name.str());
    return kString(text ? text : "");
}
} // namespace

// The states in this engine's own table are owned here. m_parent was obtained from the state
// engine system and is not deleted, and m_defaultState needs no delete of its own because it
// points into this table or an ancestor's.
kStateEngineCommonData::~kStateEngineCommonData()
{
    for (auto& entry : m_states)
        delete entry.data();
}

// Looks only in this engine's table, which is enough because loadStateData starts it as a copy of
// the parent's. An unknown name gives TYPE_NONE.
kStateEngineCommonData::keValueDataTypes kStateEngineCommonData::getVariableDatatype(const kToken& name) const
{
    const auto* entry = m_variables.find(name);
    return entry == m_variables.end() ? TYPE_NONE : entry->data().type;
}

// Permissions are bit masks, so a variable declared with "all" passes this test and the write test
// alike. An unknown name has no permission.
bool kStateEngineCommonData::variableHasInternalReadPermission(const kToken& name) const
{
    const auto* entry = m_variables.find(name);
    return entry != m_variables.end() &&
           (entry->data().internal & kStateEngineWorkingData::PERMISSION_READ) != 0;
}

bool kStateEngineCommonData::variableHasInternalWritePermission(const kToken& name) const
{
    const auto* entry = m_variables.find(name);
    return entry != m_variables.end() &&
           (entry->data().internal & kStateEngineWorkingData::PERMISSION_WRITE) != 0;
}

// Searches from this engine up through its ancestors and stops at the first match, so a state
// defined here hides one of the same name further up. Returns null when no level has it.
kState* kStateEngineCommonData::getState(const kToken& name) const
{
    for (const kStateEngineCommonData* data = this; data; data = data->m_parent)
    {
        const auto* entry = data->m_states.find(name);
        if (entry != data->m_states.end())
            return entry->data();
    }
    return nullptr;
}

// Same search as above, but also reports whether the match came from an ancestor. The flag turns
// true after the first level misses, so a state found in a grandparent gives true, and it is put
// back to false when nothing is found.
kState* kStateEngineCommonData::getState(const kString& name, bool& fromParent) const
{
    const kToken key(name);
    fromParent = false;
    for (const kStateEngineCommonData* data = this; data; data = data->m_parent)
    {
        const auto* entry = data->m_states.find(key);
        if (entry != data->m_states.end())
            return entry->data();
        fromParent = true;
    }
    fromParent = false;
    return nullptr;
}

// No recursion into m_parent is needed: the table already holds copies of the inherited variables,
// so one pass creates a value for each name.
void kStateEngineCommonData::buildValueMaps(kStateEngineWorkingData& wd) const
{
    for (const auto& entry : m_variables)
    {
        const kMetaVariable& v = entry.data();
        switch (v.type)
        {
        case TYPE_LONG:
            wd.createValue(entry.key(), v.internal, v.external, v.longValue);
            break;
        case TYPE_FLOAT:
            wd.createValue(entry.key(), v.internal, v.external, v.floatValue);
            break;
        case TYPE_TOKEN:
            wd.createValue(entry.key(), v.internal, v.external, v.tokenValue);
            break;
        // Bool variables are handled here; the three other types that convertDataTypeStringToEnum
        // can produce have their own cases.
        default:
            wd.createValue(entry.key(), v.internal, v.external, v.boolValue);
            break;
        }
    }
}

// Ancestors go first, so this engine's table has the last word. An inherited variable is set again
// with the same default at each level, because the table is a copy and loadStateData refuses a
// redeclared name.
void kStateEngineCommonData::setDefaultDataValues(kStateEngineWorkingData& wd) const
{
    if (m_parent)
        m_parent->setDefaultDataValues(wd);
    for (const auto& entry : m_variables)
    {
        const kMetaVariable& v = entry.data();
        switch (v.type)
        {
        case TYPE_LONG:
            wd.setDefaultVariableValue(entry.key(), v.longValue);
            break;
        case TYPE_FLOAT:
            wd.setDefaultVariableValue(entry.key(), v.floatValue);
            break;
        case TYPE_TOKEN:
            wd.setDefaultVariableValue(entry.key(), v.tokenValue);
            break;
        default:
            wd.setDefaultVariableValue(entry.key(), v.boolValue);
            break;
        }
    }
}

// Expects a freshly made object. A false result may leave variables and states already read in the
// tables; the destructor frees those states. A null root fails without a message.
bool kStateEngineCommonData::createFromXML(kXmlElement* root, kRuleOfficer& officer)
{
    if (!root)
        return false;
    // The parent must be in place before the sections are read: loadStateData copies its
    // variables, and states may modify or copy its states. Without an Include element m_parent is
    // left as it is.
    if (kXmlElement* include = root->FirstChildElement(T::Include.str()))
    {
        const kString file = attributeText(include, T::file);
        kStateEngineSystem* system = ktSingleton<kStateEngineSystem>::get();
        kString scratch;
        // A missing system singleton is treated like a file that failed to load. The scratch
        // string only satisfies the call and is not read afterwards.
        m_parent = system ? system->loadStateEngine(kTokenPath(file), scratch) : nullptr;
        if (!m_parent)
        {
            // The parent's own report is not ours to show, but a cycle of
            // includes is this file's fault and is named.
            if (system && !system->getIncludeCycleMessage().isEmpty())
                officer.addErrorOutput(system->getIncludeCycleMessage());
            officer.addErrorOutput(kString("Inherited state engine file ") + file + " failed to load");
            return false;
        }
    }

    // A message split over lines is one element: the parentheses say so.
    static const char* const DATA_MESSAGES[3] = {"Unable to navigate to state machine data",
                                                 "- In the Data tags",
                                                 ("The state engine data section has been specified more than "
                                                  "once. It only needs to be specified once, all "
                                                  "other data tags have been ignored.\n")};
    static const char* const STATES_MESSAGES[3] = {"Unable to navigate to states", "- In the States tags",
                                                   ("The state engine states section has been specified more "
                                                    "than once. It should only be specified once.\n")};
    // May be null at this point. The second readRootSection call below fails in that case, so
    // attributeText further down never receives a null element.
    kXmlElement* states = root->FirstChildElement(T::States.str());
    // Data comes before States so that the variables are already known when each state is read
    // with this engine as its context. If Data fails, States is not read at all.
    if (!readRootSection(root, T::Data, &kStateEngineCommonData::loadStateData, DATA_MESSAGES, officer) ||
        !readRootSection(root, T::States, &kStateEngineCommonData::loadStates, STATES_MESSAGES, officer))
        return false;

    kString defaultName = attributeText(states, T::defaultState);
    if (defaultName.isEmpty())
    {
        if (!m_parent || !m_parent->getDefaultState())
        {
            officer.addErrorOutput(
                "defaultState omitted (and we aren't inheriting one). You must specify a default "
                "state with the defaultState attribute in the States tags.");
            return false;
        }
        // Takes the parent's default by name, not by pointer, so that it is looked up again from
        // this engine. If the parent's default is "idle" and this file modifies "idle", the
        // modified copy in this table becomes the default.
        defaultName = m_parent->getDefaultState()->getName().str();
    }
    bool fromParent = false;
    m_defaultState = getState(defaultName, fromParent);
    if (!m_defaultState)
    {
        officer.addErrorOutput(
            kString("Default state ") + defaultName +
            " does not refer to a valid state in the XML. Please ensure the defaultState attribute "
            "in the States tag references a state in this state engine or the parent state "
            "engine.");
        return false;
    }
    // Items are checked only after all states are loaded, so a transition may name a state
    // declared later in the file.
    return validateItems(officer);
}

// Finds one required child section of the root and passes it to the given member function. The
// messages must come in this order: section missing, reader failed, section repeated.
bool kStateEngineCommonData::readRootSection(kXmlElement* root, const kToken& tag,
                                             bool (kStateEngineCommonData::*read)(kXmlElement*,
                                                                                  kRuleOfficer&),
                                             const char* const messages[3], kRuleOfficer& officer)
{
    kXmlElement* section = root->FirstChildElement(tag.str());
    if (!section)
    {
        officer.addErrorOutput(messages[0]);
        return false;
    }
    if (!(this->*read)(section, officer))
    {
        officer.addErrorOutput(messages[1]);
        return false;
    }
    // A repeated section is looked for after the first has been read, and it fails the load as
    // well.
    if (section->NextSiblingElement(tag.str()))
    {
        officer.addErrorOutput(messages[2]);
        return false;
    }
    return true;
}

// Checks this table's states only, each against this engine, so names resolve from here upwards.
// Stops at the first failing state and adds its name and section beneath the state's own messages.
bool kStateEngineCommonData::validateItems(kRuleOfficer& officer) const
{
    for (const auto& entry : m_states)
    {
        if (entry.data()->validateItems(*this, officer))
            continue;
        officer.addErrorOutput(kString(DEBUG_OUTPUT_STATE_PREFIX) + entry.key().str());
        officer.addErrorOutput("- In the States tags");
        return false;
    }
    return true;
}

// Fills m_variables from the Variables element and stops at the first bad entry. The element is
// required even when it has no children.
bool kStateEngineCommonData::loadStateData(kXmlElement* data, kRuleOfficer& officer)
{
    // Must happen before the loop: inserting first would lose the new entries to this assignment,
    // and inherited names would escape the duplicate check.
    if (m_parent)
        m_variables = m_parent->m_variables;
    kXmlElement* variables = data->FirstChildElement(T::Variables.str());
    if (!variables)
    {
        officer.addErrorOutput(
            "The Variables tags were not included where they were expected. They must be a child "
            "node of the Data tags, even if you don't plan on having any state engine variables.");
        return false;
    }
    for (kXmlElement* v = variables->FirstChildElement(); v; v = v->NextSiblingElement())
    {
        const char* tag = v->Value() ? v->Value() : "";
        if (T::Variable != tag)
        {
            officer.addErrorOutput(kString("The tag '") + tag + "' is invalid.");
            officer.addErrorOutput(
                "Encountered an invalid tag in the Variables tags. Only Variable tags can be used "
                "here.");
            return false;
        }
        const kToken name(attributeText(v, T::name));
        if (name.isEmpty())
        {
            officer.addErrorOutput(
                "Encountered a Property that does not specify a name. Property tags must specify a "
                "name with the name attribute.");
            return false;
        }
        // Inherited names count too. If the parent declares "speed", declaring "speed" here fails
        // the load, so an engine cannot change the type, permissions or default of an inherited
        // variable.
        if (m_variables.exists(name))
        {
            officer.addErrorOutput(kString("The variable name ") + name.str() +
                                   " is used more than once. Each Variable name must be unique.");
            return false;
        }
        kMetaVariable variable;
        const kString propertyLine = kString("- Property: ") + name.str();
        const kString internal = attributeText(v, kToken("internalPermissions"));
        const kString external = attributeText(v, kToken("externalPermissions"));
        // An omitted or empty attribute skips the conversion and leaves that permission at the
        // initial value kMetaVariable gives it. If the internal one is invalid, the external one
        // is not examined.
        if ((!internal.isEmpty() && !convertPermissionStringToEnum(internal, variable.internal, officer)) ||
            (!external.isEmpty() && !convertPermissionStringToEnum(external, variable.external, officer)))
        {
            officer.addErrorOutput(propertyLine);
            return false;
        }
        const kString type = attributeText(v, T::type);
        if (type.isEmpty())
        {
            officer.addErrorOutput(
                "Encountered a Variable that does not specify a type. All Variable tags must "
                "specify a type with the type attribute.");
            return false;
        }
        if (!convertDataTypeStringToEnum(type, variable.type, officer))
        {
            officer.addErrorOutput(propertyLine);
            return false;
        }
        // Needs variable.type to be set already, since the type decides how defaultValue is parsed
        // and which field receives it.
        readDefaultVariantValue(*v, variable);
        if (!m_variables.insert(name, variable))
            return false;
    }
    return true;
}

namespace
{
// The position of the lower-cased text among names, or -1.
std::int32_t indexOfLowered(const kString& text, const char* const* names, std::int32_t count)
{
    // Only the text is lowered, so the entries in names must be written in lower case to be found.
    kString lowered(text);
    lowered.lowercase();
    for (std::int32_t i = 0; i < count; ++i)
        if (lowered == names[i])
            return i;
    return -1;
}
} // namespace

bool kStateEngineCommonData::convertPermissionStringToEnum(const kString& text, keDataPermissionType& out,
                                                           kRuleOfficer& officer) const
{
    // The position in this table is the enum value, so the order matters; the empty first entry
    // makes "read" 1 and "write" 2. "ALL" is lowered, found at 3 and so carries both bits, while
    // "none" is found at 4 and mapped to 0 below.
    static const char* const NAMES[] = {"", "read", "write", "all", "none"};
    const std::int32_t index = indexOfLowered(text, NAMES, 5);
    if (index < 0)
    {
        officer.addErrorOutput(kString("The permission type '") + text +
                               "' is invalid. Valid values are read, write, all, or none.");
        return false;
    }
    out = static_cast<keDataPermissionType>(index == 4 ? 0 : index);
    return true;
}

bool kStateEngineCommonData::convertDataTypeStringToEnum(const kString& text, keValueDataTypes& out,
                                                         kRuleOfficer& officer) const
{
    // Must keep the order of keValueDataTypes, because the index is cast straight to the enum:
    // "Float" is lowered, found at 1 and stored as that value.
    static const char* const NAMES[] = {"int", "float", "string", "bool"};
    const std::int32_t index = indexOfLowered(text, NAMES, 4);
    if (index < 0)
    {
        officer.addErrorOutput(
            kString("Encountered a Variable that uses an unrecognised type '") + text +
            "'. Valid types are int, float and string (if you want a bool, create a Property "
            "instead).");
        return false;
    }
    out = static_cast<keValueDataTypes>(index);
    return true;
}

// Sets only the field that matches the type; buildValueMaps and setDefaultDataValues choose the
// field by the same type. The last argument of each parse call is the fallback: 0, 0.0, the empty
// token or false.
void kStateEngineCommonData::readDefaultVariantValue(kXmlElement& element, kMetaVariable& variable)
{
    const char* key = "defaultValue";
    switch (variable.type)
    {
    case TYPE_LONG:
        kXMLUtil::parseXMLInt(element, key, variable.longValue, 0);
        break;
    case TYPE_FLOAT:
        kXMLUtil::parseXMLFloat(element, key, variable.floatValue, 0.0f);
        break;
    case TYPE_TOKEN:
        kXMLUtil::parseXMLToken(element, key, variable.tokenValue, kToken());
        break;
    case TYPE_BOOL:
        kXMLUtil::parseXMLBool(element, key, variable.boolValue, false);
        break;
    default:
        break;
    }
}

// Reads states in document order and stores each before reading the next. A state can therefore
// modify or copy only one declared earlier in this file or held by an ancestor.
bool kStateEngineCommonData::loadStates(kXmlElement* states, kRuleOfficer& officer)
{
    for (kXmlElement* element = states->FirstChildElement(T::State.str()); element;
         element = element->NextSiblingElement(T::State.str()))
    {
        kState* state = getStateFromXML(element, officer);
        if (!state)
            return false;
        // A name already in this table means the later state replaces the earlier one, which is
        // deleted. The default state is resolved only after this loop, so it cannot be left
        // pointing at a replaced state.
        auto* existing = m_states.find(state->getName());
        if (existing != m_states.end())
        {
            if (existing->data() != state)
                delete existing->data();
            existing->data() = state;
        }
        else if (!m_states.insert(state->getName(), state))
        {
            // The table did not take the state, so nothing else would free it.
            delete state;
            return false;
        }
    }
    return true;
}

// Allocates from this engine's heap and returns a state that is in no table yet, so the caller
// owns it. Both a failed allocation and an incomplete copy end as null with the same message.
kState* kStateEngineCommonData::copyState(const kState& from, kRuleOfficer& officer)
{
    kState* state = new (getHeap()) kState(from);
    if (state && !state->isComplete())
    {
        delete state;
        state = nullptr;
    }
    if (!state)
        officer.addErrorOutput("Unable to allocate memory for a new state");
    return state;
}

// Produces a state in one of three ways: by modifying an existing one, by copying one under a new
// name, or from nothing. Each way sets the officer's rules for the name, type and
// InheritParentSectionItems. Only the name rule is checked here; the officer then goes on to the
// state's own createFromXML. The result is in no table and belongs to the caller, and null means
// the failure has been reported.
kState* kStateEngineCommonData::getStateFromXML(kXmlElement* element, kRuleOfficer& officer)
{
    using R = kRuleOfficer;
    const kToken name(attributeText(element, T::name));
    const kString modifies = attributeText(element, T::modifies);
    const kString copies = attributeText(element, T::copies);
    kState* state = nullptr;

    if (!modifies.isEmpty())
    {
        bool fromParent = false;
        kState* target = getState(modifies, fromParent);
        if (!target)
        {
            officer.addErrorOutput(
                "Cannot replace state, it doesn't exist in state engine or the parent state engine. "
                "Please ensure it's declared first in the XML and is spelled correctly");
            return nullptr;
        }
        // An ancestor's state is copied so that the parent engine stays unchanged. Once loadStates
        // stores the copy under the inherited name, it hides the original in lookups from this
        // engine.
        if (fromParent)
        {
            state = copyState(*target, officer);
            if (!state)
                return nullptr;
        }
        else
        {
            // Worked on in place: taken out of the table until it is read.
            m_states.remove(m_states.find(target->getName()));
            // From here the table no longer frees this state, so each failure path below has to
            // delete it.
            state = target;
        }
        officer.addInclusionRule(T::name, R::INCLUSION_FORBIDDEN,
                                 "You can't specify a state name when using modifies inheritance");
        officer.addInclusionRule(T::InheritParentSectionItems, R::INCLUSION_OPTIONAL, INHERIT_OPTIONAL);
        officer.addInclusionRule(T::type, R::INCLUSION_FORBIDDEN, TYPE_FORBIDDEN);
    }
    if (!copies.isEmpty())
    {
        // With both attributes present, the state already prepared by the modifies branch is
        // dropped, including one just taken out of this table.
        if (!modifies.isEmpty())
        {
            officer.addErrorOutput(
                "Only single inheritance allowed, and the relationship is already defined");
            delete state;
            return nullptr;
        }
        // Whether the source lies here or in an ancestor makes no difference, because copies
        // always works on a fresh state and leaves the source in place.
        kState* target = getState(kToken(copies));
        if (!target)
        {
            officer.addErrorOutput(
                "Cannot make a copy of state, it doesn't exist in state engine. Please ensure it's "
                "declared first in the XML and is spelled correctly");
            return nullptr;
        }
        state = copyState(*target, officer);
        if (!state)
            return nullptr;
        // The name may still be empty here; the required rule set next rejects that before the
        // state is read.
        state->setName(name);
        officer.addInclusionRule(T::name, R::INCLUSION_REQUIRED,
                                 "You must specify a new state name when using copies inheritance");
        officer.addInclusionRule(T::InheritParentSectionItems, R::INCLUSION_OPTIONAL, INHERIT_OPTIONAL);
        officer.addInclusionRule(T::type, R::INCLUSION_FORBIDDEN, TYPE_FORBIDDEN);
    }
    if (modifies.isEmpty() && copies.isEmpty())
    {
        officer.addInclusionRule(T::name, R::INCLUSION_REQUIRED, "You must specify a name for this state");
        officer.addInclusionRule(
            T::InheritParentSectionItems, R::INCLUSION_FORBIDDEN,
            "The inheritance directive 'InheritParentSectionItems' item is forbidden when "
            "inheritance isn't actually being used");
        officer.addInclusionRule(
            T::type, R::INCLUSION_REQUIRED,
            "Type must be specified, unless you are inheriting (as the type is automatically "
            "inherited from the parent)");
        state = new (getHeap()) kState();
        if (!state)
        {
            officer.addErrorOutput("Unable to allocate memory for a new state");
            return nullptr;
        }
        state->setName(name);
    }

    // Three name errors are possible. modifies="idle" with name="run" breaks the forbidden rule;
    // copies="idle" with name="idle" would replace the state it copies; copies="idle" or a brand
    // new state without a name breaks the required rule.
    const std::int32_t nameRule = officer.getInclusionRule(T::name);
    const char* failure = nullptr;
    if (!name.isEmpty() && nameRule == R::INCLUSION_FORBIDDEN)
        failure = officer.getInclusionRuleViolationOutput(T::name);
    else if (!name.isEmpty() && name == copies)
        failure =
            "State name can't be omitted for this state, or it can't be the same as the parents name this "
            "inheritance";
    else if (name.isEmpty() && nameRule == R::INCLUSION_REQUIRED)
        failure = officer.getInclusionRuleViolationOutput(T::name);
    if (failure)
    {
        officer.addErrorOutput(failure);
        delete state;
        return nullptr;
    }
    // For an inheriting state this reads the element on top of the content it already has. On
    // failure the name is reported before the delete, since it is read from the state.
    if (!state->createFromXML(element, *this, officer))
    {
        officer.addErrorOutput(kString(DEBUG_OUTPUT_STATE_PREFIX) + state->getName().str());
        delete state;
        return nullptr;
    }
    return state;
}
