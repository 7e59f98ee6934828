// The expression language: typed expressions parsed from a lexer with their
// exact messages, what they leave unread, and their values (32-bit sums
// wrap); the comparison operators.
#include <cmath>
#include <map>
#include <string>

#include "framework/StateSystem/kStateEngineSystem_Expression.h"
#include "kStateEngineSystem_TestSupport.h"

using namespace setest;

namespace
{
using P = kStateEngineWorkingData;

// Declared variables: name -> type and internal permission.
class tFakeData : public kiStateEngineCommonData
{
public:
    virtual ~tFakeData() = default;
    // No expression in these tests refers to a state.
    bool stateExists(const kToken&) const override { return false; }
    keValueDataTypes getVariableDatatype(const kToken& name) const override
    {
        auto it = vars.find(name.str());
        // An undeclared name answers TYPE_NONE, which matches no expression type. That is why
        // "nope" and the float "speed" get the same message when an int is wanted.
        return it == vars.end() ? TYPE_NONE : it->second.first;
    }
    bool variableHasInternalReadPermission(const kToken& name) const override
    {
        auto it = vars.find(name.str());
        // Permissions are bits: PERMISSION_ALL passes the read and the write test, while "wo",
        // with only the write bit, fails this one.
        return it != vars.end() && (it->second.second & P::PERMISSION_READ);
    }
    bool variableHasInternalWritePermission(const kToken& name) const override
    {
        auto it = vars.find(name.str());
        return it != vars.end() && (it->second.second & P::PERMISSION_WRITE);
    }
    std::map<std::string, std::pair<keValueDataTypes, std::int32_t>> vars;
};

// Parsing looks only at the declarations in data, evaluation only at the values in wd. A variable
// used in a successful case therefore has to be in both, with the same type.
class ExpressionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "hidden" and "wo" get no value below, because expressions naming them are refused by the
        // parser and never evaluated.
        data.vars = {{"a", {tFakeData::TYPE_LONG, P::PERMISSION_READ}},
                     {"b", {tFakeData::TYPE_LONG, P::PERMISSION_ALL}},
                     {"big", {tFakeData::TYPE_LONG, P::PERMISSION_ALL}},
                     {"hidden", {tFakeData::TYPE_LONG, P::PERMISSION_NONE}},
                     {"wo", {tFakeData::TYPE_LONG, P::PERMISSION_WRITE}},
                     {"speed", {tFakeData::TYPE_FLOAT, P::PERMISSION_READ}},
                     {"flag", {tFakeData::TYPE_BOOL, P::PERMISSION_READ}},
                     {"off", {tFakeData::TYPE_BOOL, P::PERMISSION_READ}}};
        wd.createValue(kToken("a"), P::PERMISSION_READ, P::PERMISSION_NONE, std::int32_t{10});
        wd.createValue(kToken("b"), P::PERMISSION_ALL, P::PERMISSION_NONE, std::int32_t{100});
        // The largest 32-bit integer, so that adding 1 shows the wrap.
        wd.createValue(kToken("big"), P::PERMISSION_ALL, P::PERMISSION_NONE, std::int32_t{2147483647});
        wd.createValue(kToken("speed"), P::PERMISSION_READ, P::PERMISSION_NONE, 2.0f);
        wd.createValue(kToken("flag"), P::PERMISSION_READ, P::PERMISSION_NONE, true);
        wd.createValue(kToken("off"), P::PERMISSION_READ, P::PERMISSION_NONE, false);
    }

    // "value|rest" on success ("rest" is what the lexer has left), else
    // "!report".
    std::string run(const std::string& text)
    {
        kLexer lexer;
        kExpressionLexer::registerTokens(lexer);
        EXPECT_TRUE(lexer.loadString(toString(text)));
        kRuleOfficer officer;
        // Reads a type name and one expression and stops there; what follows is left in the lexer
        // for the caller.
        kTypeLessExpression* e = kTypeLessExpression::parse(data, lexer, officer, heap());
        if (!e)
            return std::string("!") + officer.getErrorOutput().c_str();
        EXPECT_TRUE(officer.getErrorOutput().isEmpty());
        // The original is deleted before the copy is evaluated, so a clone that still shared
        // operands with it would read freed memory.
        kTypeLessExpression* copy = e->clone();
        delete e;
        tRecordingOwner sink;
        kMessageVariantArray params;
        copy->addToParams(params, wd);
        // The parameters hold finished values by now and no longer need the expression.
        delete copy;
        sink.processMessage(kToken("v"), params);
        std::string value = sink.take()[0];
        // Cuts off the 6 characters in front and the bracket at the end: "msg v(int:12)" has 13
        // characters, and the 13 - 7 = 6 from position 6 are "int:12".
        value = value.substr(6, value.size() - 7); // "msg v(" ... ")"
        if (lexer.isFinished())
            return value + "|";
        // Takes all that is left as one token, so that it can be shown after the bar: "int a + 2"
        // gives "int:10|+ 2".
        EXPECT_TRUE(lexer.checkToken(kExpressionLexer::ALL_CHARS));
        return value + "|" + lexer.getLastMatch().c_str();
    }

    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }

    tFakeData data;
    tRecordingOwner owner;
    // Built on owner, so it must stay declared after it: members are constructed in order of
    // declaration and destroyed in reverse.
    kStateEngineWorkingData wd{owner};
};

