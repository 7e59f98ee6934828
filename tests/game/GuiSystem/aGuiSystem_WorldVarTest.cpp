// World-UI variables and the variable and state objects read from records:
// copies that never see a later change, equality by kind and value, the
// real's four components, and records whose list groups differ in length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "game/GuiSystem/aGuiSystem_WorldStateObject.h"
#include "aGuiSystem_WorldTestSupport.h"

namespace
{
using hudtest::TableRecord;
using tType = aUiFaceWorldVar::tType;
using worlduitest::list;

// Each of these makers starts from a new empty variable and sets it, so two calls with the same
// argument give equal variables that do not share a cell. The cell tests below rely on this.
aUiFaceWorldVar boolean(bool v)
{
    aUiFaceWorldVar var;
    var.setBool(v);
    return var;
}
aUiFaceWorldVar integer(std::int32_t v)
{
    aUiFaceWorldVar var;
    var.setSint(v);
    return var;
}
aUiFaceWorldVar text(const char* v)
{
    aUiFaceWorldVar var;
    var.setString(kString(v));
    return var;
}
// The four arguments land in the components x, y, z and w that getRealRange() returns: real(1, 0,
// 10, 1) has value 1, minimum 0, maximum 10 and increment 1. Arguments left out are written as 0,
// so real(0.5f) equals only reals whose range and step are zero too.
aUiFaceWorldVar real(float x, float min = 0, float max = 0, float step = 0)
{
    aUiFaceWorldVar var;
    var.setReal(x);
    var.setRealMin(min);
    var.setRealMax(max);
    var.setRealIncrement(step);
    return var;
}

// Copies share one cell until one of them is written. The writer then moves to a cell of its own,
// so the copy still reads 4 after the original becomes 9.
TEST(WorldVar, ACopyKeepsItsValueWhenTheOriginalChanges)
{
    aUiFaceWorldVar original = integer(4);
    const aUiFaceWorldVar copy(original);
    EXPECT_TRUE(copy.sharesCellWith(original));
    original.setSint(9);
    EXPECT_EQ(copy.getSint(), 4);
    EXPECT_EQ(original.getSint(), 9);
    EXPECT_FALSE(copy.sharesCellWith(original));

    // The same rule holds for operator=, and also when the write changes the kind: the original
    // turns into a string while the assigned variable stays the integer 9.
    aUiFaceWorldVar assigned;
    assigned = original;
    original.setString(kString("x"));
    EXPECT_EQ(assigned.getType(), tType::SINT);
    EXPECT_EQ(assigned.getSint(), 9);
}

TEST(WorldVar, AnEqualAssignmentKeepsItsOwnCell)
{
    aUiFaceWorldVar mine = text("same");
    const aUiFaceWorldVar other = text("same");
    // The test means something only if the two start with separate cells, hence ASSERT. Had they
    // shared one already, the check after the assignment could not tell whether the cell was kept.
    ASSERT_FALSE(mine.sharesCellWith(other));
    // Assigning an equal value leaves the target on its own cell; only a differing value, as in
    // the second assignment, makes it take over the source's cell.
    mine = other;
    EXPECT_FALSE(mine.sharesCellWith(other));
    const aUiFaceWorldVar different = text("else");
    mine = different;
    EXPECT_TRUE(mine.sharesCellWith(different));
}

TEST(WorldVar, EqualityByKindAndValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct
    {
        aUiFaceWorldVar a, b;
        // The expected result of operator!=, so false means equal. The loop compares each pair in
        // both directions, which catches a comparison that looks at the kind or the emptiness of
        // one side only.
        bool differ;
        const char* what;
    } cases[] = {
        {aUiFaceWorldVar(), aUiFaceWorldVar(), false, "both empty"},
        {aUiFaceWorldVar(), integer(0), true, "one empty"},
        {integer(1), boolean(true), true, "kinds differ"},
        {boolean(false), boolean(false), false, "booleans"},
        {integer(-3), integer(-3), false, "integers"},
        {integer(-3), integer(3), true, "integers differ"},
        {text("abc"), text("abc"), false, "strings by content"},
        {text("abc"), text("ABC"), true, "strings differ in case"},
        {real(1, 0, 10, 1), real(1, 0, 10, 1), false, "reals"},
        {real(1, 0, 10, 1), real(1, 0, 10, 2), true, "reals differ in the step"},
        {real(0.0f), real(-0.0f), true, "reals by bits: zero and minus zero"},
        {real(nan), real(nan), false, "reals by bits: the same NaN"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.a != c.b, c.differ) << c.what;
        EXPECT_EQ(c.b != c.a, c.differ) << c.what;
    }
    // With a float comparison a NaN would differ even from itself. Comparing bits keeps a variable
    // equal to itself, so a NaN does not look like a change each time it is compared.
    const aUiFaceWorldVar self = real(nan);
    EXPECT_FALSE(self != self);
}

TEST(WorldVar, TypesAndTheirFirstValues)
{
    // Changing the kind drops the old value instead of converting it: "kept" becomes false, then
    // 0, then an empty string, then 0.0. Each step starts from the kind the step before left
    // behind.
    aUiFaceWorldVar var = text("kept");
    var.setType(tType::BOOL);
    EXPECT_EQ(var.getType(), tType::BOOL);
    EXPECT_FALSE(var.getBool());
    var.setType(tType::SINT);
    EXPECT_EQ(var.getSint(), 0);
    var.setType(tType::STRING);
    EXPECT_TRUE(var.getString().isEmpty());
    var.setType(tType::REAL);
    EXPECT_EQ(var.getType(), tType::REAL);
    EXPECT_EQ(var.getReal(), 0.0f);
    for (std::int32_t outside : {4, -1, 7})
    {
        // Gives the variable a kind again on each pass. Without it the NONE left by the previous
        // number would satisfy the checks even if setType() did nothing.
        var.setSint(1);
        var.setType(outside);
        EXPECT_EQ(var.getType(), tType::NONE) << outside;
        EXPECT_EQ(var != aUiFaceWorldVar(), false) << outside;
    }
}

TEST(WorldVar, ARealChangesOneComponentAtATime)
{
    aUiFaceWorldVar var = real(1, 0, 10, 1);
    // This copy shares the cell of var when setRealMax() runs, so the 10 expected of it below
    // shows that changing a single component also leaves the shared cell alone.
    const aUiFaceWorldVar before(var);
    var.setRealMax(5);
    const kVectorF4 range = var.getRealRange();
    EXPECT_EQ(range.x, 1.0f);
    EXPECT_EQ(range.y, 0.0f);
    EXPECT_EQ(range.z, 5.0f);
    EXPECT_EQ(range.w, 1.0f);
    EXPECT_EQ(before.getRealRange().z, 10.0f);
    // A variable of another kind becomes a real from zero instead of reading
    // the other kind's cell as one.
    aUiFaceWorldVar other = text("not a real");
    other.setRealMin(-2);
    EXPECT_EQ(other.getType(), tType::REAL);
    EXPECT_EQ(other.getRealRange().y, -2.0f);
    EXPECT_EQ(other.getReal(), 0.0f);
}

// The saved form: the kind and the value under "Data", a real as the
// section "X", "Y", "Z", "W"; reading back gives an equal variable and
// leaves the copies of the one read into as they were.
TEST(WorldVar, VariablesAreSavedAsTheirKindAndData)
{
    // Takes the variable by non-const reference because the same transcribe() call serves for
    // reading and for writing. The bytes are fetched after close().
    const auto save = [](aUiFaceWorldVar& var, kScribe::keScribeMode mode)
    {
        kScribe scribe(mode);
        scribe.transcribe("Var", var);
        scribe.close();
        EXPECT_FALSE(scribe.failed());
        const ktArray<char>& bytes = scribe.getSavedBytes();
        // Built from a begin and an end, not from a C string, so zero bytes inside a binary
        // archive do not cut it short.
        return std::string(bytes.begin(), bytes.begin() + bytes.getCount());
    };
    aUiFaceWorldVar number = integer(-12);
    EXPECT_EQ(save(number, kScribe::TEXT_WRITE), "\r\nVar: \r\n\tType: 1\r\n\tData: -12");
    aUiFaceWorldVar range = real(1, 0, 10, 1);
    const std::string realText = save(range, kScribe::TEXT_WRITE);
    // Only the keys and their nesting are checked here, not how the numbers are printed. The first
    // key also pins kind 3 and X as the first component.
    for (const char* key :
         {"\r\n\tType: 3\r\n\tData: \r\n\t\tX: ", "\r\n\t\tY: ", "\r\n\t\tZ: ", "\r\n\t\tW: "})
        EXPECT_NE(realText.find(key), std::string::npos) << key << " in " << realText;
    // The kinds' numbers in the archive: the variant list's order, bool,
    // integer, string, real.
    aUiFaceWorldVar words = text("ab");
    const std::string wordsText = save(words, kScribe::TEXT_WRITE);
    // rfind() with position 0 can match only at the very start, so this tests a prefix: kind 2
    // comes first, and the way the characters are written after "Data: " is left open.
    EXPECT_EQ(wordsText.rfind("\r\nVar: \r\n\tType: 2\r\n\tData: ", 0), 0u) << wordsText;
    aUiFaceWorldVar flag = boolean(true);
    const std::string flagText = save(flag, kScribe::TEXT_WRITE);
    EXPECT_EQ(flagText.rfind("\r\nVar: \r\n\tType: 0\r\n\tData: ", 0), 0u) << flagText;

    // One variable of each kind and an empty one, so the round trip also covers having no value at
    // all.
    const aUiFaceWorldVar values[] = {aUiFaceWorldVar(), boolean(true), integer(-7), real(2.5f, -1, 4, 0.5f),
                                      text("words")};
    for (const kScribe::keScribeMode mode : {kScribe::BINARY_WRITE, kScribe::TEXT_WRITE})
        for (const aUiFaceWorldVar& value : values)
        {
            // The table is const and save() needs a variable it may modify, so a copy is passed.
            aUiFaceWorldVar saved = value;
            const std::string archive = save(saved, mode);
            // The target begins as a string that shares its cell with the copy below. Reading must
            // therefore replace both kind and value, and must not write through the shared cell,
            // or the copy would lose "before".
            aUiFaceWorldVar loaded = text("before");
            const aUiFaceWorldVar copy = loaded;
            // The reading mode has to match the mode the archive was written in. The scribe is
            // given a pointer into archive, which is declared before it and so outlives it.
            kScribe scribe(static_cast<std::int32_t>(archive.size()), archive.data(),
                           mode == kScribe::BINARY_WRITE ? kScribe::BINARY_READ : kScribe::TEXT_READ);
            scribe.transcribe("Var", loaded);
            scribe.close();
            ASSERT_FALSE(scribe.failed()) << value.getType();
            EXPECT_EQ(loaded.getType(), value.getType());
            EXPECT_TRUE(loaded == value) << value.getType();
            EXPECT_EQ(copy.getString(), kString("before"));
        }
}

// Objects made from records through their archetypes.
struct RecordTest : ::testing::Test
{
    // Makes an object from the record as it stands at the call, so a test can change items and
    // call again. The cast to O is unchecked: O has to be the type the archetype makes.
    template <class O> std::unique_ptr<O> make(const aUiFaceWorldObjectBaseArchetype& archetype)
    {
        // empty() clears the string, while isEmpty() asks. A message left from an earlier refusal
        // would otherwise break the check that an error is set exactly when no object comes back.
        error.empty();
        kGameObjectRecord object(record, kTransform(), kToken("object"), 1);
        std::unique_ptr<aUiFaceWorldObjectBase> made(archetype.instantiateWorldObject(object, error));
        EXPECT_EQ(made == nullptr, !error.isEmpty());
        // Ownership moves from the base pointer to the typed one. A refused record gives null,
        // which passes through the cast as null.
        return std::unique_ptr<O>(static_cast<O*>(made.release()));
    }
    std::string message() const { return error.c_str(); }

