/*
 * Turns mapping documents into trees of input actions and runs the trees of one mapping at a time.
 * Loading walks the Controller elements, parses each action's input expression with a lexer,
 * builds leaves and wrappers, and stores a resettable root under the action's name. Loading
 * chooses nothing: until selectControllerMapping() has matched the attached devices to a mapping,
 * ticks do nothing and queries answer false or zero. From then on tick() renews the chosen trees,
 * and the queries read what the last tick left. m_mappings owns the maps; m_chosen merely points
 * at one of them.
 */
#include "game/ControllerSystem/aControllerSystem_ControllerMapping.h"

#include <cstdlib>

#include "engine/External/kExternal_System.h"
#include "engine/InputSystem/kInputSystem.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "game/ControllerSystem/aControllerSystem_InputTokens.h"

namespace
{
// Token ids of the input-expression language.
enum : std::int32_t
{
    // These ids also serve as values of pending in the expression parser, where -1 means no
    // operator, so they must stay non-negative.
    TOKEN_IDENTIFIER = 0,
    TOKEN_NUMBER,
    TOKEN_SCALE,
    TOKEN_AND,
    TOKEN_OR,
    TOKEN_ADD,
    TOKEN_LE,
    TOKEN_LT,
    TOKEN_EQ,
    TOKEN_GE,
    TOKEN_GT,
};

void registerExpressionTokens(kLexer& lexer)
{
    lexer.registerToken(TOKEN_IDENTIFIER, "[\\a|_][\\w|_]*");
    // A number needs a digit before its point: "-0.5f" matches whole, while ".5" does not match.
    lexer.registerToken(TOKEN_NUMBER, "-?[0-9]+(\\.[0-9]+)?f?");
    lexer.registerToken(TOKEN_SCALE, "\\*");
    // Operators are words just as input names are. The parser tells them apart by position: it
    // asks for an identifier only where a term needs its name, and for an operator only after a
    // name or a finished term.
    lexer.registerToken(TOKEN_AND, "AND");
    lexer.registerToken(TOKEN_OR, "OR");
    lexer.registerToken(TOKEN_ADD, "ADD");
    lexer.registerToken(TOKEN_LE, "LE");
    lexer.registerToken(TOKEN_LT, "LT");
    lexer.registerToken(TOKEN_EQ, "EQ");
    lexer.registerToken(TOKEN_GE, "GE");
    lexer.registerToken(TOKEN_GT, "GT");
}

// The number just matched; the trailing "f" stops the conversion.
float lastNumber(const kLexer& lexer)
{
    return static_cast<float>(std::atof(lexer.getLastMatch().c_str()));
}

// The comparisons in the order they are tried.
struct tComparison
{
    std::int32_t token;
    aControllerMapping::keCompare compare;
};
const tComparison COMPARISONS[] = {
    {TOKEN_LE, aControllerMapping::K_COMPARE_LESS_EQUAL},
    {TOKEN_LT, aControllerMapping::K_COMPARE_LESS},
    {TOKEN_EQ, aControllerMapping::K_COMPARE_EQUAL},
    {TOKEN_GE, aControllerMapping::K_COMPARE_GREATER_EQUAL},
    {TOKEN_GT, aControllerMapping::K_COMPARE_GREATER},
};

struct tDeviceName
{
    // Held by address, so that building this table does not read tokens which another source file
    // defines and may not have constructed yet.
    const kToken* name;
    unsigned long flag;
};
const tDeviceName DEVICES[] = {
    {&aInputTokens::KEYBOARD, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::MOUSE, K_CONTROLLER_MOUSE},
    {&aInputTokens::XBOX360_CONTROLLER, K_CONTROLLER_360},
    {&aInputTokens::PS2_CONTROLLER, K_CONTROLLER_PS2},
    {&aInputTokens::WII_REMOTE, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::WII_NUNCHUK, K_CONTROLLER_WIINUNCHUK},
};

// The first child element named name; null for a null parent.
const kXmlElement* child(const kXmlNode* parent, const char* name)
{
    return parent ? parent->FirstChildElement(name) : nullptr;
}

// An attribute's text; "" when absent.
const char* attribute(const kXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    // Absent and empty attributes look alike from here on, so the loaders test for both by looking
    // at the first character.
    return text ? text : "";
}

// Null while there is no input system. The controller is looked up afresh for each use, so no
// pointer to it is kept between frames.
kInputController* controllerAt(long port)
{
    kInputSystem* input = kInputSystem::get();
    return input ? input->getController(port) : nullptr;
}

// Without an input system this is 0, and then a Controller that names any known device is left out
// of the load.
unsigned long platformSupportedFlags()
{
    kInputSystem* input = kInputSystem::get();
    return input ? input->getPlatformSupportedFlags() : 0;
}

// The new node takes the tree out of inner. If the allocation fails no constructor runs, so inner
// still owns the tree and the caller's pointer frees it.
template <class C> aInputAction* newCompare(kABCHeap& heap, ktAutoPtr<aInputAction>& inner, float threshold)
{
    return new (heap) aInputCompare<C>(inner, threshold);
}
} // namespace

