// The attribute grammars of the condition and action kinds: values that
// load, and the messages under "- Attribute: " of values that do not.
#include "kStateEngineSystem_TestSupport.h"

using namespace setest;

namespace
{
// The expressions in the table depend on these names, types and permissions, as every case's file
// declares the same set. The variable "none" sets no internalPermissions: reading it in ifVariable
// is refused, while assigning to it in setVariable loads. A name not declared here, such as
// "nope", is reported as not recognised.
const char* const VARIABLES = "<Variable name=\"health\" type=\"int\" internalPermissions=\"read\"/>"
                              "<Variable name=\"isDead\" type=\"bool\" internalPermissions=\"read\"/>"
                              "<Variable name=\"a\" type=\"int\" internalPermissions=\"all\"/>"
                              "<Variable name=\"b\" type=\"int\" internalPermissions=\"all\"/>"
                              "<Variable name=\"s\" type=\"string\" internalPermissions=\"all\"/>"
                              "<Variable name=\"none\" type=\"int\"/>";

// An item carrying one attribute, in a section whose rules allow it.
std::string fileWith(const std::string& attribute, const std::string& value)
{
    // The tag is left open so that the branches below can add another attribute before closing it.
    // The value goes into the XML as it stands, so a "<" in it has to arrive already written as
    // &lt;.
    const std::string item = "<Action " + attribute + "=\"" + value + "\"";
    std::string sections;
    // numberOfUses goes among the event-based actions and is paired with an ifEvent, so the value
    // "3abc" gives an item with numberOfUses="3abc" ifEvent="e". An attribute not named in these
    // branches lands in the exit actions.
    if (attribute == "numberOfUses")
        sections = "<EventBasedActions>" + item + " ifEvent=\"e\"/></EventBasedActions>";
    else if (attribute == "play")
        sections = "<OnEnterActions>" + item + "/></OnEnterActions>";
    else
        sections = "<OnExitActions>" + item + "/></OnExitActions>";
    // The file holds a single item, which is why each expected failure names item number 1.
    return seFile(VARIABLES, classic("A", sections));
}

// Both value and tail hold XML-escaped text. Loading the file decodes the value, and unescape()
// decodes the tail before the comparison.
struct tGrammarCase
{
    // Selects the section in fileWith() and is repeated in the expected "- Attribute: " line.
    const char* attribute;
    // Stands between double quotes in the XML, so it cannot contain a double quote itself.
    const char* value;
    std::string tail; // "" when the value loads
};

// Being a std::string, it can be joined to literals with + inside the table. It must stay above
// GRAMMAR_CASES, because globals of one source file are initialised in order of definition and the
// table copies this text while it is built.
const std::string MIXED =
    "Arguments need to be separated with a semi-colon. If you weren't specifying 2 "
    "argument(s) then the last part of the argument may not have been parsed properly. "
    "Possible reasons are:\n-You're trying to mix Variable data types. All data types must be "
    "the same for the expression.\n-You've made a typo in a Constant value. All strings must "
    "be enclosed in single quotes, and the rules for ints and floats are straightforward.\n";

// Argument numbers count from 1 and follow what was parsed, not what was meant. In "a = (b + 1) +
// 2" the first assignment ends at the bracket, so the leftover "+ 2" is read as argument 2 and
// fails for want of a variable name. In "a;a;9" the 9 is third in the text but reported as
// argument 2. Separators are optional between complete assignments, so "a = 1 b = 2" loads, and
// "3abc" loads on its leading number. An empty value fails for ifVariable, ifEvent and eventOrder,
// yet loads for play and sendMessage.
const tGrammarCase GRAMMAR_CASES[] = {
    {"ifVariable", "health &lt;= 0; isDead == false", ""},
    {"ifVariable", "health&lt;=0", ""},
    {"ifVariable", "health 0", "- Argument number: 1\n"},
    {"ifVariable", "health =&gt; 0", "- Argument number: 1\n"},
    {"ifVariable", "", "No thresholds were successfully read\n"},
    {"ifVariable", "none == 1",
     "- Argument number: 1\nError in variable 'none' - the state engine does not have read permission for "
     "that "
     "variable. Please change this variables internal permission to read or all, or remove it from the "
     "expression.\n"},
    {"ifVariable", "a == 1; nope == 1",
     "- Argument number: 2\nVariable named 'nope' is not recognised. You can only use variables declared in "
     "this "
     "state engine. Please check your spelling.\n"},
    {"setVariable", "a = 1; b = (a + 1)", ""},
    {"setVariable", "a = 1 b = 2", ""},
    {"setVariable", "none = 3", ""},
    {"setVariable", "a = (b + 1) + 2",
     "- Argument number: 2\nUnable to read variable name. Please ensure it has been specified and does not "
     "contain "
     "any characters other than alphanumerics and underscores.\n" +
         MIXED +
         "-You wrote an expression to assign to the variable without enclosing it in curly brackets ( and ). "
         "All "
         "expression must go between these brackets.\n"},
    {"setVariable", "s = 5",
     "- Argument number: 1\nError in constant value. Data type does not match that of variable.\n"},
    {"setVariable", " ", "No assignments were successfully read\n"},
    {"ifEvent", "hit; _FIRST_TICK", ""},
    {"ifEvent", "a;a;9",
     "Unexpected character(s) when reading ifEvent argument number 2. Event names follow the same convention "
     "as C "
     "names.\nUnparsable part of the string is 9\n"},
    {"ifEvent", "", "No tags were successfully read\n"},
    {"eventOrder", "jumpPressed &lt; landed; a &gt;= b;", ""},
    {"eventOrder", "a &gt; b", "Expected &lt; or &gt;= for event order.\n"},
    {"eventOrder", "a &lt;= b",
     "Unexpected character(s) when reading eventOrder.\nUnparsable part of the string is = b\n"},
    {"eventOrder", "", "No event order conditions were successfully read\n"},
    {"numberOfUses", "3abc", ""},
    {"numberOfUses", "-2",
     "Error reading numberOfUses condition - the value -2 is out of range. Value must be greater than 0 "
     "because any "
     "number lower makes the condition is impossible.\n"},
    {"numberOfUses", "abc",
     "Error reading numberOfUses condition - int value expected. Valid int values are whole numbers with an "
     "optional "
     "minus sign.\n"},
    {"chance", "1.0", ""},
    {"chance", "1.5",
     "Error reading random condition - the probability value is out of range. Value must be between 0.0 and "
     "1.0 "
     "inclusive.\n"},
    {"chance", "-0.1",
     "Error reading random condition - the probability value is out of range. Value must be between 0.0 and "
     "1.0 "
     "inclusive.\n"},
    {"chance", "fifty",
     "Error reading random condition - Float probability value expected. Valid floats are numbers with one "
     "decimal "
     "point and an optional minus sign.\n"},
    {"play", "animName run, animSpeed @runSpeed, blendTime 0.2, blendType linear", ""},
    // No argument is required, animName included.
    {"play", "animSpeed 2.0, blendTime 0.1", ""},
    {"play", "", ""},
    {"play", "animName idle, resetsSameAnim yes",
     "Error reading attribute play's argument 2. Boolean value expected. Only true or false may be used.\n"
     "Unparsable part of the string is yes\n"},
    {"play", "animName x, blendType cubic",
     "Unable to recognize blend function type cubic. Please select either linear or bezier, or omit the "
     "variableName parameter.\n"},
    {"play", "animName x, animSpeed fast",
     // The float pattern matches the empty text before "fast": the second
     // argument stores nothing and the third finds no comma before it.
     "Error reading attribute play's argument 3. You can only specify another animation argument after "
     "finishing "
     "the previous one with a comma. Please insert a comma or ensure that last argument's value wasn't half "
     "parsed.\nUnparsable part of the string is fast\n"},
    {"play", "animName x, speed 2",
     "Error reading attribute play's argument 2. Variable name expected. Valid animation variables are "
     "animName (the "
     "name of the animation), blendTime (the time that should be taken blending from the previous animation "
     "to this "
     "animation) and animSpeed (the speed the animation should play at - 1.0 is normal, -1.0 is backwards, "
     "2.0 is "
     "double speed etc).\nUnparsable part of the string is 2\n"},
    {"sendMessage", "onLand(); hit(int 5 float 1.5)", ""},
    {"sendMessage", "", ""},
    {"sendMessage", "a(); b(int x)",
     "Error parsing sendMessage argument number 2\nError in variable named 'x' - variable is either the "
     "wrong data "
     "type, or doesn't exist in the state engine at all.\n"},
    {"sendMessage", "a(); 7()",
     "Unexpected character(s) when reading sendMessage argument number 2. Function name expected - function "
     "names "
     "follow the same convention as C names.\nUnparsable part of the string is 7()\n"},
};

// Works on its own copy of the text and decodes just &lt; and &gt;. A tail that used another
// entity would be compared undecoded.
std::string unescape(std::string text)
{
    // The first pair spells out its type so that the second can be a bare braced list. Each search
    // restarts at the beginning, and the loop ends because a replacement never contains the text
    // being looked for.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}})
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    return text;
}

TEST_F(StateFixture, AttributeGrammars)
{
    // Failed expectations do not end the loop, so one run can show several broken rows; the trace
    // tells them apart.
    for (const tGrammarCase& c : GRAMMAR_CASES)
    {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        // Each case puts its own file at the same path, so a case that loads has to unload its
        // data before the next one starts.
        setFiles({{"SE\\I.XML", fileWith(c.attribute, c.value)}});
        const kStateEngineCommonData* data = load("SE\\I.XML");
        if (c.tail.empty())
        {
            // This does not stop the test on failure, so the pointer is checked again before it is
            // dereferenced.
            EXPECT_NE(data, nullptr) << error;
            if (data)
                system().unloadStateEngine(*data);
            continue;
        }
        EXPECT_EQ(data, nullptr);
        // Comparison starts at the item line, which leaves out the section line above it, since
        // that differs with the section fileWith() picked.
        const std::string expected =
            "- Item Number: 1\n- Attribute: " + std::string(c.attribute) + "\n" + unescape(c.tail);
        const std::size_t at = error.find("- Item Number: 1\n");
        // Has to be a fatal check: substr() throws when it is given npos as its start.
        ASSERT_NE(at, std::string::npos) << error;
        // Taking everything to the end of the report means that extra text after the expected
        // message also fails the case.
        EXPECT_EQ(error.substr(at), expected);
    }
}
} // namespace
