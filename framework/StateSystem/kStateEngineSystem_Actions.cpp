/*
 * Implements three actions a state item can carry: sending messages to the owner, playing an
 * animation and changing state. For each, createFromXML parses one attribute into members, and
 * doAction later reads those members against the working data without changing them. Expressions
 * and variable properties are kept unevaluated until then, so they are worked out anew on every
 * run. Actions own their parsed parts through raw pointers, which is why clone copies deeply and
 * every failure path frees what it has built.
 */
#include "framework/StateSystem/kStateEngineSystem_Actions.h"

#include <cstdlib>
#include <cstring>

#include "framework/StateSystem/kStateEngineSystem_Tokens.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
using L = kExpressionLexer;
using namespace kStateItemAnimationActionNameResolution;
template <class T> using tProperty = kiPlayAnimationProperty<T>;

kString withNumber(const char* before, std::int32_t number, const char* after)
{
    kString text;
    text.printf("%s%d%s", before, static_cast<int>(number), after);
    return text;
}

// An absent property counts as success and leaves the target as it was, which is null in a fresh
// copy. False means only that the clone itself could not be made.
template <class T> bool cloneProperty(const tProperty<T>* from, tProperty<T>*& into)
{
    if (!from)
        return true;
    into = from->clone();
    return into != nullptr;
}
} // namespace

// ---- sendMessage ---------------------------------------------------------

kStateItemMessageAction::~kStateItemMessageAction()
{
    // Stored messages are copied in and out of the array with their raw argument pointers, so the
    // arguments are freed here, by the action.
    for (tStoredMessage& message : m_messages)
        kStateItemDestroyAll(message.arguments);
}