aControllerMapping::kControllerMap::~kControllerMap()
{
    // The hash map stores plain pointers, so the actions have to be deleted before clear() forgets
    // them.
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it)
        delete it->data();
    m_actions.clear();
}

aControllerMapping::~aControllerMapping()
{
    for (kControllerMap* map : m_mappings)
        delete map;
    m_mappings.clear();
    m_chosen = nullptr;
}

// True means that the document was read and parsed, even if each Controller in it was then left
// out. The document is needed only during the load, because the action trees are built as separate
// objects.
bool aControllerMapping::loadControllerMappings(const kString& path, kString* report)
{
    kXmlDocument* document = readMappingFile(path, report, getHeap());
    if (document)
        loadControllerMappings(*document, report);
    delete document;
    return document != nullptr;
}

kXmlDocument* aControllerMapping::readMappingFile(const kString& path, kString* report, kABCHeap& heap)
{
    kXmlDocument* document = new (heap) kXmlDocument();
    if (!document)
    {
        if (report)
            report->printf("%s: no memory to read it", path.c_str());
        return nullptr;
    }
    if (document->LoadFile(path.c_str()))
        return document;
    if (report)
    {
        // The parser's own message is preferred, and the general one stands in when it gave none.
        // The assignment replaces whatever the report held before, whereas note() appends.
        if (document->getLoadMessage().isEmpty())
            report->printf("%s: cannot be read", path.c_str());
        else
            *report = document->getLoadMessage();
    }
    delete document;
    return nullptr;
}

void aControllerMapping::note(const kXmlElement& element, const char* what, const char* name,
                              const char* detail)
{
    if (!m_report)
        return;
    // The line break goes in front of a line and only when the report already has text, so the
    // report neither starts nor ends with an empty line.
    kString line;
    line.printf("%s%s:%d: %s \"%s\" %s", m_report->isEmpty() ? "" : "\n", m_documentName, element.Row(), what,
                name, detail);
    *m_report += line;
}

