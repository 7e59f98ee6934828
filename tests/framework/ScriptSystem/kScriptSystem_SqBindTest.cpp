// The binding layer: the "kVectorF3" script class, argument and instance
// checks of bound members, and instance variables of every type code.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/Math/kMath_Vector.h"
#include "framework/ScriptSystem/kScriptSystem_SqBind.h"
#include "tests/framework/ScriptSystem/kScriptSystem_TestSupport.h"

namespace
{

// Runs scripts in a freshly started machine to read, write and call bound members, then compares
// what they did with the native objects behind them. bindSample registers tSample with one
// variable for each kind of storage; it needs the fixture's machine and has to run before a
// snippet names tSample. The helpers vector and value turn a script expression into something the
// tests can compare, which lets tables of cases be checked in loops. The last test uses no machine
// and covers only the token lookup for script strings.
struct tSample
{
    std::int32_t count = 1;
    float ratio = 0.5f;
    bool flag = false;
    SqBind::ktScriptText<4> text;
    void* pointer = nullptr;
    // A bound class inside a bound class: reading it from a script gives a wrapper on this very
    // member, not a copy.
    kVectorF3 position;
    std::int32_t readOnly = 9;
};

// A native class bound with tSample's class as its native base.
struct tSampleChild : tSample
{
};

// Lives outside every tSample and is bound by its address, so all instances see one value. Being
// static, it also keeps that value after the test that wrote it.
std::int32_t s_shared = 0;

} // namespace

// The unnamed namespace is closed before this macro and opened again after it, so that it expands
// at global scope; tSample can still be named here because an unnamed namespace is visible in its
// enclosing scope.
KSCRIPT_CLASS_NAME(tSample, "tSample");