// These texts carry the "!" that run puts in front of a report, so they can be compared with its
// result directly.
const std::string CLOSE =
    "!Error - close bracket expected. Either you omitted it, or you made the expression too "
    "long. An expression must be of this form: \n[Variable or Constant or Bracketed "
    "Expression] [Binary Operator] [Variable or Constant or Bracketed Expression]\n";
const std::string BINARY =
    "!Error - binary operator expected. Valid operators are + and -. If you don't plan on "
    "using an expression, then remove the curly brackets.\n";
const std::string CONSTANT = "!Error in constant value. Data type does not match that of variable.\n";

std::string wrongType(const char* name)
{
    return std::string("!Error in variable named '") + name +
           "' - variable is either the wrong data type, or doesn't exist in the state engine at all.\n";
}
std::string unreadable(const char* name)
{
    return std::string("!Error in variable '") + name +
           "' - the state engine does not have read permission for that variable. Please change this "
           "variables "
           "internal permission to read or all, or remove it from the expression.\n";
}

TEST_F(ExpressionTest, BracketsNestedBeyondTheLimitAreAnErrorNotACrash)
{
    // 64 levels still parse; 65 and a file's worth of brackets are refused.
    auto nested = [](int depth)
    {
        // Each level adds an opening bracket in front and " + 1)" behind, so nested(2) is "int ((1
        // + 1) + 1)" with the value 3. In general the value is the depth plus 1, hence 65 for 64
        // levels.
        std::string text = "int ";
        for (int i = 0; i < depth; ++i)
            text += "(";
        text += "1";
        for (int i = 0; i < depth; ++i)
            text += " + 1)";
        return text;
    };
    EXPECT_EQ(run(nested(64)), "int:65|");
    const std::string deep = "!Error - expression nested too deeply.\n";
    // The comparison is exact, so the message must be reported once and not again by each
    // enclosing level on the way out.
    EXPECT_EQ(run(nested(65)), deep);
    // With one nested call per bracket, an unlimited depth would use up the stack here.
    EXPECT_EQ(run(nested(10000)), deep);
}