void aControllerMapping::loadControllerMappings(const kXmlDocument& document, kString* report)
{
    m_report = report;
    m_documentName = kXmlDocument::nameOf(document, "XML text");
    // A missing Base or Mappings element gives null here, and child() passes null on, so both
    // loops below run zero times and nothing is added.
    const kXmlElement* mappings = child(child(&document, "Base"), "Mappings");
    const unsigned long supported = platformSupportedFlags();
    auto servable = [supported](const kXmlElement* controller)
    {
        // Every device named must be supported, not just one. With devices 3 and supported 1, 3 &
        // 1 is 1, which differs from 3, so the Controller is left out. A Controller without
        // devices has flags 0 and passes.
        const unsigned long devices = getInputDevicesFlags(controller);
        return (devices & supported) == devices;
    };
    // Counted first so that the array grows once. The count is an upper bound, since Controllers
    // without a priority are still included in it and are dropped in the second pass.
    std::int32_t servableCount = 0;
    for (const kXmlElement* c = child(mappings, "Controller"); c; c = c->NextSiblingElement("Controller"))
        if (servable(c))
            ++servableCount;
    m_mappings.reserve(m_mappings.getCount() + servableCount);

    for (const kXmlElement* c = child(mappings, "Controller"); c; c = c->NextSiblingElement("Controller"))
    {
        if (!servable(c))
            continue;
        const char* priority = attribute(*c, "priority");
        if (!*priority)
        {
            note(*c, "Controller", attribute(*c, "name"), "has no priority; left out");
            continue;
        }
        ktAutoPtr<kControllerMap> map(new (getHeap()) kControllerMap(
            kSystem::atoi(priority), static_cast<std::uint32_t>(getInputDevicesFlags(c))));
        if (!map)
            continue;
        initialiseControllerMapping(c, map);
        // Ownership moves to the array only once add() has succeeded. Otherwise the map stays with
        // the auto pointer and is freed at the end of this round.
        if (m_mappings.add(map.get()))
            map.release();
    }
    // The report belongs to the caller and must not be used after this call. With a null report,
    // note() returns before it reads m_documentName.
    m_report = nullptr;
}

// Splits the attribute into words and ORs together the flags of the names it knows. A repeated
// word changes nothing and an unknown one adds no flag. A null element or a missing or empty
// attribute gives 0, which selectControllerMapping() treats as a mapping that fits whatever is
// attached.
unsigned long aControllerMapping::getInputDevicesFlags(const kXmlElement* controller)
{
    if (!controller)
        return 0;
    const char* text = controller->Attribute("devices");
    if (!text || !*text)
        return 0;
    kLexer lexer;
    lexer.registerToken(0, "[\\w|_]+");
    if (!lexer.loadString(text))
        return 0;
    unsigned long flags = 0;
    while (lexer.checkToken(0))
    {
        const kToken word(lexer.getLastMatch());
        for (const tDeviceName& device : DEVICES)
            if (*device.name == word)
                flags |= device.flag;
    }
    return flags;
}

bool aControllerMapping::initialiseControllerMapping(const kXmlElement* controller,
                                                     ktAutoPtr<kControllerMap>& map)
{
    if (!controller || !map)
        return true;
    const kString mappingName(attribute(*controller, "name"));
    // An action list that does not open with an element (a comment, text) is
    // not read at all.
    const kXmlNode* first = controller->FirstChild();
    const kXmlElement* element = first ? first->ToElement() : nullptr;
    for (; element; element = element->NextSiblingElement())
    {
        const char* name = attribute(*element, "name");
        const char* input = attribute(*element, "input");
        // An element without a name or an input is passed over without a line in the report.
        if (!*name || !*input)
            continue;
        const kToken actionName(name);
        // Checked before the expression is parsed, so a repeated name costs no allocation and the
        // report speaks of the repetition even if the second expression would not parse.
        if (map->m_actions.exists(actionName))
        {
            note(*element, "action", name, "is defined again; the first definition stays");
            continue;
        }
        ktAutoPtr<aInputAction> tree;
        if (!createInputAction(tree, kString(input), static_cast<long>(map->m_devices), mappingName))
        {
            kString detail;
            detail.printf(
                "has an input that names no input of the Controller's devices or does not parse: \"%s\"",
                input);
            note(*element, "action", name, detail.c_str());
            continue;
        }
        // The root takes over the tree and adds the blocking that makes an input held at load time
        // wait for a fresh press.
        ktAutoPtr<aResettableInputAction> root(new (getHeap()) aResettableInputAction(tree));
        if (!root)
            continue;
        // insert() answers end() when it could not store the action. The root then remains with
        // the auto pointer, which frees it.
        if (map->m_actions.insert(actionName, root.get()) != map->m_actions.end())
            root.release();
    }
    return true;
}

