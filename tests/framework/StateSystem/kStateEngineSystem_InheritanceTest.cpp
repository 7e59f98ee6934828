// Inheritance between files and between states: variables, default states,
// copies and modifies, and where the InheritParentSectionItems marker puts
// inherited items.
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "kStateEngineSystem_TestSupport.h"

using namespace setest;

namespace
{
// Builds small XML files, loads them and judges inheritance by what the result does. enter runs an
// engine on the loaded data and returns the messages sent on entering a state, and says makes the
// action that sends such a message, so the order of the names in the result is the order of the
// merged items. Files that must be refused are judged by the text in error. Loads go through keep,
// which leaves the unloading to TearDown.
class InheritanceTest : public StateFixture
{
protected:
    void TearDown() override
    {
        for (const kStateEngineCommonData* d : loaded)
            system().unloadStateEngine(*d);
        // Comes last, since unloading still needs the system that the base fixture looks after.
        StateFixture::TearDown();
    }
    const kStateEngineCommonData* keep(const char* path)
    {
        const kStateEngineCommonData* d = load(path);
        // Failed loads are not recorded: they hold no use to give back, and TearDown dereferences
        // every entry.
        if (d)
            loaded.push_back(d);
        return d;
    }
    // The messages a state's entry sends.
    std::vector<std::string> enter(const kStateEngineCommonData& data, const char* state)
    {
        tRecordingOwner owner;
        // The engine is built on owner and destroyed before it, in reverse order of declaration.
        kStateEngine engine(data, owner);
        // The change is made before the first tick. The lists expected below contain the chosen
        // state's messages only, so the default state is not entered on the way.
        engine.changeState(kToken(state));
        engine.tick(0.0f);
        return owner.take();
    }
    std::vector<const kStateEngineCommonData*> loaded;
};

std::string says(const char* name)
{
    // The name comes back from enter as "msg name()".
    return std::string("<Action sendMessage=\"") + name + "()\"/>";
}

TEST_F(InheritanceTest, SectionsMergeAroundTheMarker)
{
    const std::string base =
        classic("Base", "<OnEnterActions>" + says("p1") + says("p2") + "</OnEnterActions>");
    // The child covers the four outcomes: a section with the marker puts the parent's items in its
    // place, a section without it replaces them, a missing section keeps them, and modifies makes
    // a new version under the old name. That version stands last in the file, so the copies before
    // it are taken from the parent's Base and do not have the "m".
    setFiles({{"SE\\P.XML", seFile("", base, "Base")},
              {"SE\\C.XML",
               seFile("",
                      "<State name=\"Around\" copies=\"Base\"><OnEnterActions>" + says("a") + says("b") +
                          "<InheritParentSectionItems/>" + says("c") + "</OnEnterActions></State>" +
                          "<State name=\"Replaced\" copies=\"Base\"><OnEnterActions>" + says("x") +
                          says("y") + "</OnEnterActions></State><State name=\"Kept\" copies=\"Base\"/>" +
                          "<State modifies=\"Base\"><OnEnterActions><InheritParentSectionItems/>" +
                          says("m") + "</OnEnterActions></State>",
                      "", "SE\\P.XML")}});
    const kStateEngineCommonData* c = keep("SE\\C.XML");
    ASSERT_NE(c, nullptr) << error;
    using V = std::vector<std::string>;
    EXPECT_EQ(enter(*c, "Around"), (V{"msg a()", "msg b()", "msg p1()", "msg p2()", "msg c()"}));
    EXPECT_EQ(enter(*c, "Replaced"), (V{"msg x()", "msg y()"}));
    EXPECT_EQ(enter(*c, "Kept"), (V{"msg p1()", "msg p2()"}));
    // Without defaultState the parent's default is taken, and this file's
    // modified version of it is found first.
    EXPECT_EQ(c->getDefaultState(), c->getState(kToken("Base")));
    // Modifying makes a separate state for the child.
    EXPECT_NE(c->getDefaultState(), c->getParent()->getDefaultState());
    EXPECT_EQ(enter(*c, "Base"), (V{"msg p1()", "msg p2()", "msg m()"}));
    // The parent's own state is unchanged by the child's version, which matters because other
    // files may share the parent's data.
    EXPECT_EQ(enter(*c->getParent(), "Base"), (V{"msg p1()", "msg p2()"}));
}

TEST_F(InheritanceTest, VariablesAreInheritedAndTheirAttributesReadInAnyCase)
{
    // C adds variables to those of its parent under names of its own. D declares "hp" again, which
    // its parent already has.
    setFiles({{"SE\\P.XML", seFile("<Variable name=\"hp\" type=\"int\" internalPermissions=\"Read\" "
                                   "externalPermissions=\"ALL\"/>",
                                   classic("A"))},
              {"SE\\C.XML", seFile("<Variable name=\"s\" type=\"STRING\" internalPermissions=\"None\"/>"
                                   "<Variable name=\"f\" type=\"Bool\" internalPermissions=\"Write\"/>",
                                   classic("A"), "A", "SE\\P.XML")},
              {"SE\\D.XML", seFile("<Variable name=\"hp\" type=\"int\"/>", classic("A"), "A", "SE\\P.XML")}});
    const kStateEngineCommonData* c = keep("SE\\C.XML");
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(c->getVariableDatatype(kToken("hp")), kiStateEngineCommonData::TYPE_LONG);
    // The permission was given in P and is answered through C, so the lookup goes on into the
    // parent.
    EXPECT_TRUE(c->variableHasInternalReadPermission(kToken("hp")));
    // A variable of type string is stored as a token.
    EXPECT_EQ(c->getVariableDatatype(kToken("s")), kiStateEngineCommonData::TYPE_TOKEN);
    EXPECT_FALSE(c->variableHasInternalReadPermission(kToken("s")));
    EXPECT_EQ(c->getVariableDatatype(kToken("f")), kiStateEngineCommonData::TYPE_BOOL);
    EXPECT_TRUE(c->variableHasInternalWritePermission(kToken("f")));
    // Write permission does not bring read permission with it.
    EXPECT_FALSE(c->variableHasInternalReadPermission(kToken("f")));
    EXPECT_EQ(c->getVariableDatatype(kToken("nope")), kiStateEngineCommonData::TYPE_NONE);

    // Names must be unique along the whole chain and not just within one file; there is no
    // overriding of variables as there is for states.
    EXPECT_EQ(keep("SE\\D.XML"), nullptr);
    EXPECT_EQ(
        error,
        "\nSTATE ENGINE ERROR:\n- File: SE\\D.XML\n- In the Data tags\nThe variable name hp is used more "
        "than once. Each Variable name must be unique.\n");
}

TEST_F(InheritanceTest, StateLevelInheritanceRules)
{
    const struct
    {
        const char* label;
        std::string state;
        const char* message;
    } cases[] = {
        {"copy named like its source", "<State name=\"A\" copies=\"A\"/>",
         "State name can't be omitted for this state, or it can't be the same as the parents name this "
         "inheritance"},
        {"copies and modifies", "<State copies=\"A\" modifies=\"A\"/>",
         "Only single inheritance allowed, and the relationship is already defined"},
        {"modify a missing state", "<State modifies=\"Q\"/>",
         "Cannot replace state, it doesn't exist in state engine or the parent state engine. Please ensure "
         "it's "
         "declared first in the XML and is spelled correctly"},
        {"modify with a name", "<State name=\"N\" modifies=\"A\"/>",
         "You can't specify a state name when using modifies inheritance"},
        {"copy with a type", "<State name=\"N\" copies=\"A\" type=\"classic\"/>",
         "Type cannot be specified when inheriting, as it must be the type of the parent"},
        {"plain state without a type", "<State name=\"N\"/>",
         "Type must be specified, unless you are inheriting (as the type is automatically inherited from the "
         "parent)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Every case starts with a valid state A, so the only thing wrong is the state that
        // follows it.
        setFiles({{"SE\\X.XML", seFile("", classic("A") + c.state)}});
        EXPECT_EQ(keep("SE\\X.XML"), nullptr);
        // Only the end of the report is compared, because the file and section stand in front of
        // the message.
        const std::string tail = std::string(c.message) + "\n";
        // Without this stop a shorter error would make the subtraction below wrap around, and
        // substr would throw.
        ASSERT_GE(error.size(), tail.size());
        EXPECT_EQ(error.substr(error.size() - tail.size()), tail);
        EXPECT_NE(error.find("- In the States tags\n"), std::string::npos);
    }
}

TEST_F(InheritanceTest, APlainStateHidesTheParentsStateOfThatName)
{
    // A is defined in P and again in C, while G defines only its own state and has to find A
    // through its parents.
    setFiles(
        {{"SE\\P.XML", seFile("", classic("A", "<OnEnterActions>" + says("parent") + "</OnEnterActions>"))},
         {"SE\\C.XML", seFile("", classic("A", "<OnEnterActions>" + says("child") + "</OnEnterActions>"), "A",
                              "SE\\P.XML")},
         {"SE\\G.XML", seFile("", classic("G"), "G", "SE\\C.XML")}});
    const kStateEngineCommonData* g = keep("SE\\G.XML");
    ASSERT_NE(g, nullptr) << error;
    bool fromParent = false;
    // The flag tells that the state came from an ancestor. The search goes to the nearest parent
    // first, so it ends at C's version and never reaches P's.
    EXPECT_EQ(g->getState(kString("A"), fromParent), g->getParent()->getState(kToken("A")));
    EXPECT_TRUE(fromParent);
    EXPECT_EQ(enter(*g, "A"), std::vector<std::string>{"msg child()"});
}

TEST_F(InheritanceTest, ItemRulesFollowTheStateType)
{
    // The play in AnimationOptions is where a visual state may have one. The one in
    // StateTransitions is the mistake, and the transition at the end has none.
    const std::string visual =
        "<State name=\"V\" type=\"Visual\"><AnimationOptions><Animation play=\"animName "
        "i\"/></AnimationOptions><StateTransitions><StateTransition play=\"animName j\" "
        "transitionTo=\"V\"/></StateTransitions><EndOfStateTransitions><StateTransition "
        "transitionTo=\"V\"/></EndOfStateTransitions></State>";
    // T uses play in an action and in a transition, both allowed for its type. C then breaks a
    // rule of its own: numberOfUses has no place in OnEnterActions.
    setFiles({{"SE\\V.XML", seFile("", visual, "V")},
              {"SE\\T.XML",
               seFile("",
                      "<State name=\"T\" type=\"transitional\"><OnEnterActions><Action play=\"animName i\"/>"
                      "</OnEnterActions><EndOfStateTransitions><StateTransition play=\"animName j\" "
                      "transitionTo=\"C\"/></EndOfStateTransitions></State>" +
                          classic("C", "<OnEnterActions><Action numberOfUses=\"2\"/></OnEnterActions>") +
                          classic("D", "<AnimationOptions><Animation/></AnimationOptions>"),
                      "T")}});
    EXPECT_EQ(keep("SE\\V.XML"), nullptr);
    // Items are numbered from 1 in the message, so the first transition is item 1.
    EXPECT_NE(
        error.find("- Section: StateTransitions\n- Item Number: 1\nIn a visual state, you can only set the "
                   "animation to play in animation items\n"),
        std::string::npos)
        << error;
    // In a transitional state play is allowed anywhere; the classic state
    // after it is judged by its own rules only.
    EXPECT_EQ(keep("SE\\T.XML"), nullptr);
    // The report names C, which shows that T before it was accepted.
    EXPECT_NE(error.find("- State: C\n- Section: OnEnterActions\n- Item Number: 1\nYou can not specify a "
                         "numberOfUses for OnEnterActions items"),
              std::string::npos)
        << error;
}
} // namespace