    TableRecord record;
    kString error;
};

struct VarRecordTest : RecordTest
{
    std::unique_ptr<aUiFaceWorldObjectVar> var() { return make<aUiFaceWorldObjectVar>(archetype); }
    aUiFaceWorldObjectVarArchetype archetype;
};

TEST_F(VarRecordTest, EachTypeReadsItsOwnItems)
{
    // The items of all kinds are present at once, so the type number alone decides which are read.
    record.set("name", kToken("score")).set("boolValue", true).set("sintValue", std::int32_t(-7));
    record.set("floatValue", 1.5f).set("floatMin", -1.0f).set("floatMax", 2.0f).set("floatIncrement", 0.25f);
    record.set("stringValue", kToken("hello"));

    record.set("type", std::int32_t(0));
    auto b = var();
    ASSERT_NE(b, nullptr) << message();
    EXPECT_EQ(b->getName(), "score");
    EXPECT_TRUE(b->getVar() == boolean(true));
    record.set("type", std::int32_t(1));
    EXPECT_TRUE(var()->getVar() == integer(-7));
    // The record's numbers are not those of the archive: here 2 is a real and 3 a string, whereas
    // a saved variable has 2 for a string and 3 for a real.
    record.set("type", std::int32_t(2));
    EXPECT_TRUE(var()->getVar() == real(1.5f, -1.0f, 2.0f, 0.25f));
    record.set("type", std::int32_t(3));
    EXPECT_TRUE(var()->getVar() == text("hello"));
}

TEST_F(VarRecordTest, BadTypesAndMissingItemsAreRefused)
{
    // 4 and -1 lie just outside the range 0 to 3 on either side.
    record.set("name", kToken("v")).set("type", std::int32_t(4));
    EXPECT_EQ(var(), nullptr);
    EXPECT_EQ(message(), "invalid type");
    record.set("type", std::int32_t(-1));
    EXPECT_EQ(var(), nullptr);
    EXPECT_EQ(message(), "invalid type");
    // The real stops at the first item it lacks.
    record.set("type", std::int32_t(2)).set("floatValue", 1.0f).set("floatMin", 0.0f);
    // Both floatMax and floatIncrement are absent, and the message names floatMax, which fixes the
    // order in which the two are read.
    EXPECT_EQ(var(), nullptr);
    EXPECT_EQ(message(), "Could not get item: floatMax");
    // A value of the wrong item type is missing too.
    record.set("type", std::int32_t(1)).set("sintValue", 2.0f);
    EXPECT_EQ(var(), nullptr);
    EXPECT_EQ(message(), "Could not get item: sintValue");
    // sintValue still has the wrong type here, so a message about "type" shows that the type is
    // read before the value it selects.
    record.values.erase("type");
    EXPECT_EQ(var(), nullptr);
    EXPECT_EQ(message(), "Could not get item: type");
}

struct StateRecordTest : RecordTest
{
    // Starts each test from a record that is accepted, with every list present and empty, so a
    // test sets only the items it is about.
    void SetUp() override { worlduitest::setEmptyState(record, "idle"); }
    std::unique_ptr<aUiFaceWorldObjectState> state() { return make<aUiFaceWorldObjectState>(archetype); }
    aUiFaceWorldObjectStateArchetype archetype;
    hudtest::PropElement element;
};

TEST_F(StateRecordTest, OptionalItemsAreReadOnlyWhenNeeded)
{
    // No timer and no enter or exit instances: their other items may be absent.
    auto plain = state();
    ASSERT_NE(plain, nullptr) << message();
    EXPECT_EQ(plain->getName(), "idle");
    EXPECT_FALSE(plain->getState().hasTimer());
    EXPECT_TRUE(plain->getState().getEnterAnimation().isEmpty());

    // A timer makes both its duration and its target required. With only the duration set, the
    // record is refused for the missing transitionTarget.
    record.set("hasTimer", true).set("timerDuration", 2.5f);
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(message(), "Could not get item: transitionTarget");
    record.set("transitionTarget", kToken("next"));
    kInstance* a = element.createInstance(kTransform());
    // One instance in the enter list is enough to make the enter animation's items required. The
    // exit list stays empty, so the exit animation's items can remain absent to the end of the
    // test.
    record.set("onEnterInstances", list<kInstanceHandle>({a}));
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(message(), "Could not get item: onEnterAnimationName");
    record.set("onEnterAnimationName", kToken("open")).set("onEnterAnimationLoop", true);
    auto timed = state();
    ASSERT_NE(timed, nullptr) << message();
    EXPECT_TRUE(timed->getState().hasTimer());
    EXPECT_FLOAT_EQ(timed->getState().getTimerDuration(), 2.5f);
    EXPECT_EQ(timed->getState().getTransitionTarget(), "next");
    ASSERT_EQ(timed->getState().getEnterInstances().getCount(), 1);
    EXPECT_EQ(timed->getState().getEnterInstances()[0].get(), a);
    EXPECT_EQ(timed->getState().getEnterAnimation(), "open");
    EXPECT_TRUE(timed->getState().getEnterLoops());
    EXPECT_EQ(timed->getState().getExitInstances().getCount(), 0);
}

TEST_F(StateRecordTest, ListGroupsOfDifferentLengthsAreRefused)
{
    kInstance* a = element.createInstance(kTransform());
    struct
    {
        const char* item;
        // A variant, so that one table can hold lists of handles, tokens, floats and integers.
        kDDFVariant longer;
        const char* message;
    } cases[] = {
        {"onUpdateInstances", kDDFVariant(list<kInstanceHandle>({a})),
         "array size mismatch, update instances and var names"},
        {"eventBoolNames", kDDFVariant(list<kToken>({kToken("a"), kToken("b"), kToken("c")})),
         "array size mismatch, event bool"},
        {"eventSintTargets", kDDFVariant(list<kToken>({kToken("a")})), "array size mismatch, event sint"},
        {"eventRealVarIncrement", kDDFVariant(list<float>({1.0f})), "array size mismatch, event real"},
        {"eventStringAction", kDDFVariant(list<std::int32_t>({1})), "array size mismatch, event string"},
    };
    for (const auto& c : cases)
    {
        // The old list is put back at the end of each pass, so only one group is uneven at a time
        // and the message can come from no other.
        const kDDFVariant kept = record.values[c.item];
        record.values[c.item] = c.longer;
        EXPECT_EQ(state(), nullptr) << c.item;
        EXPECT_EQ(message(), c.message) << c.item;
        record.values[c.item] = kept;
    }
    // Three boolean names and two values.
    record.set("eventBoolNames", list<kToken>({kToken("a"), kToken("b"), kToken("c")}))
        .set("eventBoolAction", list<std::int32_t>({0, 1, 2}))
        .set("eventBoolTargets", list<kToken>({kToken("x"), kToken("y"), kToken("z")}))
        .set("eventBoolVar", list<bool>({true, false}));
    // Names, actions and targets agree at three, so the refusal comes from the two values alone:
    // the value list is counted as well.
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(message(), "array size mismatch, event bool");
}

TEST_F(StateRecordTest, EventsKeepRecordOrderWithinKindsAndKindOrderAcross)
{
    kInstance* a = element.createInstance(kTransform());
    record.set("onUpdateInstances", list<kInstanceHandle>({a}))
        .set("onUpdateVarNames", list<kToken>({kToken("lit")}));
    // The groups are set in the order string, boolean, real, integer, which differs from the order
    // expected of the events, so the result cannot merely echo the order of these calls.
    record.set("eventStringNames", list<kToken>({kToken("s")}))
        .set("eventStringAction", list<std::int32_t>({1}))
        .set("eventStringTargets", list<kToken>({kToken("label")}))
        .set("eventStringVar", list<kToken>({kToken("Hi")}));
    // The entries at one index of the four lists form one event: b2 gets action 0, target "menu"
    // and false. The actions run 1, 0, so sorting by action would put b2 first and fail the test.
    record.set("eventBoolNames", list<kToken>({kToken("b1"), kToken("b2")}))
        .set("eventBoolAction", list<std::int32_t>({1, 0}))
        .set("eventBoolTargets", list<kToken>({kToken("flag"), kToken("menu")}))
        .set("eventBoolVar", list<bool>({true, false}));
    record.set("eventRealNames", list<kToken>({kToken("r")}))
        .set("eventRealAction", list<std::int32_t>({2}))
        .set("eventRealTargets", list<kToken>({kToken("volume")}))
        .set("eventRealVar", list<float>({0.5f}))
        .set("eventRealVarMin", list<float>({0.0f}))
        .set("eventRealVarMax", list<float>({1.0f}))
        .set("eventRealVarIncrement", list<float>({0.1f}));
    record.set("eventSintNames", list<kToken>({kToken("i")}))
        .set("eventSintAction", list<std::int32_t>({10}))
        .set("eventSintTargets", list<kToken>({kToken("count")}))
        .set("eventSintVar", list<std::int32_t>({-2}));
    auto made = state();
    ASSERT_NE(made, nullptr) << message();
    const auto& events = made->getState().getEvents();
    // Two booleans and one each of integer, real and string make five. ASSERT stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(events.getCount(), 5);
    const char* names[] = {"b1", "b2", "i", "r", "s"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(events[i].name, names[i]) << i;
    EXPECT_TRUE(events[0].value == boolean(true));
    EXPECT_TRUE(events[1].value == boolean(false));
    EXPECT_EQ(events[1].action, 0);
    EXPECT_EQ(events[1].target, "menu");
    EXPECT_TRUE(events[2].value == integer(-2));
    EXPECT_TRUE(events[3].value == real(0.5f, 0.0f, 1.0f, 0.1f));
    EXPECT_TRUE(events[4].value == text("Hi"));
    // Update instances and variable names are paired by index too, each pair holding the
    // instance's handle first and the variable's name second.
    ASSERT_EQ(made->getState().getChainInstances().getCount(), 1);
    EXPECT_EQ(made->getState().getChainInstances()[0].first.get(), a);
    EXPECT_EQ(made->getState().getChainInstances()[0].second, "lit");
}
} // namespace