// Reads one term per round and joins it to the tree built so far, so the operators have equal
// rank: "one OR two AND three" becomes (one OR two) AND three. The result stays in local pointers
// until the whole text has been accepted, which is why a failure part way leaves out untouched and
// frees the partial tree.
bool aControllerMapping::createInputAction(ktAutoPtr<aInputAction>& out, const kString& input, long devices,
                                           const kString& mappingName)
{
    kLexer lexer;
    registerExpressionTokens(lexer);
    if (!lexer.loadString(input))
        return false;
    ktAutoPtr<aInputAction> tree;
    std::int32_t pending = -1;
    for (;;)
    {
        float scale = 1.0f;
        if (lexer.checkToken(TOKEN_NUMBER))
        {
            // A number at the start of a term can only be a scale, so the "*" is required. Both it
            // and the threshold below are read by lastNumber(), which must run before the next
            // checkToken() replaces the last match.
            scale = lastNumber(lexer);
            if (!lexer.checkToken(TOKEN_SCALE))
                return false;
        }
        if (!lexer.checkToken(TOKEN_IDENTIFIER))
            return false;
        const kToken name(lexer.getLastMatch());
        keCompare compare = K_COMPARE_NONE;
        for (const tComparison& c : COMPARISONS)
            if (lexer.checkToken(c.token))
            {
                compare = c.compare;
                break;
            }
        float threshold = 0.0f;
        if (compare != K_COMPARE_NONE)
        {
            if (!lexer.checkToken(TOKEN_NUMBER))
                return false;
            threshold = lastNumber(lexer);
        }
        // Bias is passed as 0 because the expression language has no way to write one.
        ktAutoPtr<aInputAction> term;
        if (!createInputAction(term, devices, mappingName, name, scale, 0.0f, compare, threshold))
            return false;

        // No operator is pending in the first round alone, and there the term itself becomes the
        // tree.
        if (pending >= 0)
        {
            aInputAction* joined = nullptr;
            if (pending == TOKEN_AND)
                joined = new (getHeap()) aAndInputAction(tree, term);
            else if (pending == TOKEN_OR)
                joined = new (getHeap()) aOrInputAction(tree, term);
            else
                joined = new (getHeap()) aAddInputAction(tree, term);
            if (!joined)
                return false;
            // The join node has already taken the old tree and the term as its children, so this
            // reset puts the new root in place without deleting them.
            tree.reset(joined);
        }
        else
            tree = term;

        pending = -1;
        for (std::int32_t op : {TOKEN_AND, TOKEN_OR, TOKEN_ADD})
            if (lexer.checkToken(op))
            {
                pending = op;
                break;
            }
        // A trailing operator does not end here: it sets pending, and the next round fails for
        // want of a name.
        if (pending < 0)
            break;
    }
    // Text left over after the last term, such as two names with no operator between them, makes
    // the whole expression fail.
    if (!lexer.isFinished())
        return false;
    out = tree;
    return true;
}

bool aControllerMapping::createInputAction(ktAutoPtr<aInputAction>& out, long devices, const kString&,
                                           const kToken& name, float scale, float bias, keCompare compare,
                                           float threshold)
{
    // Handled before the table lookup and the device test, so this name is accepted whatever
    // devices the mapping declares. Scale and comparison have no effect on it.
    if (name == aInputTokens::NO_INPUT)
    {
        aInputAction* none = new (getHeap()) aNoInputAction();
        if (!none)
            return false;
        out.reset(none);
        return true;
    }
    const aInputName* entry = aInputName::find(name);
    if (!entry || entry->family == aInputName::tFamily::None)
        return false;
    aInputAction* built = nullptr;
    // The family decides which enum the entry's value is cast to, so the two must agree in the
    // name table. Orientation and motion entries also use index, as the axis and as the motion.
    switch (entry->family)
    {
    case aInputName::tFamily::Key:
        built = createKey(static_cast<kKeyCode>(entry->value), scale, bias, compare, threshold);
        break;
    case aInputName::tFamily::Digital:
        built =
            createDigitalButton(static_cast<keDigitalButton>(entry->value), scale, bias, compare, threshold);
        break;
    case aInputName::tFamily::Trigger:
        built =
            createAnalogTrigger(static_cast<keAnalogButton>(entry->value), scale, bias, compare, threshold);
        break;
    case aInputName::tFamily::Axis:
        built = createAnalogAxis(static_cast<keAnalogAxis>(entry->value), scale, bias, compare, threshold);
        break;
    case aInputName::tFamily::Orientation:
        built = createOrientationAxis(static_cast<keAccelerometer>(entry->value), entry->index, scale, bias,
                                      compare, threshold);
        break;
    case aInputName::tFamily::Motion:
        built = createInputMotion(static_cast<keAccelerometer>(entry->value),
                                  static_cast<keInputMotion>(entry->index), scale, bias, compare, threshold);
        break;
    case aInputName::tFamily::None:
        break;
    }
    if (!built)
        return false;
    out.reset(built);
    // The leaf is in out by now, even when the answer is false because the mapping does not
    // declare the input's device. The expression parser then discards its term and fails.
    return (static_cast<unsigned long>(devices) & entry->device) != 0;
}