namespace
{

void bindSample()
{
    using namespace SqBind;
    // The class has to be made first, since each registration below adds its entry to cls.
    SquirrelObject cls = RegisterClassType<tSample>(SquirrelVM::GetVMPtr(), "tSample");
    // The tag identifies the native type. The tests pass the same tag to GetInstanceUP to get the
    // object back out of an instance.
    void* tag = typeTag<tSample>();
    // A variable is described by its type and its byte offset in the native object, so the
    // template argument must match the member's declared type: nothing here ties the two together.
    RegisterInstanceVariable<std::int32_t>(cls, tag, offsetof(tSample, count), "count");
    RegisterInstanceVariable<float>(cls, tag, offsetof(tSample, ratio), "ratio");
    RegisterInstanceVariable<bool>(cls, tag, offsetof(tSample, flag), "flag");
    RegisterInstanceVariable<ktScriptText<4>>(cls, tag, offsetof(tSample, text), "text");
    RegisterInstanceVariable<void*>(cls, tag, offsetof(tSample, pointer), "pointer");
    RegisterInstanceVariable<kVectorF3>(cls, tag, offsetof(tSample, position), "position");
    RegisterInstanceVariable<std::int32_t>(cls, tag, offsetof(tSample, readOnly), "readOnly",
                                           VAR_ACCESS_READ_ONLY);
    // Takes the address of the variable itself where the instance variables take an offset.
    RegisterStaticVariable<std::int32_t>(cls, tag, &s_shared, "shared");
    // Constants pass a value and no location. Writing one from a script is refused with the same
    // message as a read-only variable.
    RegisterConstant<std::int32_t>(cls, tag, 42, "answer");
    RegisterConstant<float>(cls, tag, 1.5f, "half");
    RegisterConstant<const char*>(cls, tag, "named", "label");
}

class SqBindTest : public ScriptSystemFixture
{
protected:
    // The vector an expression gives.
    kVectorF3 vector(const std::string& expression)
    {
        SquirrelObject result;
        const std::string error = run(("return " + expression + ";").c_str(), &result);
        EXPECT_EQ(error, "") << expression;
        // Gives null when the expression's value is not an instance carrying the vector's tag,
        // which is reported here along with the expression.
        const void* v = result.GetInstanceUP(SqBind::typeTag<kVectorF3>());
        EXPECT_NE(v, nullptr) << expression;
        // The vector is copied while result still holds the instance that v points into. After a
        // failure the answer is (-99, -99, -99), which matches no expected vector, so the caller's
        // comparisons fail too instead of reading through null.
        return v ? *static_cast<const kVectorF3*>(v) : kVectorF3(-99, -99, -99);
    }
    // For any other type of value. An error in the script is recorded as a failure, and result
    // then stays as it was constructed.
    SquirrelObject value(const std::string& expression)
    {
        SquirrelObject result;
        EXPECT_EQ(run(("return " + expression + ";").c_str(), &result), "") << expression;
        return result;
    }
};

TEST_F(SqBindTest, VectorArithmeticFromScripts)
{
    // The cases need vectors with given components, so V makes one with the constructor that takes
    // no arguments and then writes x, y and z. Nearly every case therefore also depends on
    // variable writes working.
    ASSERT_EQ(run("function V(x, y, z) { local v = kVectorF3(); v.x = x; v.y = y; v.z = z; return v; }"), "");
    // The vector (3, 0, 4) has length 5, hence 3 / 5 = 0.6 and 4 / 5 = 0.8. A length of 0.0005 is
    // too short to normalise and gives the zero vector instead of (1, 0, 0). normalized returns a
    // new vector, while normalize and abs change the one they are called on, which is why those
    // cases need a function with a local.
    struct
    {
        const char* expression;
        float x, y, z;
    } cases[] = {
        {"kVectorF3()", 0, 0, 0},
        {"V(1, 2, 3) + V(10, 20, 30)", 11, 22, 33},
        {"V(1, 2, 3) - V(10, 20, 30)", -9, -18, -27},
        {"V(1, 2, 3) * 2", 2, 4, 6},
        {"V(1, 2, 3) * 0.5", 0.5f, 1, 1.5f},
        {"V(2, 4, 8) / 4", 0.5f, 1, 2},
        {"-V(1, -2, 3)", -1, 2, -3},
        {"V(3, 0, 4).normalized()", 0.6f, 0, 0.8f},
        {"V(0.0005, 0, 0).normalized()", 0, 0, 0},
        {"V(1, 5, -3).minimum(V(2, 4, -4))", 1, 4, -4},
        {"V(1, 5, -3).maximum(V(2, 4, -4))", 2, 5, -3},
        {"(function() { local v = V(3, 0, 4); v.normalize(); return v; })()", 0.6f, 0, 0.8f},
        {"(function() { local v = V(0.0005, 0, 0); v.normalize(); return v; })()", 0, 0, 0},
        {"(function() { local v = V(-1, 2, -3); v.abs(); return v; })()", 1, 2, 3},
        {"(function() { local v = V(1, 2, 3); v.x = 3; return v; })()", 3, 2, 3},
    };
    for (const auto& c : cases)
    {
        const kVectorF3 v = vector(c.expression);
        // Compares within a few units in the last place, as 0.6 and 0.8 have no exact float form.
        EXPECT_FLOAT_EQ(v.x, c.x) << c.expression;
        EXPECT_FLOAT_EQ(v.y, c.y) << c.expression;
        EXPECT_FLOAT_EQ(v.z, c.z) << c.expression;
    }
    EXPECT_FLOAT_EQ(value("(function() { local v = V(1, 2, 3); v.x = 3; return v.x; })()").ToFloat(), 3.0f);
    // V was given the integer 1, but the variable is a float and reads back as one.
    EXPECT_EQ(value("typeof V(1, 2, 3).x").ToString(), std::string("float"));
    // The second argument is a tolerance: a difference of 0.05 in x is within 0.1 and counts as
    // equal, one of 0.2 does not.
    SquirrelObject near = value("V(1, 2, 3)._cmp(V(1.05, 2, 3), 0.1)");
    SquirrelObject far = value("V(1, 2, 3)._cmp(V(1.2, 2, 3), 0.1)");
    // The type is settled first because sq_objtobool is only meaningful for a bool.
    ASSERT_EQ(near.GetType(), OT_BOOL);
    EXPECT_TRUE(sq_objtobool(&near.GetObjectHandle()));
    EXPECT_FALSE(sq_objtobool(&far.GetObjectHandle()));
}

TEST_F(SqBindTest, BoundMembersCheckTheirArgumentsAndInstance)
{
    // The first three cases pass a wrong type or leave an argument out. The two with call put a
    // foreign object in the place of this: an instance of a script class, then a plain table. The
    // last one reads a name that was never registered.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"return kVectorF3() * \"two\";", "Incorrect function argument"},
        {"return kVectorF3()._cmp(kVectorF3());", "Incorrect function argument"},
        {"return kVectorF3() + 3;", "Incorrect function argument"},
        {"class Other {} return kVectorF3().normalized.call(Other());", "Invalid Instance Type"},
        {"return kVectorF3().normalized.call({});", "Invalid Instance Type"},
        {"return kVectorF3().w;", "getInstanceVarInfo: Could not retrieve UserData"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.text), c.error) << c.text;
}

