/*
 * Turns attribute text into small typed trees and evaluates them against the working data.
 * kTypeLessExpression::parse reads a type keyword and hands the rest to the kExpression::parse of
 * that type, which descends recursively through brackets, constants and variables. Types and read
 * permission are checked during parsing, so the variable declarations must be known by then and
 * evaluate has no way to report an error. A failed parse returns null after deleting the operands
 * it had already built; on success the caller owns the tree.
 */
#include "framework/StateSystem/kStateEngineSystem_Expression.h"

#include <cstdlib>
#include <cstring>

#include "engine/External/kExternal_System.h"

const char* const kExpressionLexer::NAME_PATTERN = "[\\a|_][\\w|_]*";
const char* const kExpressionLexer::FLOAT_PATTERN = "[\\d|.|\\-]*";
const char* const kExpressionLexer::BOOL_PATTERN = "true|false";
const char* const kExpressionLexer::COMMA_PATTERN = ",";
const char* const kExpressionLexer::ALL_CHARS_PATTERN = ".*";
const char* const kExpressionLexer::SEMICOLON_PATTERN = ";";

// One text can fit several tokens: "<" fits LOGICAL and LESS, and "-12" fits INT and FLOAT. The
// parsers ask for one id at a time, so the order of their checkToken calls decides how the text is
// read.
void kExpressionLexer::registerTokens(kLexer& lexer)
{
    lexer.registerToken(NAME, NAME_PATTERN);
    lexer.registerToken(LOGICAL, "[\\<|\\>|\\=|\\!]*");
    lexer.registerToken(INT, "[\\d|\\-]*");
    lexer.registerToken(FLOAT, FLOAT_PATTERN);
    lexer.registerToken(STRING, "'(\\w|\\p|\\s)*'");
    lexer.registerToken(BOOL, BOOL_PATTERN);
    lexer.registerToken(BRACKET_OPEN, "[\\(]");
    lexer.registerToken(BRACKET_CLOSE, "[\\)]");
    lexer.registerToken(LESS, "<");
    lexer.registerToken(GREATER_EQUAL, ">=");
    lexer.registerToken(COMMA, COMMA_PATTERN);
    lexer.registerToken(SEMICOLON, SEMICOLON_PATTERN);
    lexer.registerToken(ALL_CHARS, ALL_CHARS_PATTERN);
    lexer.registerToken(PLUS, "\\+");
    lexer.registerToken(MINUS, "\\-");
}

void kExpressionLexer::reportRest(kLexer& lexer, std::int32_t restId, kRuleOfficer& officer,
                                  const kString& message)
{
    // Called for its effect on the lexer: it makes the remaining text the last match, which the
    // next line puts into the message.
    lexer.checkToken(restId);
    officer.addErrorOutput(kString("Unparsable part of the string is ") + lexer.getLastMatch());
    officer.addErrorOutput(message);
}

namespace
{
const char* const CONSTANT_MESSAGE = "Error in constant value. Data type does not match that of variable.";

// Reads the constant of type T at the lexer, or reports.
template <class T> bool readConstant(kLexer& lexer, kRuleOfficer& officer, T& value)
{
    using L = kExpressionLexer;
    // T selects one branch at compile time. A constant of another kind fails that branch's token
    // check and falls through to the shared message at the end.
    if constexpr (std::is_same_v<T, std::int32_t>)
    {
        if (lexer.checkToken(L::INT))
        {
            // The INT pattern is a repeated set that may match nothing, so a match of length zero
            // is given the value 0 without calling atoi.
            value = lexer.getLastMatchLength() ? kSystem::atoi(lexer.getLastMatch().c_str()) : 0;
            return true;
        }
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        if (lexer.checkToken(L::FLOAT))
        {
            value = lexer.getLastMatchLength() ? static_cast<float>(std::atof(lexer.getLastMatch().c_str()))
                                               : 0.0f;
            return true;
        }
    }
    else if constexpr (std::is_same_v<T, kToken>)
    {
        if (lexer.checkToken(L::STRING))
        {
            const kString quoted = lexer.getLastMatch();
            // Strips the quotes, which the STRING pattern requires at both ends: 'abc' has length
            // 5, so three characters are taken from index 1. A pair of quotes with nothing between
            // them gives an empty token.
            value = quoted.substr(1, quoted.length() - 2);
            return true;
        }
    }
    else
    {
        if (lexer.checkToken(L::BOOL))
        {
            // The BOOL pattern admits just true and false, so comparing four characters is enough
            // to tell them apart.
            value = std::strncmp(lexer.getLastMatchText(), "true", 4) == 0;
            return true;
        }
    }
    officer.addErrorOutput(CONSTANT_MESSAGE);
    return false;
}
} // namespace