aInputAction* aControllerMapping::wrap(aInputAction* leaf, bool pressed, float scale, float bias,
                                       keCompare compare, float threshold)
{
    // Takes the leaf at once, so each early return below frees what has been built so far. A leaf
    // that could not be allocated arrives as null and ends here.
    ktAutoPtr<aInputAction> node(leaf);
    if (!node)
        return nullptr;
    kABCHeap& heap = getHeap();
    // Scaling goes beneath the comparison, so the threshold is held against the scaled value. With
    // scale 2 and the comparison GT 1, a reading of 0.6 becomes 1.2 and passes.
    if (scale != 1.0f || bias != 0.0f)
    {
        aInputAction* scaled = new (heap) aScaleBiasInputAction(node, scale, bias);
        if (!scaled)
            return nullptr;
        node.reset(scaled);
    }
    if (compare == K_COMPARE_NONE)
        return node.release();
    // A comparison is active only while its inner action is. A key at rest is inactive, so without
    // this node a test such as LT 0.5 could not hold at the resting value 0. Axes are active by
    // themselves, and an orientation is left to count only while the controller reports one.
    if (pressed)
    {
        aInputAction* held = new (heap) aAlwaysActiveInputAction(node);
        if (!held)
            return nullptr;
        node.reset(held);
    }
    aInputAction* compared = nullptr;
    switch (compare)
    {
    case K_COMPARE_LESS:
        compared = newCompare<aInputCompareLess>(heap, node, threshold);
        break;
    case K_COMPARE_LESS_EQUAL:
        compared = newCompare<aInputCompareLessEqual>(heap, node, threshold);
        break;
    case K_COMPARE_EQUAL:
        compared = newCompare<aInputCompareEqual>(heap, node, threshold);
        break;
    case K_COMPARE_GREATER:
        compared = newCompare<aInputCompareGreater>(heap, node, threshold);
        break;
    case K_COMPARE_GREATER_EQUAL:
        compared = newCompare<aInputCompareGreaterEqual>(heap, node, threshold);
        break;
    case K_COMPARE_NONE:
        break;
    }
    return compared;
}

aInputAction* aControllerMapping::createKey(kKeyCode key, float scale, float bias, keCompare compare,
                                            float threshold)
{
    return wrap(new (getHeap()) aKey(key), true, scale, bias, compare, threshold);
}

aInputAction* aControllerMapping::createDigitalButton(keDigitalButton button, float scale, float bias,
                                                      keCompare compare, float threshold)
{
    return wrap(new (getHeap()) aDigitalButton(button), true, scale, bias, compare, threshold);
}

aInputAction* aControllerMapping::createAnalogTrigger(keAnalogButton button, float scale, float bias,
                                                      keCompare compare, float threshold)
{
    return wrap(new (getHeap()) aAnalogButton(button), true, scale, bias, compare, threshold);
}

aInputAction* aControllerMapping::createAnalogAxis(keAnalogAxis axis, float scale, float bias,
                                                   keCompare compare, float threshold)
{
    return wrap(new (getHeap()) aAnalogAxis(axis), false, scale, bias, compare, threshold);
}