TEST_F(SqBindTest, AScriptClassExtendingANativeOneReachesItsObject)
{
    ASSERT_EQ(run("class Moving extends kVectorF3 { function twice() { return this * 2; } }"), "");
    // Moving has no constructor of its own, yet m.y and the multiplication inside twice both reach
    // a native vector: 4 * 2 gives 8.
    const kVectorF3 v = vector("(function() { local m = Moving(); m.y = 4; return m.twice(); })()");
    EXPECT_FLOAT_EQ(v.y, 8.0f);
    // The object table files the object under the class's tag.
    EXPECT_EQ(value("Moving().__ci").GetType(), OT_NULL);
    EXPECT_EQ(value("kVectorF3.__ci").ToInteger(), -1);
    // Moving already exists at this point and extends kVectorF3, but a class made by a script does
    // not join the class array, so the length stays 1.
    EXPECT_EQ(value("kVectorF3.__ca.len()").ToInteger(), 1);
}

// The class array is shared along a native hierarchy: the derived class's
// registration appends itself to its base's array, base first, and marks
// itself as the class being made; a missing base registers nothing.
TEST_F(SqBindTest, ANativeClassWithANativeBaseJoinsItsClassArray)
{
    // tSample must be registered before the child, which looks its base up by name.
    bindSample();
    EXPECT_FALSE(SqBind::RegisterClassType<tSampleChild>(vm, "tSampleChild", "tSample").IsNull());
    const struct
    {
        const char* expression;
        // Comparisons in the expressions end in "? 1 : 0" so that one integer column serves them
        // all.
        SQInteger expected;
    } cases[] = {
        {"tSample.__ca.len()", 2},
        {"tSampleChild.__ca.len()", 2},
        {"tSampleChild.__ca[0] == tSample ? 1 : 0", 1},
        {"tSampleChild.__ca[1] == tSampleChild ? 1 : 0", 1},
        {"tSample.__ci", -1},
        {"tSampleChild.__ci", -1},
        {"tSampleChild.__ot == tSample.__ot ? 1 : 0", 1},
    };
    for (const auto& c : cases)
    {
        SquirrelObject result = value(c.expression);
        ASSERT_EQ(result.GetType(), OT_INTEGER) << c.expression;
        EXPECT_EQ(result.ToInteger(), c.expected) << c.expression;
    }
    EXPECT_TRUE(SqBind::RegisterClassType<tSampleChild>(vm, "tOrphan", "tMissing").IsNull());
    // A null result alone would not show that the name was left out of the root table as well.
    EXPECT_EQ(value("\"tOrphan\" in getroottable() ? 1 : 0").ToInteger(), 0);
}