TEST_F(ExpressionTest, ParseTable)
{
    // A bracket holds exactly one operator, so "(a + 2 + b)" is refused at the second plus while
    // "((a + 2) + b)" gives 10 + 2 + 100 = 112. Without brackets the expression ends after its
    // first operand. 2147483647 + 1 wraps to -2147483648, strings are joined, and for bools the
    // plus acts as an or. Type names must match exactly, including case.
    const std::pair<std::string, std::string> cases[] = {
        {"int 5", "int:5|"},
        {"int -3", "int:-3|"},
        {"int (a + 2)", "int:12|"},
        {"int ((a + 2) + b)", "int:112|"},
        {"int (a + 2 + b)", CLOSE},
        {"int (a - 2)", BINARY},
        {"int a + 2", "int:10|+ 2"},
        {"int 12abc", "int:12|abc"},
        {"int 'quoted'", "int:0|'quoted'"},
        {"int", CONSTANT},
        {"int (big + 1)", "int:-2147483648|"},
        {"float 1.5", "float:1.5|"},
        {"float -0.25", "float:-0.25|"},
        {"float 3", "float:3|"},
        {"float (speed + 1.0)", "float:3|"},
        {"string 'hello'", "string:hello|"},
        {"string ('ab' + 'cd')", "string:abcd|"},
        {"string 5", CONSTANT},
        {"bool (flag + false)", "bool:1|"},
        {"bool (off + false)", "bool:0|"},
        {"bool trueCount", "bool:1|Count"},
        {"int trueCount", "int:0|trueCount"},
        {"bool maybe", wrongType("maybe")},
        {"int speed", wrongType("speed")},
        {"int nope", wrongType("nope")},
        {"int hidden", unreadable("hidden")},
        {"int wo", unreadable("wo")},
        {"int b", "int:100|"},
        {"integer 5", "!Data type integer is not recognized.\n"},
        {"Int 5", "!Data type Int is not recognized.\n"},
        {"5", "!Expected a data type, but could not pass the string from .\n"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(run(text), expected) << text;
}

TEST_F(ExpressionTest, TheCouldNotPassMessageQuotesTheLastTokenTaken)
{
    kLexer lexer;
    kExpressionLexer::registerTokens(lexer);
    ASSERT_TRUE(lexer.loadString("int 1, 5"));
    kRuleOfficer officer;
    kTypeLessExpression* first = kTypeLessExpression::parse(data, lexer, officer, heap());
    ASSERT_NE(first, nullptr);
    delete first;
    // The comma is taken by the test itself, as a caller reading a parameter list would do.
    ASSERT_TRUE(lexer.checkToken(kExpressionLexer::COMMA));
    EXPECT_EQ(kTypeLessExpression::parse(data, lexer, officer, heap()), nullptr);
    // The message names the comma, the last token matched, and not the "5" that was found in place
    // of a type. In the table above nothing had been matched yet, so its quote is empty.
    EXPECT_STREQ(officer.getErrorOutput().c_str(),
                 "Expected a data type, but could not pass the string from ,.\n");
}

TEST_F(ExpressionTest, ComparisonOperators)
{
    // text -> results of compare(1, 2), compare(2, 2), compare(3, 2); "" for no operator.
    const std::pair<const char*, const char*> cases[] = {
        {"==", "010"}, {"!=", "101"}, {">", "001"}, {">=", "011"}, {"<", "100"},
        {"<=", "110"}, {"=", ""},     {"=<", ""},   {"=>", ""},    {"!", ""},
    };
    using Op = ktExpressionType<std::int32_t>::kCompareOperator;
    for (const auto& [text, expected] : cases)
    {
        kLexer lexer;
        kExpressionLexer::registerTokens(lexer);
        ASSERT_TRUE(lexer.loadString(text));
        kRuleOfficer officer;
        Op* op = Op::parse(lexer, officer, heap());
        std::string results;
        // Texts that are not an operator give null, and results stays empty. For the others one
        // digit is added per comparison, so "<=" gives 1 for 1 <= 2, 1 for 2 <= 2 and 0 for 3 <=
        // 2: "110".
        if (op)
            for (std::int32_t a : {1, 2, 3})
                results += op->compare(a, 2) ? '1' : '0';
        delete op;
        EXPECT_EQ(results, expected) << text;
        // A missing operator is not reported by the parser either; null is the only sign of it.
        EXPECT_TRUE(officer.getErrorOutput().isEmpty());
    }
}

TEST_F(ExpressionTest, StringAndFloatComparisons)
{
    using S = ktExpressionType<kToken>::kCompareOperator;
    using F = ktExpressionType<float>::kCompareOperator;
    const kToken idle("idle"), run("run"), empty;
    EXPECT_TRUE(S(S::EQ).compare(idle, kToken("idle")));
    // Equality of strings depends on case.
    EXPECT_FALSE(S(S::EQ).compare(idle, kToken("Idle")));
    EXPECT_TRUE(S(S::LT).compare(idle, run));
    // An empty token has no place in the order: it is neither less than a text nor greater, and
    // not even >= to itself.
    EXPECT_FALSE(S(S::LT).compare(empty, run));
    EXPECT_FALSE(S(S::LT).compare(run, empty));
    EXPECT_FALSE(S(S::GTE).compare(empty, empty));
    const float nan = std::nanf("");
    // NaN is unordered, so every operator answers false except "!=", which is checked after the
    // loop.
    for (auto kind : {F::EQ, F::LT, F::LTE, F::GT, F::GTE})
        EXPECT_FALSE(F(kind).compare(nan, 1.0f)) << kind;
    EXPECT_TRUE(F(F::NEQ).compare(nan, 1.0f));
    using B = ktExpressionType<bool>::kCompareOperator;
    EXPECT_TRUE(B(B::LT).compare(false, true));
}
} // namespace