// Recursive descent: an opening bracket starts a sum, and each operand is parsed by the same
// function. In (a+(2+b)) the outer sum holds the variable a and an inner sum of 2 and b; a third
// operand needs its own pair of brackets. Text after the finished expression stays in the lexer
// for the caller.
template <class T>
typename ktExpressionType<T>::kExpression*
ktExpressionType<T>::kExpression::parse(const kiStateEngineCommonData& data, kLexer& lexer,
                                        kRuleOfficer& officer, kABCHeap& heap, std::int32_t depth)
{
    using L = kExpressionLexer;
    if (lexer.checkToken(L::BRACKET_OPEN))
    {
        // depth is the number of brackets already open around this one, so 64 nested brackets
        // parse and the 65th is refused. The limit also bounds the recursion of clone, evaluate
        // and the destructor, which follow the same tree.
        if (depth >= MAX_DEPTH)
        {
            officer.addErrorOutput("Error - expression nested too deeply.");
            return nullptr;
        }
        kExpression* left = parse(data, lexer, officer, heap, depth + 1);
        if (!left)
            return nullptr;
        if (!lexer.checkToken(L::PLUS))
        {
            officer.addErrorOutput(
                "Error - binary operator expected. Valid operators are + and -. If you don't plan "
                "on using an expression, then remove the curly brackets.");
            delete left;
            return nullptr;
        }
        kExpression* right = parse(data, lexer, officer, heap, depth + 1);
        if (!right)
        {
            delete left;
            return nullptr;
        }
        kAddOperator* sum = new (heap) kAddOperator(left, right);
        // Until the sum exists, both operands belong to this function and have to be deleted by
        // hand. Once it is built it owns them, so the later error path deletes just the sum.
        if (!sum)
        {
            delete left;
            delete right;
            return nullptr;
        }
        if (!lexer.checkToken(L::BRACKET_CLOSE))
        {
            officer.addErrorOutput(
                "[Variable or Constant or Bracketed Expression] [Binary Operator] [Variable or "
                "Constant or Bracketed Expression]");
            officer.addErrorOutput(
                "Error - close bracket expected. Either you omitted it, or you made the expression "
                "too long. An expression must be of this form: ");
            delete sum;
            return nullptr;
        }
        return sum;
    }
    // A name that begins with true or false is the bool literal, never a
    // variable.
    if (lexer.peekToken(L::BOOL) || !lexer.checkToken(L::NAME))
    {
        T value{};
        // peekToken does not take the text, so a bool literal is still there for readConstant to
        // read.
        if (!readConstant(lexer, officer, value))
            return nullptr;
        return new (heap) kConstant(value);
    }
    kVariable* variable = new (heap) kVariable();
    if (!variable)
        return nullptr;
    if (!variable->parse(lexer.getLastMatch(), data, lexer, officer))
    {
        delete variable;
        return nullptr;
    }
    return variable;
}

template <class T>
bool ktExpressionType<T>::kVariable::parse(const kString& name, const kiStateEngineCommonData& data, kLexer&,
                                           kRuleOfficer& officer)
{
    m_name = name;
    // An undeclared name yields TYPE_NONE, which equals none of the four TYPE values, so this one
    // comparison catches both a wrong type and an unknown variable.
    if (data.getVariableDatatype(m_name) != TYPE)
    {
        officer.addErrorOutput(
            kString("Error in variable named '") + name +
            "' - variable is either the wrong data type, or doesn't exist in the state engine at "
            "all.");
        return false;
    }
    if (!data.variableHasInternalReadPermission(m_name))
    {
        officer.addErrorOutput(
            kString("Error in variable '") + name +
            "' - the state engine does not have read permission for that variable. Please change "
            "this variables internal permission to read or all, or remove it from the expression.");
        return false;
    }
    return true;
}

template <class T> typename ktExpressionType<T>::kExpression* ktExpressionType<T>::kAddOperator::clone() const
{
    kExpression* left = m_left->clone();
    kExpression* right = m_right->clone();
    kAddOperator* copy = left && right ? new (this->getHeap()) kAddOperator(left, right) : nullptr;
    // Reached when either operand's clone or the sum's own allocation failed. Deleting a null
    // pointer does nothing, so whichever operand was cloned is released.
    if (!copy)
    {
        delete left;
        delete right;
    }
    return copy;
}

