// Failed loads: each bad file's whole report, from the file line down to the
// fault, as the format's messages give it.
#include "kStateEngineSystem_TestSupport.h"

using namespace setest;

namespace
{
// Each report opens with a blank line and the path in capitals. This is a plain character pointer,
// so whatever is added to it with + must be a std::string.
const char* const HEAD = "\nSTATE ENGINE ERROR:\n- File: SE\\BAD.XML\n";
// Grants read permission alone. That is enough for the conditions on "a", and the "a += 1" case
// fails on its missing equals sign before any complaint about writing.
const char* const INT_A = "<Variable name=\"a\" type=\"int\" internalPermissions=\"read\"/>";

// Unlike a check on a fragment, a row gives the complete report, so a change in wording, context
// lines or trailing newlines shows up as a failure.
struct tLoadErrorCase
{
    // Appears in the failure trace and plays no part in the check.
    const char* label;
    // The whole XML text, built while the table is initialised.
    std::string file;
    std::string report; // after the head
};

// Puts the items in unchanged, so a row can pass elements that do not belong there, such as the
// misspelt StateTransiton tag. The state is named A, which lets a valid item point back to it with
// transitionTo="A".
std::string withTransitions(const std::string& items)
{
    return "<State name=\"A\" type=\"classic\"><StateTransitions>" + items + "</StateTransitions></State>";
}

// The enter-action counterpart of withTransitions(). The items are numbered in the order given, so
// in a list of three the last is reported as item 3 even when the first two are fine.
std::string withEnter(const std::string& items)
{
    return classic("A", "<OnEnterActions>" + items + "</OnEnterActions>");
}

// Shared start of the reports for faults inside state A. Faults in the Data tags, in the choice of
// default state or in an included file are found outside a state and do not carry it. The table
// copies this string during initialisation, so it must be defined first.
const std::string STATES_A = "- In the States tags\n- State: A\n";

// Context lines go only as deep as the fault. A missing parent file adds no message of its own, so
// just the "failed to load" line appears. The file including itself is written se\bad.xml but
// still recognised as SE\BAD.XML, so the check ignores letter case. In the copied state B the bad
// action is item 3: the inheritance marker, or the one action it brings in, takes the first place
// and the plain action the second. Where a parser stops midway, the unparsable part is what is
// left: "onHit int 5" leaves "int 5" once the name is read.
const tLoadErrorCase LOAD_ERROR_CASES[] = {
    {"misspelt attribute in the third item",
     seFile("", withEnter("<Action/><Action/><Action ifEvents=\"x\"/>")),
     STATES_A +
         "- Section: OnEnterActions\n- Item Number: 3\nInvalid attribute 'ifEvents' - the state engine "
         "doesn't recognise it. Please check your spelling.\n"},
    {"chance in an event-based action",
     seFile("",
            classic("A", "<EventBasedActions><Action ifEvent=\"hit\" chance=\"0.5\"/></EventBasedActions>")),
     STATES_A +
         "- Section: EventBasedActions\n- Item Number: 1\nYou can not specify chance conditions in "
         "EventBasedActions. This is a limitation enforced so that checking actions only needs to be done "
         "when a property or variable changes, or an event is received. Otherwise all items with chance "
         "condition would have to be evaluated each tick.\n"},
    {"bad permission",
     seFile("<Variable name=\"hp\" type=\"int\" internalPermissions=\"readwrite\"/>", classic("A")),
     "- In the Data tags\n- Property: hp\nThe permission type 'readwrite' is invalid. Valid values are read, "
     "write, "
     "all, or none.\n"},
    {"unknown variable type", seFile("<Variable name=\"hp\" type=\"Double\"/>", classic("A")),
     "- In the Data tags\n- Property: hp\nEncountered a Variable that uses an unrecognised type 'Double'. "
     "Valid "
     "types are int, float and string (if you want a bool, create a Property instead).\n"},
    {"unknown state type", seFile("", "<State name=\"A\" type=\"static\"/>"),
     STATES_A +
         "Error - State named A uses unrecognised type static. Valid types are classic (non-visual and can "
         "last forever), visual (linked to an animations lifespan) and transitional (non-visual and ends "
         "immediately)\n"},
    {"empty AnimationOptions in a classic state", seFile("", classic("A", "<AnimationOptions/>")),
     STATES_A +
         "- Section: AnimationOptions\nAnimationOptions can not be specified for classic type states, as "
         "classic types are not linked to an animation\n"},
    {"visual state with only conditional animations",
     seFile(INT_A, "<State name=\"A\" type=\"visual\"><AnimationOptions><Animation ifVariable=\"a == 1\" "
                   "play=\"animName idle\"/></AnimationOptions><EndOfStateTransitions><StateTransition "
                   "transitionTo=\"A\"/></EndOfStateTransitions></State>"),
     STATES_A +
         "- Section: AnimationOptions\nOf the Animations listed in AnimationOptions, there must be at least "
         "one without conditions\n"},
    {"short-circuit assignment", seFile(INT_A, withEnter("<Action setVariable=\"a += 1\"/>")),
     STATES_A +
         "- Section: OnEnterActions\n- Item Number: 1\n- Attribute: setVariable\n- Argument number: 1\n"
         "Error - equals sign expected. = must be used to specify which variable will receive the value. "
         "Short circuit operators like += are not supported.\n"},
    {"three operands in one bracket",
     seFile(std::string(INT_A) + "<Variable name=\"b\" type=\"int\" internalPermissions=\"all\"/>",
            withTransitions("<StateTransition ifVariable=\"a == (a + 2 + b)\" transitionTo=\"A\"/>")),
     STATES_A +
         "- Section: StateTransitions\n- Item Number: 1\n- Attribute: ifVariable\n- Argument number: 1\n"
         "Error - close bracket expected. Either you omitted it, or you made the expression too long. An "
         "expression must be of this form: \n[Variable or Constant or Bracketed Expression] [Binary "
         "Operator] [Variable or Constant or Bracketed Expression]\n"},
    {"message without brackets", seFile("", withEnter("<Action sendMessage=\"onHit int 5\"/>")),
     STATES_A +
         "- Section: OnEnterActions\n- Item Number: 1\n- Attribute: sendMessage\nUnexpected character(s) "
         "when reading sendMessage argument number 1. Opening Bracket expected. You must specify an argument "
         "list (even if its empty) with round brackets.\nUnparsable part of the string is int 5\n"},
    {"play argument without a comma", seFile("", withEnter("<Action play=\"animName run blendTime 0.2\"/>")),
     STATES_A +
         "- Section: OnEnterActions\n- Item Number: 1\n- Attribute: play\nError reading attribute play's "
         "argument 2. You can only specify another animation argument after finishing the previous one with "
         "a comma. Please insert a comma or ensure that last argument's value wasn't half parsed.\n"
         "Unparsable part of the string is blendTime 0.2\n"},
    {"transition to no state", seFile("", withTransitions("<StateTransition transitionTo=\"Nowhere\"/>")),
     STATES_A +
         "- Section: StateTransitions\n- Item Number: 1\nInvalid transition item - the name Nowhere is not "
         "mapped to any state in the state engine. All transitions must refer to real states.\n"},
    {"no default state", seFile("", classic("A"), ""),
     "defaultState omitted (and we aren't inheriting one). You must specify a default state with the "
     "defaultState "
     "attribute in the States tags.\n"},
    {"parent that fails", seFile("", classic("A"), "A", "SE\\Missing.xml"),
     "Inherited state engine file SE\\Missing.xml failed to load\n"},
    {"file that includes itself", seFile("", classic("A"), "A", "se\\bad.xml"),
     "Inherited state engine file se\\bad.xml failed to load\nThe state engine file SE\\BAD.XML includes "
     "itself, "
     "directly or through the files it includes.\n"},
    {"copy of a later state", seFile("", "<State name=\"B\" copies=\"A\"/>" + classic("A")),
     "- In the States tags\nCannot make a copy of state, it doesn't exist in state engine. Please ensure "
     "it's "
     "declared first in the XML and is spelled correctly\n"},
    {"second Data element",
     "<R><Data><Variables/></Data><Data><Variables/></Data><States defaultState=\"A\">" + classic("A") +
         "</States></R>",
     "The state engine data section has been specified more than once. It only needs to be specified once, "
     "all "
     "other data tags have been ignored.\n\n"},
    {"failing item after the marker",
     seFile("", classic("A", "<OnEnterActions>" + std::string("<Action/>") + "</OnEnterActions>") +
                    "<State name=\"B\" copies=\"A\"><OnEnterActions><InheritParentSectionItems/><Action/>"
                    "<Action bogus=\"1\"/></OnEnterActions></State>"),
     "- In the States tags\n- State: B\n- Section: OnEnterActions\n- Item Number: 3\nInvalid attribute "
     "'bogus' - "
     "the state engine doesn't recognise it. Please check your spelling.\n"},
    {"section given twice", seFile("", classic("A", "<OnExitActions/><OnExitActions/>")),
     STATES_A + "- Section: OnExitActions\nEach section may only be specified once per state\n"},
    {"zero uses",
     seFile(
         "",
         classic("A", "<EventBasedActions><Action ifEvent=\"hit\" numberOfUses=\"0\"/></EventBasedActions>")),
     STATES_A +
         "- Section: EventBasedActions\n- Item Number: 1\n- Attribute: numberOfUses\nError reading "
         "numberOfUses condition - the value 0 is out of range. Value must be greater than 0 because any "
         "number lower makes the condition is impossible.\n"},
    {"misspelt item tag among the transitions",
     seFile("", withTransitions("<StateTransition ifEvent=\"x\" transitionTo=\"A\"/><StateTransiton "
                                "transitionTo=\"A\"/>")),
     STATES_A +
         "- Section: StateTransitions\n- Item Number: 2\n- Line: 1\nUnexpected element <StateTransiton> - "
         "the items of StateTransitions are <StateTransition> elements; this element would be ignored\n"},
    {"event name starting with a digit",
     seFile("", classic("A", "<EventBasedActions><Action ifEvent=\"9lives\"/></EventBasedActions>")),
     STATES_A +
         "- Section: EventBasedActions\n- Item Number: 1\n- Attribute: ifEvent\nUnexpected character(s) "
         "when reading ifEvent argument number 1. Event names follow the same convention as C names.\n"
         "Unparsable part of the string is 9lives\n"},
};

// Runs each row through the same three checks: no data returned, the exact report, and no use left
// on the path.
TEST_F(StateFixture, BadFilesReportTheirWholeContext)
{
    for (const tLoadErrorCase& c : LOAD_ERROR_CASES)
    {
        SCOPED_TRACE(c.label);
        // The path has to match the one written in HEAD. It is also what makes the self-including
        // row a cycle, since that file names se\bad.xml as its parent.
        setFiles({{"SE\\BAD.XML", c.file}});
        EXPECT_EQ(load("SE\\BAD.XML"), nullptr);
        // Exact equality, so neither a second error nor a missing context line can slip through.
        EXPECT_EQ(error, HEAD + c.report);
        // A failed load must not keep a use of the file. A count left above zero would also carry
        // over into the next row, which uses the same path.
        EXPECT_EQ(system().getUseCount(kTokenPath("SE\\BAD.XML")), 0);
    }
}

// A transition written among a state's enter actions is not an enter action:
// left unread, the state would simply never take it. The report names the
// line the element stands on.
TEST_F(StateFixture, ATransitionAmongTheEnterActionsIsReportedWithItsLine)
{
    setFiles({{"SE\\BAD.XML", "<StateEngine>\n"
                              "<Data><Variables/></Data>\n"
                              "<States defaultState=\"A\">\n"
                              "<State name=\"A\" type=\"classic\">\n"
                              "  <OnEnterActions>\n"
                              "    <Action sendMessage=\"hello()\"/>\n"
                              "    <StateTransition transitionTo=\"A\"/>\n"
                              "  </OnEnterActions>\n"
                              "  <StateTransitions><StateTransition ifEvent=\"go\" transitionTo=\"A\"/>"
                              "</StateTransitions>\n"
                              "</State>\n"
                              "</States>\n"
                              "</StateEngine>\n"}});
    EXPECT_EQ(load("SE\\BAD.XML"), nullptr);
    // The item number is 2 because the valid Action before it counts as the first item, so number
    // and line both point at the stray element.
    EXPECT_EQ(error, HEAD + STATES_A +
                         "- Section: OnEnterActions\n- Item Number: 2\n- Line: 7\nUnexpected element "
                         "<StateTransition> - the items of OnEnterActions are <Action> elements; this element "
                         "would be ignored\n");
    // The valid first action does not save the file; the load is refused as a whole and holds no
    // use.
    EXPECT_EQ(system().getUseCount(kTokenPath("SE\\BAD.XML")), 0);
}

TEST_F(StateFixture, MissingOrMalformedFilesFailWithoutAReport)
{
    // The elements are never closed, so this is not well-formed XML. SE\NONE.XML is not among the
    // files at all.
    setFiles({{"SE\\BROKEN.XML", "<StateEngine><Data>"}});
    EXPECT_EQ(load("SE\\NONE.XML"), nullptr);
    // The text "untouched" still standing in error shows that no report was written. These two
    // failures are told apart from the reported ones by that alone.
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(load("SE\\BROKEN.XML"), nullptr);
    EXPECT_EQ(error, "untouched");
}

// Builds a chain in which each file inherits from the next, then loads it from its second file,
// which just fits, and from its first, which is one too many.
TEST_F(StateFixture, IncludesNestedTooDeepAreRefused)
{
    tFiles files;
    // The expected report spells out 32 and F32.XML, so a change to the constant needs the same
    // change in that text.
    const std::int32_t depth = kStateEngineSystem::MAX_INCLUDE_DEPTH;
    // The bound is inclusive, giving depth + 1 files: with 32 these are F0 to F32. The last one
    // gets an empty parent name and so ends the chain.
    for (std::int32_t i = 0; i <= depth; ++i)
        files.push_back(
            {"SE\\F" + std::to_string(i) + ".XML",
             seFile("", classic("A"), "A", i < depth ? "SE\\F" + std::to_string(i + 1) + ".XML" : "")});
    setFiles(files);
    // F1 is the deepest chain that fits: it includes 31 files below it.
    const kStateEngineCommonData* fits = load("SE\\F1.XML");
    ASSERT_NE(fits, nullptr) << error;
    // Without this unload the use counts checked at the end could not all be zero.
    system().unloadStateEngine(*fits);
    EXPECT_EQ(load("SE\\F0.XML"), nullptr);
    // F0 is the one extra level. The report names the outermost file, its direct parent and the
    // file at which the limit was hit; the failures of the files between them are not listed.
    EXPECT_EQ(error,
              "\nSTATE ENGINE ERROR:\n- File: SE\\F0.XML\nInherited state engine file SE\\F1.XML failed to "
              "load\nThe state engine file SE\\F32.XML is included more than 32 files deep.\n");
    // A refusal at the bottom has to undo the whole chain, so every file from F0 to F32 is checked
    // for leftover uses.
    for (std::int32_t i = 0; i <= depth; ++i)
        EXPECT_EQ(system().getUseCount(kTokenPath(("SE\\F" + std::to_string(i) + ".XML").c_str())), 0);
}

// Here the repeat is met one file further down: A asks for B, and B asks for A while A is still
// loading. Comparing a file with its direct parent alone would not find it.
TEST_F(StateFixture, ACycleThroughAnotherFileIsRefused)
{
    setFiles({{"SE\\A.XML", seFile("", classic("A"), "A", "SE\\B.XML")},
              {"SE\\B.XML", seFile("", classic("B"), "B", "SE\\A.XML")}});
    EXPECT_EQ(load("SE\\A.XML"), nullptr);
    // The cycle is blamed on A, the file met for the second time, although it is B that names it
    // there.
    EXPECT_EQ(error,
              "\nSTATE ENGINE ERROR:\n- File: SE\\A.XML\nInherited state engine file SE\\B.XML failed to "
              "load\nThe state engine file SE\\A.XML includes itself, directly or through the files it "
              "includes.\n");
    // Both ends of the cycle must be released. A file that kept a use through the other would
    // leave a count above zero here.
    EXPECT_EQ(system().getUseCount(kTokenPath("SE\\A.XML")), 0);
    EXPECT_EQ(system().getUseCount(kTokenPath("SE\\B.XML")), 0);
}
} // namespace