// A native constructor run again on an instance that already holds its
// object (called as a function, on its own instance or on another class's)
// is refused: the instance keeps its object and release function, and no
// object is left without an owner.
TEST_F(SqBindTest, ANativeConstructorDoesNotReplaceAnInstancesObject)
{
    // The cases come in pairs: one returns the message that was thrown, the other swallows it and
    // reads a value written before the call, which must have survived.
    const struct
    {
        const char* text;
        const char* result;
    } cases[] = {
        {"local v = kVectorF3(); v.x = 5; try { v.constructor(); } catch (e) { return e; } return v.x;",
         "the instance already holds its native object"},
        {"local v = kVectorF3(); v.x = 5; try { v.constructor(); } catch (e) {} return v.x;", "5"},
        {"local s = tSample(); try { kVectorF3.constructor.call(s); } catch (e) { return e; } return s.count;",
         "the instance already holds its native object"},
        {"local s = tSample(); s.count = 3; try { kVectorF3.constructor.call(s); } catch (e) {} return s.count;",
         "3"},
    };
    bindSample();
    for (const auto& c : cases)
    {
        SquirrelObject result;
        ASSERT_EQ(run(c.text, &result), "") << c.text;
        // Results come as a string (the message), a float (v.x) or an integer (s.count). The float
        // goes through int so that 5.0 reads "5" and not "5.000000".
        const std::string text = result.GetType() == OT_STRING ? result.ToString()
                                 : result.GetType() == OT_FLOAT ? std::to_string(static_cast<int>(result.ToFloat()))
                                                                 : std::to_string(result.ToInteger());
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST_F(SqBindTest, InstanceVariablesOfEveryTypeCode)
{
    bindSample();
    SquirrelObject sample;
    // Stored in a root slot because each later snippet is compiled and run on its own; a local
    // would be gone by then.
    ASSERT_EQ(run("sample <- tSample(); return sample;", &sample), "");
    // Points at the object inside the script instance, so it may be used only while the instance
    // is alive. The root slot and the sample variable keep it so until the end of the test.
    tSample* native = static_cast<tSample*>(sample.GetInstanceUP(SqBind::typeTag<tSample>()));
    ASSERT_NE(native, nullptr);

    struct
    {
        const char* text;
        const char* error;
    } writes[] = {
        {"sample.count = 12;", ""},
        {"sample.ratio = 2;", ""},
        {"sample.flag = true;", ""},
        {"sample.text = \"abcdef\";", ""},
        {"local v = kVectorF3(); v.z = 6; sample.position = v;", ""},
        {"sample.position.y = 5;", ""}, // the wrapper reaches the member itself
        {"sample.shared = 77;", ""},
        {"sample.pointer = 1;", "setVar(): Cannot write to an SQUserPointer: pointer"},
        {"sample.readOnly = 1;", "setVar(): Cannot write to constant: readOnly"},
        {"sample.answer = 1;", "setVar(): Cannot write to constant: answer"},
        {"sample.nothing = 1;", "getInstanceVarInfo: Could not retrieve UserData"},
    };
    // These run in order on one instance, and the checks below rely on that: position is assigned
    // as a whole first and its y is changed afterwards.
    for (const auto& w : writes)
        EXPECT_EQ(run(w.text), w.error) << w.text;

    EXPECT_EQ(native->count, 12);
    EXPECT_FLOAT_EQ(native->ratio, 2.0f);
    EXPECT_TRUE(native->flag);
    // Capacity 4 counts the terminator: three characters are kept.
    EXPECT_STREQ(native->text.chars, "abc");
    EXPECT_EQ(native->text.capacity, 4);
    EXPECT_FLOAT_EQ(native->position.z, 6.0f);
    // The assigned vector had y = 0. Finding 5 here beside z = 6 shows that the second write went
    // into the member and not into a temporary copy.
    EXPECT_FLOAT_EQ(native->position.y, 5.0f);
    EXPECT_EQ(s_shared, 77);
    EXPECT_EQ(native->readOnly, 9);

    EXPECT_EQ(value("sample.count").ToInteger(), 12);
    EXPECT_FLOAT_EQ(value("sample.ratio").ToFloat(), 2.0f);
    EXPECT_EQ(value("sample.flag").GetType(), OT_BOOL);
    EXPECT_EQ(value("sample.text").ToString(), std::string("abc"));
    EXPECT_EQ(value("sample.pointer").GetType(), OT_USERPOINTER);
    EXPECT_FLOAT_EQ(value("sample.position.z").ToFloat(), 6.0f);
    EXPECT_EQ(value("tSample().shared").ToInteger(), 77); // one variable for all instances
    EXPECT_EQ(value("sample.readOnly").ToInteger(), 9);
    EXPECT_EQ(value("sample.answer").ToInteger(), 42);
    EXPECT_FLOAT_EQ(value("sample.half").ToFloat(), 1.5f);
    EXPECT_EQ(value("sample.label").ToString(), std::string("named"));
    // A value of the wrong type stores the type's zero.
    EXPECT_EQ(run("sample.flag = 1; sample.count = \"x\";"), "");
    // The flag was true and count was 12, so both writes did take place: the integer 1 is not
    // taken as true for a bool variable, and a string gives 0 for an integer.
    EXPECT_FALSE(native->flag);
    EXPECT_EQ(native->count, 0);

    // Every variable type is named in "__SqTypes"; a float as "float".
    SquirrelObject types = SquirrelVM::GetRootTable()->GetValue("__SqTypes");
    // The table is keyed by the type's tag, turned into a key by tagKey.
    EXPECT_EQ(types.GetValue(SqBind::tagKey(SqBind::typeTag<float>())).ToString(), std::string("float"));
    EXPECT_EQ(types.GetValue(SqBind::tagKey(SqBind::typeTag<kVectorF3>())).ToString(),
              std::string("kVectorF3"));
    // A variable of a class the machine no longer has cannot be read.
    ASSERT_EQ(run("delete ::kVectorF3;"), "");
    // Reading position has to make a new kVectorF3 instance around the member, and the class can
    // no longer be found once its root slot is deleted.
    EXPECT_EQ(run("return sample.position;"), "getVar(): Could not create instance: position");
    // Gives up the native reference, and the next line the script's. From there on the pointer in
    // native must not be used.
    sample = SquirrelObject();
    ASSERT_EQ(run("sample <- null;"), "");
}

TEST_F(SqBindTest, NativeInstancesWrapWithoutOwning)
{
    // Declared before the wrapper and alive for the whole test, since the instance only refers to
    // it.
    kVectorF3 owned(1, 2, 3);
    ASSERT_TRUE(SqBind::CreateNativeClassInstance(vm, "kVectorF3", &owned, nullptr));
    SquirrelObject wrapper;
    // The new instance is left on top of the stack. It is taken into wrapper before the pop, which
    // would otherwise drop the only reference.
    wrapper.AttachToStackObject(-1);
    sq_pop(vm, 1);
    EXPECT_EQ(wrapper.GetInstanceUP(SqBind::typeTag<kVectorF3>()), &owned);
    // A tag of another type gives null, not a pointer of the wrong type.
    EXPECT_EQ(wrapper.GetInstanceUP(SqBind::typeTag<float>()), nullptr);
    SquirrelVM::GetRootTable()->SetValue("wrapped", wrapper);
    ASSERT_EQ(run("wrapped.x = 10;"), "");
    EXPECT_FLOAT_EQ(owned.x, 10.0f);
    // A failed creation must leave the stack at the height it had, since the caller has nothing to
    // pop.
    const SQInteger top = sq_gettop(vm);
    EXPECT_FALSE(SqBind::CreateNativeClassInstance(vm, "NoSuchClass", &owned, nullptr));
    EXPECT_EQ(sq_gettop(vm), top);
    // Both references go while owned still exists, so the instance is released here and the last
    // check can see whether that touched the vector.
    wrapper = SquirrelObject();
    ASSERT_EQ(run("wrapped <- null;"), "");
    EXPECT_FLOAT_EQ(owned.x, 10.0f); // released without being destroyed
}

TEST(SqBindTokens, ATextAtARememberedAddressIsCheckedAgain)
{
    // A machine string freed and another made at its address: the token
    // remembered for the address must not serve the new text.
    char text[8] = "door";
    EXPECT_STREQ(SqBind::tokenOfScriptString(text).str(), "door");
    // Covers a text of the same length, a longer one, a prefix of the one before, the empty text
    // and a return to the first. The longest, "doors", takes 6 of the 8 bytes with its terminator.
    const char* texts[] = {"gate", "doors", "doo", "", "door"};
    for (const char* next : texts)
    {
        SCOPED_TRACE(next);
        // Overwrites the characters in place: the address stays the same and only the content
        // tells the texts apart.
        std::strcpy(text, next);
        EXPECT_STREQ(SqBind::tokenOfScriptString(text).str(), next);
        EXPECT_EQ(SqBind::tokenOfScriptString(text), kToken(next));
    }
}
} // namespace