template <class T>
void ktExpressionType<T>::kAddOperator::evaluate(const kStateEngineWorkingData& wd, T& value) const
{
    // Both operands start from a value-initialised T and both are evaluated in every case, even
    // for bool, where a true left side would already settle the result.
    T a{};
    T b{};
    m_left->evaluate(wd, a);
    m_right->evaluate(wd, b);
    // Signed overflow is undefined in C++, so the ints are added as unsigned: 2147483647 + 1 gives
    // -2147483648. For bool, the plus sign means logical or.
    if constexpr (std::is_same_v<T, std::int32_t>)
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    else if constexpr (std::is_same_v<T, float>)
        value = a + b;
    else if constexpr (std::is_same_v<T, kToken>)
        value = a + b;
    else
        value = a || b;
}

template <class T> bool ktExpressionType<T>::kCompareOperator::compare(const T& a, const T& b) const
{
    if constexpr (std::is_same_v<T, kToken>)
    {
        // Identity for (in)equality; the orderings compare texts and never
        // hold for an empty token.
        if (m_kind == EQ)
            return a == b;
        if (m_kind == NEQ)
            return a != b;
        // Equality has been decided above, so an empty token compared with itself satisfies EQ but
        // neither LTE nor GTE.
        if (a.isEmpty() || b.isEmpty())
            return false;
        // strcmp orders by character code, not by number or alphabet: "10" comes before "9", and
        // "B" before "a".
        const int order = std::strcmp(a.str(), b.str());
        switch (m_kind)
        {
        case LT:
            return order < 0;
        case LTE:
            return order <= 0;
        case GT:
            return order > 0;
        default:
            return order >= 0;
        }
    }
    else
    {
        // Floats are compared exactly, without a tolerance, and NaN satisfies just NEQ. For bool,
        // false orders below true.
        switch (m_kind)
        {
        case EQ:
            return a == b;
        case NEQ:
            return a != b;
        case LT:
            return a < b;
        case LTE:
            return a <= b;
        case GT:
            return a > b;
        default:
            return a >= b;
        }
    }
}

template <class T>
typename ktExpressionType<T>::kCompareOperator*
ktExpressionType<T>::kCompareOperator::parse(kLexer& lexer, kRuleOfficer&, kABCHeap& heap)
{
    static const struct
    {
        const char* text;
        eKind kind;
    } OPERATORS[] = {{"==", EQ}, {"!=", NEQ}, {">", GT}, {">=", GTE}, {"<", LT}, {"<=", LTE}};
    // LOGICAL takes the whole run of operator characters, so ">=" arrives as one match and not as
    // ">" followed by "=".
    if (!lexer.checkToken(kExpressionLexer::LOGICAL))
        return nullptr;
    const std::int32_t length = lexer.getLastMatchLength();
    // The lengths must agree before the texts are compared: strncmp over the match length alone
    // would accept "=" as "==", and an empty match as the first entry.
    for (const auto& op : OPERATORS)
        if (static_cast<std::int32_t>(std::strlen(op.text)) == length &&
            std::strncmp(op.text, lexer.getLastMatchText(), static_cast<std::size_t>(length)) == 0)
            return new (heap) kCompareOperator(op.kind);
    // A run such as "=>" fits no entry. It has already been taken from the lexer, and no message
    // was added, so reporting is left to the caller.
    return nullptr;
}

kTypeLessExpression* kTypeLessExpression::parse(const kiStateEngineCommonData& data, kLexer& lexer,
                                                kRuleOfficer& officer, kABCHeap& heap)
{
    if (!lexer.checkToken(kExpressionLexer::NAME))
    {
        officer.addErrorOutput(kString("Expected a data type, but could not pass the string from ") +
                               lexer.getLastMatch() + ".");
        return nullptr;
    }
    const kString keyword = lexer.getLastMatch();
    // The keyword fixes T for the whole tree. After int, the text (a+5) parses only if a is
    // declared TYPE_LONG; a float variable inside it is an error, not a conversion.
    if (keyword == "int")
        return ktExpressionType<std::int32_t>::kExpression::parse(data, lexer, officer, heap);
    if (keyword == "float")
        return ktExpressionType<float>::kExpression::parse(data, lexer, officer, heap);
    if (keyword == "string")
        return ktExpressionType<kToken>::kExpression::parse(data, lexer, officer, heap);
    if (keyword == "bool")
        return ktExpressionType<bool>::kExpression::parse(data, lexer, officer, heap);
    officer.addErrorOutput(kString("Data type ") + keyword + " is not recognized.");
    return nullptr;
}

// Instantiating the struct instantiates its nested classes too.
template struct ktExpressionType<std::int32_t>;
// The template bodies are defined in this source file and the header declares these instantiations
// extern. A further value type would need a line in both places, or code using it would not link.
template struct ktExpressionType<float>;
template struct ktExpressionType<kToken>;
template struct ktExpressionType<bool>;