aInputAction* aControllerMapping::createOrientationAxis(keAccelerometer accelerometer, long axis, float scale,
                                                        float bias, keCompare compare, float threshold)
{
    return wrap(new (getHeap()) aDeviceOrientation(accelerometer, axis), false, scale, bias, compare,
                threshold);
}

aInputAction* aControllerMapping::createInputMotion(keAccelerometer accelerometer, keInputMotion motion,
                                                    float, float, keCompare, float)
{
    return new (getHeap()) aInputMotion(accelerometer, motion);
}

// Drops the old choice, then takes the mapping of smallest priority whose devices are all
// attached. Choosing the same mapping again also resets its actions, so inputs held across the
// call need a new press.
void aControllerMapping::selectControllerMapping()
{
    if (m_chosen)
    {
        // Only the chosen mapping is ever ticked, so resetting it as it is dropped leaves the
        // others in their default state, ready to be chosen later.
        m_chosen->forEachAction([](aResettableInputAction& action) { action.initialiseToDefaultState(); });
        m_chosen = nullptr;
    }
    m_missing = 0;
    const kInputController* controller = controllerAt(m_port);
    const unsigned long attached = controller ? controller->getControllerFlags() : 0;

    constexpr std::int32_t NONE = 2147483647;
    std::int32_t best = NONE;
    // The strict comparison lets the mapping loaded first win among equal priorities. It also
    // means that a priority must be below NONE to be chosen.
    for (kControllerMap* map : m_mappings)
        if ((map->m_devices & attached) == map->m_devices && map->m_priority < best)
        {
            m_chosen = map;
            best = map->m_priority;
        }
    if (m_chosen)
        return;
    // Nothing fits, so find what the preferred mapping lacks, this time ignoring whether devices
    // are attached. If it needs flags 3 and 1 is attached, m_missing becomes 2. With no mappings
    // loaded it stays 0.
    best = NONE;
    for (const kControllerMap* map : m_mappings)
        if (map->m_priority < best)
        {
            best = map->m_priority;
            m_missing = map->m_devices & ~attached;
        }
}

bool aControllerMapping::hasValidControllerMapping(unsigned long& missing) const
{
    if (m_chosen)
        return true;
    // Written only on failure; when a mapping is chosen the caller's variable keeps its value.
    missing = m_missing;
    return false;
}

void aControllerMapping::tick(float)
{
    if (!m_chosen)
        return;
    // With no controller at the port the actions are not ticked, so they keep the answers of their
    // last tick.
    kInputController* controller = controllerAt(m_port);
    if (!controller)
        return;
    m_chosen->forEachAction([controller](aResettableInputAction& action) { action.tick(*controller); });
}

// Looks only in the chosen mapping. The query methods below turn its null, for no choice or an
// unknown name, into false or 0, so callers can ask for names the mapping does not define.
aResettableInputAction* aControllerMapping::getInputAction(const kToken& action) const
{
    if (!m_chosen)
        return nullptr;
    auto it = m_chosen->m_actions.find(action);
    return it == m_chosen->m_actions.end() ? nullptr : it->data();
}

bool aControllerMapping::isInputTriggered(kToken action) const
{
    const aResettableInputAction* a = getInputAction(action);
    return a && a->isInputTriggered();
}

bool aControllerMapping::isInputActive(kToken action) const
{
    const aResettableInputAction* a = getInputAction(action);
    return a && a->isInputActive();
}

bool aControllerMapping::isInputReleased(kToken action) const
{
    const aResettableInputAction* a = getInputAction(action);
    return a && a->isInputReleased();
}

float aControllerMapping::getInputValue(kToken action) const
{
    const aResettableInputAction* a = getInputAction(action);
    return a ? a->getInputValue() : 0.0f;
}

void aControllerMapping::reset()
{
    if (m_chosen)
        m_chosen->forEachAction([](aResettableInputAction& action) { action.reset(); });
}