kStateItemAction* kStateItemMessageAction::clone() const
{
    auto* copy = new (getHeap()) kStateItemMessageAction();
    if (!copy)
        return nullptr;
    for (const tStoredMessage& message : m_messages)
    {
        tStoredMessage stored;
        stored.name = message.name;
        if (!kStateItemCloneAll(message.arguments, stored.arguments) || !copy->m_messages.add(stored))
        {
            // These arguments have not reached the copy's array, so deleting the copy would not
            // free them. Messages added in earlier rounds are freed by its destructor.
            kStateItemDestroyAll(stored.arguments);
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

// Reads arguments up to the closing bracket, which it consumes; the opening one is already gone.
// The number passed in is the position of the message within the attribute, not that of the
// argument. On failure the arguments read so far stay in the array for the caller to destroy.
bool kStateItemMessageAction::parseMessageParameterList(kLexer& lexer, kRuleOfficer& officer,
                                                        const kiStateEngineCommonData& data,
                                                        ktArray<kTypeLessExpression*>& arguments,
                                                        std::int32_t messageNumber)
{
    while (!lexer.checkToken(L::BRACKET_CLOSE))
    {
        kTypeLessExpression* argument = kTypeLessExpression::parse(data, lexer, officer, getHeap());
        if (!argument)
        {
            officer.addErrorOutput(
                withNumber("Error parsing sendMessage argument number ", messageNumber, ""));
            return false;
        }
        if (!arguments.add(argument))
        {
            delete argument;
            return false;
        }
        // A comma is taken when present but not demanded, so a list may also end with one.
        lexer.checkToken(L::COMMA);
    }
    return true;
}

// Reads a row of calls, each a name with a bracketed list that may be empty. The text "open();
// close()" stores two messages, numbered 1 and 2 in error reports. A missing or empty attribute is
// accepted and gives an action that sends nothing.
bool kStateItemMessageAction::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData& data,
                                            kRuleOfficer& officer)
{
    const char* value = attribute->Value();
    if (!value || !*value)
        return true;
    kLexer lexer;
    kExpressionLexer::registerTokens(lexer);
    if (!lexer.loadString(kString(value)))
        return false;
    while (!lexer.isFinished())
    {
        const std::int32_t number = m_messages.getCount() + 1;
        tStoredMessage message;
        if (!lexer.checkToken(L::NAME))
        {
            kExpressionLexer::reportRest(
                lexer, L::ALL_CHARS, officer,
                withNumber("Unexpected character(s) when reading sendMessage argument number ", number,
                           ". Function name expected - function names follow the same convention as C "
                           "names."));
            return false;
        }
        message.name = lexer.getLastMatch();
        if (!lexer.checkToken(L::BRACKET_OPEN))
        {
            kExpressionLexer::reportRest(
                lexer, L::ALL_CHARS, officer,
                withNumber(
                    "Unexpected character(s) when reading sendMessage argument number ", number,
                    ". Opening Bracket expected. You must specify an argument list (even if its empty) "
                    "with round brackets."));
            return false;
        }
        // Once added, the array's entry holds the argument pointers and the local message must not
        // free them. They are destroyed here only when parsing or adding failed.
        if (!parseMessageParameterList(lexer, officer, data, message.arguments, number) ||
            !m_messages.add(message))
        {
            kStateItemDestroyAll(message.arguments);
            return false;
        }
        // The separator is optional, so its absence is not an error.
        lexer.checkToken(L::SEMICOLON);
    }
    return true;
}

// Sends the messages in the order they were written. Each gets its own argument array, filled by
// evaluating the expressions just before sending, so a later message sees changes an earlier one
// made to the values it reads.
bool kStateItemMessageAction::doAction(kStateEngineWorkingData& wd) const
{
    for (const tStoredMessage& message : m_messages)
    {
        kMessageVariantArray arguments;
        for (const kTypeLessExpression* argument : message.arguments)
            argument->addToParams(arguments, wd);
        wd.getStateEngineOwner()->processMessage(message.name, arguments);
    }
    return true;
}

kStateItemAction* kStateItemMessageAction::creator(kABCHeap& heap)
{
    return new (heap) kStateItemMessageAction();
}

// ---- play ----------------------------------------------------------------

namespace
{
// Token numbers for the lexer that the play attribute sets up for itself; they are separate from
// those sendMessage uses.
enum ePlayToken : std::int32_t
{
    PLAY_NAME = 0,
    PLAY_FLOAT = 1,
    PLAY_BOOL = 2,
    PLAY_COMMA = 3,
    PLAY_REST = 4,
    PLAY_VARIABLE = 5,
};

// The order must match the KEYS table in playKey, which turns a table index straight into one of
// these values. KEY_NONE has to stay last, as it is both the number of keys and the answer for an
// unknown name.
enum ePlayKey
{
    KEY_ANIM_NAME,
    KEY_ANIM_SPEED,
    KEY_RESETS,
    KEY_BLEND_TIME,
    KEY_BLEND_TYPE,
    KEY_NONE
};

// For example, "resetsSameAnim" is found at index 2 and so returns KEY_RESETS.
ePlayKey playKey(const kString& text)
{
    static const char* const KEYS[] = {"animName", "animSpeed", "resetsSameAnim", "blendTime", "blendType"};
    for (std::int32_t k = 0; k < KEY_NONE; ++k)
        if (text == KEYS[k])
            return static_cast<ePlayKey>(k);
    return KEY_NONE;
}

// Frees the earlier value, so a key written twice keeps its last value without a leak. A failed
// allocation stores null, which callers test for straight afterwards.
template <class T> void replaceProperty(tProperty<T>*& slot, tProperty<T>* value)
{
    delete slot;
    slot = value;
}
} // namespace

kStateItemAnimationAction::~kStateItemAnimationAction()
{
    delete m_animationName;
    delete m_animationSpeed;
    delete m_resetsSameAnim;
}

kStateItemAction* kStateItemAnimationAction::clone() const
{
    auto* copy = new (getHeap()) kStateItemAnimationAction();
    if (!copy)
        return nullptr;
    copy->m_blendTime = m_blendTime;
    copy->m_blendType = m_blendType;
    copy->m_loops = m_loops;
    if (!cloneProperty(m_animationName, copy->m_animationName) ||
        !cloneProperty(m_animationSpeed, copy->m_animationSpeed) ||
        !cloneProperty(m_resetsSameAnim, copy->m_resetsSameAnim))
    {
        // The destructor frees the properties cloned so far; the others are still null.
        delete copy;
        return nullptr;
    }
    return copy;
}

// Reads arguments separated by commas, each a known key followed by a value. Members whose key is
// not given keep their defaults, and doAction fills in for absent properties. On failure the
// members already set stay in the action and go with it.
bool kStateItemAnimationAction::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData&,
                                              kRuleOfficer& officer)
{
    kLexer lexer;
    lexer.registerToken(PLAY_NAME, kExpressionLexer::NAME_PATTERN);
    lexer.registerToken(PLAY_FLOAT, kExpressionLexer::FLOAT_PATTERN);
    lexer.registerToken(PLAY_BOOL, kExpressionLexer::BOOL_PATTERN);
    lexer.registerToken(PLAY_COMMA, kExpressionLexer::COMMA_PATTERN);
    lexer.registerToken(PLAY_REST, kExpressionLexer::ALL_CHARS_PATTERN);
    lexer.registerToken(PLAY_VARIABLE, "@");
    const char* value = attribute->Value();
    if (!lexer.loadString(kString(value ? value : "")))
        return false;

    std::int32_t argument = 1;
    bool expecting = true;
    while (!lexer.isFinished())
    {
        // Tested only while text remains. An empty attribute therefore passes, and so does a comma
        // after the last argument, but a second argument without a comma before it is refused.
        if (!expecting)
        {
            kExpressionLexer::reportRest(
                lexer, PLAY_REST, officer,
                withNumber("Error reading attribute play's argument ", argument,
                           ". You can only specify another animation argument after finishing the previous "
                           "one with a comma. Please insert a comma or ensure that last argument's value "
                           "wasn't half parsed."));
            return false;
        }
        if (!lexer.checkToken(PLAY_NAME) || lexer.getLastMatchLength() == 0)
        {
            kExpressionLexer::reportRest(
                lexer, PLAY_REST, officer,
                withNumber("Error reading attribute play's argument ", argument,
                           ". Variable name expected. Variable names follow standard C name rules."));
            return false;
        }
        const ePlayKey key = playKey(lexer.getLastMatch());
        if (key == KEY_NONE)
        {
            kExpressionLexer::reportRest(
                lexer, PLAY_REST, officer,
                withNumber(
                    "Error reading attribute play's argument ", argument,
                    ". Variable name expected. Valid animation variables are animName (the name of the "
                    "animation), blendTime (the time that should be taken blending from the previous "
                    "animation to this animation) and animSpeed (the speed the animation should play "
                    "at - 1.0 is normal, -1.0 is backwards, 2.0 is double speed etc)."));
            return false;
        }
        const bool variable = lexer.checkToken(PLAY_VARIABLE);
        // Decides which token the value must be. A literal animSpeed such as 1.5 has to match
        // PLAY_FLOAT, while animSpeed with the variable sign has to match PLAY_NAME, because what
        // follows is then the name of a variable. For animName a name is wanted either way.
        std::int32_t valueToken = PLAY_NAME;
        if ((key == KEY_ANIM_SPEED || key == KEY_BLEND_TIME) && !variable)
            valueToken = PLAY_FLOAT;
        else if (key == KEY_RESETS && !variable)
            valueToken = PLAY_BOOL;
        if (!lexer.checkToken(valueToken))
        {
            const char* expected =
                valueToken == PLAY_FLOAT
                    ? ". Float value expected. Valid float values are numbers with a decimal point "
                      "and an optional minus sign."
                : valueToken == PLAY_NAME ? ". Name expected. Names follow standard C naming rules."
                                          : ". Boolean value expected. Only true or false may be used.";
            kExpressionLexer::reportRest(
                lexer, PLAY_REST, officer,
                withNumber("Error reading attribute play's argument ", argument, expected));
            return false;
        }
        // A token may match without consuming text; the member then keeps what it had.
        if (lexer.getLastMatchLength() > 0)
        {
            const kString text = lexer.getLastMatch();
            kABCHeap& heap = getHeap();
            switch (key)
            {
            case KEY_ANIM_NAME:
                // The constant and variable properties are different classes, so one branch is
                // cast to the common base to give the conditional a single type. The same holds
                // for the two cases below.
                replaceProperty<kToken>(
                    m_animationName,
                    variable ? static_cast<tProperty<kToken>*>(
                                   new (heap) kVariablePlayAnimationProperty<kToken>(kToken(text)))
                             : new (heap) kConstantPlayAnimationProperty<kToken>(kToken(text)));
                if (!m_animationName)
                    return false;
                break;
            case KEY_ANIM_SPEED:
                replaceProperty<float>(m_animationSpeed,
                                       variable ? static_cast<tProperty<float>*>(
                                                      new (heap)
                                                          kVariablePlayAnimationProperty<float>(kToken(text)))
                                                : new (heap) kConstantPlayAnimationProperty<float>(
                                                      static_cast<float>(std::atof(text.c_str()))));
                if (!m_animationSpeed)
                    return false;
                break;
            case KEY_RESETS:
                // The token has already limited the text to a boolean, so anything other than
                // "true" here means false.
                replaceProperty<bool>(m_resetsSameAnim,
                                      variable
                                          ? static_cast<tProperty<bool>*>(
                                                new (heap) kVariablePlayAnimationProperty<bool>(kToken(text)))
                                          : new (heap) kConstantPlayAnimationProperty<bool>(text == "true"));
                if (!m_resetsSameAnim)
                    return false;
                break;
            case KEY_BLEND_TIME:
                m_blendTime = static_cast<float>(std::atof(text.c_str()));
                break;
            case KEY_BLEND_TYPE:
                // The number is handed on by doAction as the blend curve: 1 for bezier, 0 for
                // linear. Any other name fails the whole attribute.
                if (text == "bezier")
                    m_blendType = 1;
                else if (text == "linear")
                    m_blendType = 0;
                else
                {
                    officer.addErrorOutput(
                        kString("Unable to recognize blend function type ") + text +
                        ". Please select either linear or bezier, or omit the variableName "
                        "parameter.");
                    return false;
                }
                break;
            // Unknown keys were refused before the value was read, so this case only completes the
            // switch.
            case KEY_NONE:
                break;
            }
        }
        // Remembers whether a comma followed, which the next round needs in order to accept
        // another argument.
        expecting = lexer.checkToken(PLAY_COMMA);
        ++argument;
    }
    // Looping is not an argument of the attribute. It comes from the rule in force while parsing,
    // and every setting except forbidden makes the animation loop. The result is fixed here, so
    // doAction needs no officer.
    m_loops =
        officer.getInclusionRule(kStateSystemTokens::LoopAnimations) != kRuleOfficer::INCLUSION_FORBIDDEN;
    return true;
}

bool kStateItemAnimationAction::doAction(kStateEngineWorkingData& wd) const
{
    // A "play" written without a name loads (the other arguments may be
    // all the file meant to give); with nothing to hand the owner it plays
    // nothing, and says so.
    if (!m_animationName)
    {
        pl::logLine(pl::LogLevel::Warning, "StateSystem", "a play action without animName played nothing\n");
        return true;
    }
    const kToken animation = m_animationName->get(wd);
    // Without animSpeed the animation plays at normal speed, and without resetsSameAnim the flag
    // passed to the owner is true.
    const float speed = m_animationSpeed ? m_animationSpeed->get(wd) : 1.0f;
    const bool resets = m_resetsSameAnim ? m_resetsSameAnim->get(wd) : true;
    kAnimationParams params;
    params.m_loop = m_loops;
    params.m_manual = false;
    params.m_timeScale = speed;
    params.m_blendMode = 0;
    params.m_blendCurve = m_blendType;
    params.m_blendLength = m_blendTime;
    params.m_bezierPointShift = kAnimationParams::m_defaultBezierPointShift;
    // The loop setting goes to the owner twice, as m_loop in the parameters and as 1.0 or 0.0 in
    // the third argument; both come from m_loops and have to agree.
    wd.getStateEngineOwner()->playAnimation(animation, params, m_loops ? 1.0f : 0.0f, resets);
    return true;
}

kStateItemAction* kStateItemAnimationAction::creator(kABCHeap& heap)
{
    return new (heap) kStateItemAnimationAction();
}

// ---- transitionTo --------------------------------------------------------

kStateItemAction* kStateItemTransitionAction::clone() const
{
    auto* copy = new (getHeap()) kStateItemTransitionAction();
    if (copy)
        copy->m_stateName = m_stateName;
    return copy;
}

// Unlike sendMessage, an empty value is an error here, since a transition without a target has no
// meaning. The name is only stored; whether such a state exists is left to isValid.
bool kStateItemTransitionAction::createFromXML(kXmlAttribute* attribute, const kiStateEngineCommonData&,
                                               kRuleOfficer& officer)
{
    const char* value = attribute->Value();
    if (!value || !*value)
    {
        officer.addErrorOutput("A state name must be specified with the transitionTo attribute.");
        return false;
    }
    m_stateName = value;
    return true;
}

// Needs data whose states are already known, because a name it cannot find there is reported as an
// error.
bool kStateItemTransitionAction::isValid(const kiStateEngineCommonData& data, kRuleOfficer& officer) const
{
    if (data.stateExists(m_stateName))
        return true;
    officer.addErrorOutput(
        kString("Invalid transition item - the name ") + m_stateName.str() +
        " is not mapped to any state in the state engine. All transitions must refer to real "
        "states.");
    return false;
}

bool kStateItemTransitionAction::doAction(kStateEngineWorkingData& wd) const
{
    // The name is passed on without another look-up; isValid is the step that refuses unknown
    // states.
    wd.getStateEngine()->changeState(m_stateName);
    return true;
}

kStateItemAction* kStateItemTransitionAction::creator(kABCHeap& heap)
{
    return new (heap) kStateItemTransitionAction();
}
