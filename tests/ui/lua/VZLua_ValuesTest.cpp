// The value classes Vector, Rotation, Matrix and Color seen from scripts:
// their maths, equality bounds, texts, argument errors, the copy notice,
// and values held by an object that goes away before the script does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VZLuaTestFixture.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_Values.h"

using namespace Vuzor;

namespace
{

// Keeps the output texts in the order they arrive and drops prints and errors, so a test can
// compare the exact sequence of notices a chunk caused. Script errors are judged through the text
// Run gives back, not through this log.
class COutputLog : public CLuaContext::IEvents
{
public:
    void OnPrint(const TString&) override {}
    void OnOutput(const TString& text) override { outputs.emplace_back(text.c_str()); }
    void OnError(const TString&) override {}
    std::vector<std::string> outputs;
};

using SCase = VZTest::SChunkCase;

class VZLuaValues : public VZTest::CPresentationFixture
{
protected:
    void SetUp() override
    {
        CPresentationFixture::SetUp();
        // The log joins the observers before any chunk of the test runs, so a notice from the very
        // first chunk is recorded too.
        context->AddObserver(&log);
    }
    // True when the chunk fails with every one of the texts in its message.
    ::testing::AssertionResult Fails(const char* chunk, std::initializer_list<const char*> texts)
    {
        const std::string out = Run(chunk);
        // rfind with position 0 matches only at the very start, so a chunk that merely returns a
        // text with "error: " further in still counts as having succeeded.
        if (out.rfind("error: ", 0) != 0)
        {
            return ::testing::AssertionFailure() << chunk << " gave " << out;
        }
        // An empty list skips this loop, so any error at all passes. The operator cases use that,
        // because only the failure matters there and not its wording.
        for (const char* text : texts)
        {
            if (out.find(text) == std::string::npos)
            {
                return ::testing::AssertionFailure() << chunk << " gave " << out << " without " << text;
            }
        }
        return ::testing::AssertionSuccess();
    }

    COutputLog log;
};

// Rounds each returned number to 4 decimals in Lua, so that float results
// compare as text.
constexpr const char* ROUND = "function r4(x) local v = math.floor(x * 10000 + 0.5) / 10000 "
                              "if v == 0 then v = 0 end return v end "
                              "function v3(v) return r4(v.x) .. ' ' .. r4(v.y) .. ' ' .. r4(v.z) end";

// Several cases chain calls, which works because set and normalize hand back the receiver itself.
// linear computes a + (b - a) * t and does not limit t: from (1, 1, 1) to (2, 3, 4) with t = 2 it
// gives 1 + 1 * 2, 1 + 2 * 2, 1 + 3 * 2, that is 3 5 7.
TEST_F(VZLuaValues, VectorMaths)
{
    // The helpers become globals of the script state, so later chunks of the same test can call
    // them. r4 adds a half and floors: 1.570796 becomes 15707.96 + 0.5, floored to 15708, hence
    // 1.5708. An empty result means the chunk ran and returned nothing; without the helpers the
    // cases below would fail for the wrong reason, hence ASSERT.
    ASSERT_EQ(Run(ROUND), "");
    // Several returned values are joined without a separator, so expected texts run together:
    // "truetrue" is two booleans. In the transform case "11 22 33" is followed directly by "1 2
    // 3", where the second argument false leaves out the translation 10, 20, 30.
    const SCase cases[] = {
        {"return v3(Vector:new())", "0 0 0"},
        {"return Vector:new(1, 2, 3):length() == math.sqrt(14) or "
         "math.abs(Vector:new(1, 2, 3):length() - math.sqrt(14)) < 1e-6",
         "true"},
        {"return Vector:new(1, 2, 3):lengthSquared()", "14"},
        {"return v3(Vector:new(Vector:new(4, 5, 6)))", "4 5 6"},
        {"return Vector:new(1, 2, 3):distanceSquared(Vector:new(2, 4, 6))", "14"},
        {"return Vector:new(0, 3, 0):distance(Vector:new(4, 0, 0))", "5"},
        {"return Vector:new(1, 2, 3):dot(Vector:new(4, -5, 6))", "12"},
        {"return v3(Vector:new(1, 0, 0):cross(Vector:new(0, 1, 0)))", "0 0 1"},
        // All old components are read before any is written.
        {"return v3(Vector:new(1, 2, 3):cross(Vector:new(4, 5, 6)))", "-3 6 -3"},
        {"return v3(Vector:new(0, 0, 0):normalize())", "0 0 0"},
        {"return v3(Vector:new(0, 3, 4):normalize())", "0 0.6 0.8"},
        // Too short to scale: stays as it is.
        {"return v3(Vector:new(0.0005, 0, 0):normalize())", "0.0005 0 0"},
        {"return v3(Vector:new(1, 5, -2):minVector(Vector:new(3, 0, -2)))", "1 0 -2"},
        {"return v3(Vector:new(1, 5, -2):maxVector(Vector:new(3, 0, -7)))", "3 5 -2"},
        {"return v3(Vector:new(0, 2, 4):linear(Vector:new(2, 2, 0), 0.5))", "1 2 2"},
        {"return v3(Vector:new(1, 1, 1):linear(Vector:new(2, 3, 4), 2))", "3 5 7"},
        {"return v3(Vector:new(1, 2, 3):add(Vector:new(1, 1, 1)))", "2 3 4"},
        {"return v3(Vector:new(1, 2, 3):subtract(Vector:new(1, 1, 1)))", "0 1 2"},
        {"return v3(Vector:new(1, 2, 3):scale(-2))", "-2 -4 -6"},
        {"local v = Vector:new(1, 2, 3) return v3(v:add(v))", "2 4 6"},
        {"return v3(Vector:new():set(0, 1, 0):normalize())", "0 1 0"},
        {"return v3(Vector:new():setVector(Vector:new(7, 8, 9)))", "7 8 9"},
        {"local v = Vector:new() return rawequal(v:set(1, 2, 3), v), rawequal(v:normalize(), v)", "truetrue"},
        {"local v = Vector:new() v.x = 5 v.y = '3' v.z = -1.5 return v3(v)", "5 3 -1.5"},
        {"return Vector:new(1, 0.5, -2):tostring()", "Vector: 1, 0.5, -2"},
        {"local m = Matrix:new() m._41 = 10 m._42 = 20 m._43 = 30 "
         "return v3(Vector:new(1, 2, 3):transform(m)), v3(Vector:new(1, 2, 3):transform(m, false))",
         "11 22 331 2 3"},
        // Row vector times the matrix: x' = x _11 + y _21 + z _31; the fourth
        // column is never read.
        {"local m = Matrix:new() m:set(1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 0, 0, 0, 9) "
         "return v3(Vector:new(1, 1, 2):transform(m))",
         "19 23 27"},
    };
    RunTable(cases);
}

// A difference of 0.00009 still counts as equal, one of exactly 0.0001 does not. The exact bound
// is tried against 0, where the subtraction adds no rounding of its own; next to 1 a float could
// land on either side. A Vector compared with a number is settled by Lua as false, since operands
// of different Lua types never reach an equality metamethod.
TEST_F(VZLuaValues, VectorEqualityExcludesItsBound)
{
    const SCase cases[] = {
        {"return Vector:new(1, 0, 0) == Vector:new(1.00005, 0, 0)", "true"},
        {"return Vector:new(1, 0, 0) == Vector:new(1.0002, 0, 0)", "false"},
        {"return Vector:new(0, 0, 0) == Vector:new(0.0001, 0, 0)", "false"},
        {"return Vector:new(0, 0, 5) == Vector:new(0, 0, 5.00009)", "true"},
        {"return Vector:new(1, 2, 3):equals(Vector:new(1, 2, 3.00001))", "true"},
        {"return Vector:new(1, 2, 3):equals(Vector:new(1, 2.001, 3))", "false"},
        {"return Vector:new() == Rotation:new(), Vector:new() == 0", "falsefalse"},
    };
    RunTable(cases);
}

// lookAt puts the pitch in x and the yaw in y, and z comes out as 0. The yaw follows the arc
// tangent of x against z: (1, 0, 0) gives 1.5708 and (0, 0, -1) gives 3.1416. Looking straight up
// gives a pitch of -1.5708, and a zero direction gives zero angles rather than an error. The
// negative zero of a level pitch shows only through tostring, because r4 adds a half before
// flooring and so loses the sign.
TEST_F(VZLuaValues, RotationAimsAndComputes)
{
    ASSERT_EQ(Run(ROUND), "");
    const SCase cases[] = {
        {"return v3(Rotation:new())", "0 0 0"},
        {"return v3(Rotation:new():lookAt(Vector:new(0, 0, 1)))", "0 0 0"},
        {"return v3(Rotation:new():lookAt(Vector:new(1, 0, 0)))", "0 1.5708 0"},
        {"return v3(Rotation:new():lookAt(Vector:new(0, 1, 0)))", "-1.5708 0 0"},
        {"return v3(Rotation:new():lookAt(Vector:new(0, 0, -1)))", "0 3.1416 0"},
        {"return v3(Rotation:new():lookAt(Vector:new(0, 0, 0)))", "0 0 0"},
        // The pitch of a level direction is the negated arc tangent of 0.
        {"return Rotation:new():lookAt(Vector:new(1, 0, 0)):tostring()", "Rotation: -0, 1.5708, 0"},
        {"local r = Rotation:new():set(1, 2, 3) return v3(r:add(r))", "2 4 6"},
        {"return v3(Rotation:new():set(1, 2, 3):subtract(Rotation:new():set(1, 1, 1)):scale(2))", "0 2 4"},
        {"return v3(Rotation:new():setRotation(Rotation:new():set(4, 5, 6)))", "4 5 6"},
        {"return Rotation:new():set(1, 2, 3) == Rotation:new():set(1, 2, 3.00005)", "true"},
        {"return Rotation:new():equals(Rotation:new():set(0, 0.0001, 0))", "false"},
        {"local r = Rotation:new() return rawequal(r:set(1, 2, 3), r)", "true"},
        {"local r = Rotation:new() r.y = math.pi return r4(r.y)", "3.1416"},
    };
    RunTable(cases);
}

// The aimed angles turn the z axis towards the direction through the
// matrix rotation.
TEST_F(VZLuaValues, LookAtAgreesWithMatrixRotate)
{
    ASSERT_EQ(Run(ROUND), "");
    // The directions have different lengths and signs, one lies in the plane x = 0 and one is
    // level and points backwards, so a yaw beyond a quarter turn is covered as well.
    const char* directions[] = {"1, 2, 3", "-4, 1, 0.5", "0, -1, 2", "3, 0, -3"};
    for (const char* d : directions)
    {
        // rotate also returns its numbers, but a local keeps only the first value, so m is the
        // matrix alone. For (3, 0, -3) the yaw is 2.3562 and the pitch 0, which takes (0, 0, 1) to
        // (0.7071, 0, -0.7071), the same as d normalized. The final == allows for rounding, as
        // vector equality has a tolerance.
        const std::string chunk = std::string("local d = Vector:new(") + d +
                                  ") local r = Rotation:new():lookAt(d) "
                                  "local m = Matrix:new():rotate(r.x, r.y, r.z) "
                                  "local z = Vector:new(0, 0, 1):transform(m) "
                                  "return z == d:normalize()";
        EXPECT_EQ(Run(chunk.c_str()), "true") << d;
    }
}

// Vectors are rows, so a translation sits in the fourth row and each further operation applies
// after what the matrix already holds. That is why scale(2, 2, 2) multiplied by a translation of 1
// 2 3 keeps the 1 2 3 unscaled, while rotating after translate(1, 0, 0) moves the translation to 0
// 1 0.
TEST_F(VZLuaValues, MatrixMaths)
{
    ASSERT_EQ(Run(ROUND), "");
    // rows lists the sixteen entries row by row, each rounded by r4. It looks r4 up when it is
    // called, so both helper chunks must have run before the table does.
    ASSERT_EQ(
        Run("function rows(m) local t = {} for _, k in ipairs({'_11','_12','_13','_14','_21','_22','_23',"
            "'_24','_31','_32','_33','_34','_41','_42','_43','_44'}) do t[#t + 1] = r4(m[k]) end "
            "return table.concat(t, ' ') end"),
        "");
    // An extra pair of parentheses, as in transform((m:rotate(...))), cuts a call down to its
    // first value; otherwise the numbers returned after the matrix would arrive as extra
    // arguments. set with sixteen numbers returns 1 + 16 = 17 values, set with a matrix returns
    // none. invert leaves a singular matrix untouched: in the second such case the determinant is
    // 4.0000005 - 4, about 0.0000005, against terms of 4. In the scale and translation case (4, 8,
    // 15) comes back as (4 - 2) / 2, (8 - 4) / 4, (15 - 10) / 5.
    const SCase cases[] = {
        {"return Matrix:new():isIdentity()", "true"},
        {"return Matrix:new():tostring()",
         "Matrix: 1.00 0.00 0.00 0.00 0.00 1.00 0.00 0.00 0.00 0.00 1.00 0.00 0.00 0.00 0.00 1.00"},
        {"local m = Matrix:new() local a, x, y, z = m:translate(1, 2, 3) "
         "return rawequal(a, m), x, y, z, rows(m)",
         "true123"},
        {"return rows(Matrix:new():translate(1, 2, 3))", "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1"},
        {"return rows(Matrix:new():translate(1, 2, 3):invert())", "1 0 0 0 0 1 0 0 0 0 1 0 -1 -2 -3 1"},
        // Singular: determinant 0, or tiny against its terms.
        {"return rows(Matrix:new():scale(0, 1, 1):invert())", "0 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"local m = Matrix:new() m:set(1, 2, 0, 0, 2, 4.0000005, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1) "
         "return rows(m:invert())",
         "1 2 0 0 2 4 0 0 0 0 1 0 5 6 7 1"},
        // A scale and a translation undone: (p s + t) inverse = (p - t) / s.
        {"local m = Matrix:new():scale(2, 4, 5):translate(2, 4, 10) m:invert() "
         "return v3(Vector:new(4, 8, 15):transform(m))",
         "1 1 1"},
        {"return rows(Matrix:new():scale(2, 3, 4))", "2 0 0 0 0 3 0 0 0 0 4 0 0 0 0 1"},
        {"return rows(Matrix:new():rotate(0, math.pi / 2, 0))", "0 0 -1 0 0 1 0 0 1 0 0 0 0 0 0 1"},
        {"return v3(Vector:new(0, 0, 1):transform((Matrix:new():rotate(0, math.pi / 2, 0))))", "1 0 0"},
        // About z first, then x: (1, 0, 0) goes to y, then to z.
        {"return v3(Vector:new(1, 0, 0):transform((Matrix:new():rotate(math.pi / 2, 0, math.pi / 2))))",
         "0 0 1"},
        // The rotation applies after the matrix: the translation turns too.
        {"return rows(Matrix:new():translate(1, 0, 0):rotate(0, 0, math.pi / 2))",
         "0 1 0 0 -1 0 0 0 0 0 1 0 0 1 0 1"},
        {"local m = Matrix:new():rotate(0.3, 0.2, 0.1):translate(1, 2, 3) local c = Matrix:new() c:set(m) "
         "m:rotate(0.7, 0, 0) m:rotate(-0.7, 0, 0) return m == c",
         "true"},
        {"local a = Matrix:new():rotate(0, 0, 0.5) a:multiply((Matrix:new():rotate(0, 0, -0.5))) "
         "return a:isIdentity()",
         "true"},
        {"local a = Matrix:new():scale(2, 2, 2) a:multiply((Matrix:new():translate(1, 2, 3))) return rows(a)",
         "2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1"},
        {"local m = Matrix:new() m:set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) "
         "return rows(m:transpose())",
         "1 5 9 13 2 6 10 14 3 7 11 15 4 8 12 16"},
        {"local m = Matrix:new():scale(3, 3, 3) return rows(m:identity())",
         "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        // The affine operations reset the fourth column.
        {"local m = Matrix:new() m._14 = 5 local kept = m._14 m:multiply(Matrix:new()) return kept, m._14",
         "50"},
        {"local m = Matrix:new() local r = {m:set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)} "
         "return #r, rawequal(r[1], m), r[17], m._44",
         "17true1616"},
        {"local a, b = Matrix:new(), Matrix:new():translate(1, 2, 3) return select('#', a:set(b)), a == b",
         "0true"},
        {"local a, b = Matrix:new(), Matrix:new():scale(2, 1, 1) a:setMatrix(b) return a:equals(b)", "true"},
    };
    RunTable(cases);
}

// Unlike vectors, matrices that differ by exactly 0.0001 in an entry are still equal. isIdentity
// gives the same answer as a comparison with a fresh matrix at that bound, so changing one
// comparison without the other would fail here.
TEST_F(VZLuaValues, MatrixEqualityIncludesItsBound)
{
    const SCase cases[] = {
        {"local m = Matrix:new() m._23 = 0.0001 return m == Matrix:new(), m:isIdentity()", "truetrue"},
        {"local m = Matrix:new() m._23 = 0.0002 return m == Matrix:new(), m:equals(Matrix:new())",
         "falsefalse"},
        {"local m = Matrix:new() m._44 = 1.00009 return m:isIdentity()", "true"},
    };
    RunTable(cases);
}

TEST_F(VZLuaValues, ColorChannelsAreClampedWholeNumbers)
{
    const SCase cases[] = {
        {"return Color:new():tostring()", "Color: 255, 255, 255, 255"},
        {"return Color:new(10):tostring()", "Color: 10, 255, 255, 255"},
        {"return Color:new(300, -20, 12.7, 128):tostring()", "Color: 255, 0, 12, 128"},
        {"return Color:new(1, 2, 3, 4):tostring()", "Color: 1, 2, 3, 4"},
        {"return Color:new(2.9, -0.5, 1e300, 0 / 0):tostring()", "Color: 2, 0, 255, 0"},
        {"return Color:new(-1e300, 254.99, 5, 6):tostring()", "Color: 0, 254, 5, 6"},
        {"local c = Color:new() c.r = 255.9 c.g = 256 c.a = -1 c.b = '7' return c.r, c.g, c.b, c.a",
         "25525570"},
        {"local c = Color:new() return rawequal(c:set(1, 2, 3, 4), c), c:tostring()",
         "trueColor: 1, 2, 3, 4"},
        {"return Color:new():setColor(Color:new(9, 8, 7, 6)):tostring()", "Color: 9, 8, 7, 6"},
        {"return Color:new(1, 2, 3, 4) == Color:new(1.9, 2, 3, 4)", "true"},
        {"return Color:new(1, 2, 3, 4) == Color:new(2, 2, 3, 4)", "false"},
    };
    RunTable(cases);
}

// A colon call passes the class table or the object as argument #1, so the script's own first
// argument is reported as #2. Calling Vector.new with a dot puts the number 1 in the place of the
// class, and the error names argument #1.
TEST_F(VZLuaValues, WrongArgumentsAreScriptErrors)
{
    EXPECT_TRUE(Fails("Vector:new(1, 2)", {"error in function 'new'.", "argument #2", "no object"}));
    EXPECT_TRUE(Fails("Vector.new(1, 2, 3)", {"error in function 'new'.", "argument #1", "CVector3"}));
    EXPECT_TRUE(Fails("Rotation:new(1, 2, 3)", {"error in function 'new'.", "argument #2"}));
    EXPECT_TRUE(Fails("Color:new():set(1, 2, 3)", {"error in function 'set'."}));
    EXPECT_TRUE(Fails("Matrix:new():set(1, 2, 3)", {"error in function 'set'."}));
    EXPECT_TRUE(Fails("local r = Rotation:new() r:lookAt(r)", {"error in function 'lookAt'."}));
    EXPECT_TRUE(Fails("Rotation:new():add(Vector:new())", {"error in function 'add'."}));
    EXPECT_TRUE(Fails("Vector:new():add(Rotation:new())", {"error in function 'add'."}));
    EXPECT_TRUE(Fails("Vector:new():dot(Vector:new(), 1)", {"error in function 'dot'."}));
    EXPECT_TRUE(Fails("Vector:new():transform(nil)", {"error in function 'transform'."}));
    // The methods return the object and their numbers: extra arguments.
    EXPECT_TRUE(
        Fails("Vector:new():transform(Matrix:new():translate(1, 2, 3))", {"error in function 'transform'."}));
    EXPECT_TRUE(
        Fails("Vector:new():setVector(nil)", {"error in function 'setVector'.", "argument #2 is 'nil'"}));
    // A nil object gets a message of its own instead of an argument number, and the function name
    // in it is the one the binding carries, which can differ from the script's name: set is
    // reported as 'Set'.
    EXPECT_TRUE(Fails("Vector.set(nil, 1, 2, 3)", {"invalid 'self' in function 'Set'"}));
    EXPECT_TRUE(Fails("Matrix.invert(nil)", {"invalid 'self' in function 'CLuaBindings::MatrixInvert'"}));
    EXPECT_TRUE(Fails("Vector:new().x = 'three'", {"invalid type in variable assignment."}));
    EXPECT_TRUE(Fails("Vector:new().y = nil", {"invalid type in variable assignment."}));
    EXPECT_TRUE(Fails("Matrix:new()._32 = {}", {"invalid type in variable assignment."}));
    EXPECT_TRUE(Fails("Color:new().g = false", {"invalid type in variable assignment."}));
    // These classes offer no arithmetic operators; scripts use add, subtract and scale. Only the
    // failure is checked.
    EXPECT_TRUE(Fails("return Vector:new() + Vector:new()", {}));
    EXPECT_TRUE(Fails("return Vector:new() * 2", {}));
    EXPECT_TRUE(Fails("return -Vector:new()", {}));
    // Values are freed only by the collector.
    const SCase cases[] = {
        {"return Vector.delete, Rotation.delete, Matrix.delete, Color.delete", "nilnilnilnil"},
        {"return Vector.new_local, Color.equals", "nilnil"},
    };
    RunTable(cases);
    // A failed call leaves the object as it was.
    EXPECT_EQ(Run("local v = Vector:new(1, 2, 3) pcall(v.set, v, 4, 5) return v:tostring()"),
              "Vector: 1, 2, 3");
}

// Lua's global tostring has to reach the same text as the member. Without a hook in the metatable
// it would print the type and an address instead.
TEST_F(VZLuaValues, TostringGivesTheTextMember)
{
    const SCase cases[] = {
        {"local v = Vector:new(1, 2, 3) return tostring(v) == v:tostring()", "true"},
        {"local r = Rotation:new() return tostring(r) == r:tostring()", "true"},
        {"local m = Matrix:new() return tostring(m) == m:tostring()", "true"},
        {"local c = Color:new() return tostring(c) == c:tostring()", "true"},
    };
    RunTable(cases);
}

TEST_F(VZLuaValues, CopiesAreFreeAndAnnounced)
{
    const SCase cases[] = {
        {"local v = Vector:new(1, 2, 3) local c = v:copy() c.x = 9 return v.x, c.x, rawequal(c, v)",
         "19false"},
        {"local r = Rotation:new():set(1, 2, 3) local c = r:copy() return c == r, c:tostring()",
         "trueRotation: 1, 2, 3"},
        {"return Matrix:new():translate(1, 2, 3):copy():tostring() == Matrix:new():translate(1, 2, "
         "3):tostring()",
         "true"},
        {"return Color:new(1, 2, 3, 4):copy():tostring()", "Color: 1, 2, 3, 4"},
    };
    // The table has to run before the log is compared, since its four copy calls are what produce
    // the notices.
    RunTable(cases);
    const std::string notice =
        "NOTICE: The method %s is being deprecated. This method allocates memory and can be "
        "easily abused. Please use 'set' instead of 'copy' in your scripts.";
    std::vector<std::string> expected;
    // The order is that of the cases above: vector, rotation, matrix, color. The rotation's copy
    // announces itself as Vector:copy( ), which is why that name stands twice.
    for (const char* method : {"Vector:copy( )", "Vector:copy( )", "Matrix:copy( )", "Color:copy( )"})
    {
        std::string line = notice;
        // The 2 is the length of the placeholder "%s", so exactly the placeholder gives way to the
        // method name.
        line.replace(line.find("%s"), 2, method);
        expected.push_back(line);
    }
    // Comparing the whole list shows one notice for each copy, repeated on later calls, and no
    // other output from the chunks.
    EXPECT_EQ(log.outputs, expected);
}

// With no memory left for values, new and copy give nil and the script
// goes on.
TEST_F(VZLuaValues, NoMemoryGivesNil)
{
    // The 1 at the end of each chunk shows that the script ran on after the failed allocation
    // instead of stopping with an error.
    const struct
    {
        const char* type;
        const char* chunk;
    } cases[] = {
        {"CVector3", "return Vector:new(1, 2, 3), Vector:new(), 1"},
        {"CRotation", "local r = Rotation:new() return r, 1"},
        {"CMatrix", "return Matrix:new(), 1"},
        {"CColor", "return Color:new(1, 2, 3, 4), 1"},
    };
    for (const auto& c : cases)
    {
        // failType names the one type whose allocation the test heap refuses, so each class is
        // tried separately.
        heap.failType = c.type;
        const std::string result = Run(c.chunk);
        EXPECT_EQ(result.find("error"), std::string::npos) << c.chunk << " gave " << result;
        // Only the first three characters are compared because the chunks return different numbers
        // of values: the vector case gives "nilnil1", the others "nil1".
        EXPECT_EQ(result.substr(0, 3), "nil") << c.chunk << " gave " << result;
    }
    // Allocation must work again here, since the next line creates the originals for the copy
    // cases. With those already alive, only the copy itself can fail in the second loop.
    heap.failType.clear();
    ASSERT_EQ(Run("v, r, m, c = Vector:new(), Rotation:new(), Matrix:new(), Color:new()"), "");
    const struct
    {
        const char* type;
        const char* chunk;
    } copies[] = {
        {"CVector3", "return v:copy(), 1"},
        {"CRotation", "return r:copy(), 1"},
        {"CMatrix", "return m:copy(), 1"},
        {"CColor", "return c:copy(), 1"},
    };
    for (const auto& c : copies)
    {
        heap.failType = c.type;
        EXPECT_EQ(Run(c.chunk), "nil1") << c.chunk;
    }
    heap.failType.clear();
}

// Many values made and dropped: the collector frees each one (the test
// heap reports leaks and double frees).
TEST_F(VZLuaValues, DroppedValuesAreCollected)
{
    // The loop drops 2000 values of each of the four classes, 8000 in all. The explicit
    // collectgarbage frees what earlier collection steps left, so both incremental and full
    // collection pass over them.
    EXPECT_EQ(Run("for i = 1, 2000 do local v = Vector:new(i, 0, 0) local r = Rotation:new() "
                  "local m = Matrix:new() local c = Color:new(i) end collectgarbage() return 1"),
              "1");
}

// --- values held by an object -------------------------------------------

class CChangeLog : public CVector3::INotify, public CColor::INotify
{
public:
    // Each entry is the id, a colon and x cut to a whole number, read at the moment of the call,
    // so it shows the state after the change. An x of 0.27 is logged as 0.
    void OnVector3Changed(unsigned long id, CVector3* vector) override
    {
        changes.push_back(std::to_string(id) + ":" + std::to_string(static_cast<int>(vector->x)));
    }
    // Only red is logged, so a change to another channel still adds an entry but repeats the old
    // red value.
    void OnColorChanged(unsigned long id, CColor* color) override
    {
        changes.push_back(std::to_string(id) + ":" + std::to_string(static_cast<int>(color->r)));
    }
    std::vector<std::string> changes;
};

// Follows three held values through their whole life: handed to the script, refreshed by the
// owner, changed by the script, then outliving their holders.
TEST_F(VZLuaValues, HeldValuesReportOneChangePerScriptChange)
{
    CChangeLog owner;
    // The log has two notify interfaces, so the cast picks the one the value type reports through;
    // a rotation uses the vector's. The ids 7, 8 and 9 tell the sources apart in one common list.
    auto* position = new CLuaHeldValue<CVector3>(static_cast<CVector3::INotify*>(&owner), 7);
    auto* rotation = new CLuaHeldValue<CRotation>(static_cast<CVector3::INotify*>(&owner), 8);
    auto* colour = new CLuaHeldValue<CColor>(static_cast<CColor::INotify*>(&owner), 9);
    kernel->PushFocus(presentation);
    lua_State* L = State().GetState();
    // Push leaves the value on top of the Lua stack and lua_setglobal takes it off again, so each
    // pair of calls leaves the stack as it was.
    position->Push(State());
    lua_setglobal(L, "p");
    rotation->Push(State());
    lua_setglobal(L, "r");
    colour->Push(State());
    lua_setglobal(L, "c");
    // The same value each time it is handed out.
    position->Push(State());
    lua_getglobal(L, "p");
    // rawequal compares identity and skips the equality metamethod, so a second object with the
    // same coordinates would not pass.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    kernel->PopFocus();
    // A refresh by the owner is not reported back.
    position->Get(State())->set_x(3, false);
    // The script sees the refreshed 3. That it went unreported shows further down, where the first
    // entry is 7:5 and not 7:3.
    EXPECT_EQ(Run("return p.x"), "3");
    EXPECT_EQ(Run("p.x = 5 p:set(1, 2, 3) p:add(p) p:normalize() r:lookAt(Vector:new(1, 0, 0)) "
                  "c:set(255, 0, 0, 255) c.a = 0 local q = p:copy() q.x = 40"),
              "");
    // One entry for each call, however many components it touches: the assignment gives 5, set
    // gives 1, add doubles that to 2, and normalize gives 2 / sqrt(56), about 0.27, logged as 0.
    // lookAt changes only y, so x is logged as 0. Clearing alpha repeats red 255. The copy q
    // belongs to no holder, so setting its x to 40 adds nothing.
    EXPECT_EQ(owner.changes, (std::vector<std::string>{"7:5", "7:1", "7:2", "7:0", "8:0", "9:255", "9:255"}));
    // The holders go while the globals p, r and c still refer to the values. Each value must then
    // stop reporting, but stay usable for the script.
    delete position;
    delete rotation;
    delete colour;
    // The owner is gone: the script's values still work and report nothing.
    owner.changes.clear();
    EXPECT_EQ(Run("p:set(4, 5, 6) r.x = 1 c.r = 3 return p:tostring(), c.r"), "Vector: 4, 5, 63");
    EXPECT_TRUE(owner.changes.empty());
    // Dropping the last references lets the collector free values whose holders were deleted
    // before them.
    EXPECT_EQ(Run("p, r, c = nil collectgarbage() return 1"), "1");
}

// While the state closes, finalisers run in an order of the state's
// choosing: a holder that lives in the state (as script objects do) may go
// before or after its value, and neither order may touch freed memory.
struct SHolderBox
{
    // Owned by the box: the finaliser deletes it, so nothing else may delete a holder once it is
    // boxed.
    CLuaValueLink* held;
};

// Runs as the __gc of a box. It deletes only the holder, as the memory of the box itself belongs
// to Lua.
int DeleteHolder(lua_State* L)
{
    auto* box = static_cast<SHolderBox*>(lua_touserdata(L, 1));
    delete box->held;
    // Deleting null does nothing, so a second run of the finaliser on the same box would be
    // harmless.
    box->held = nullptr;
    return 0;
}

void PushBox(lua_State* L, CLuaValueLink* held, const char* global)
{
    auto* box = static_cast<SHolderBox*>(lua_newuserdata(L, sizeof(SHolderBox)));
    // The pointer is stored before the metatable is attached, so the finaliser can never meet a
    // box with an unset pointer, even if creating the table starts a collection.
    box->held = held;
    lua_newtable(L);
    lua_pushcfunction(L, &DeleteHolder);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setglobal(L, global);
}

// Lua finalises in reverse order of creation when a state closes. Boxing the first holder before
// pushing its value and the second one after therefore gives both orders in one run. The owner is
// a local of the test and outlives the state, so a report made during closing would still reach it
// and be counted.
TEST_F(VZLuaValues, HoldersAndValuesCloseInEitherOrder)
{
    CChangeLog owner;
    kernel->PushFocus(presentation);
    lua_State* L = State().GetState();
    auto* early = new CLuaHeldValue<CVector3>(static_cast<CVector3::INotify*>(&owner), 1);
    PushBox(L, early, "early");
    early->Push(State());
    lua_setglobal(L, "v1");
    auto* late = new CLuaHeldValue<CColor>(static_cast<CColor::INotify*>(&owner), 2);
    late->Push(State());
    lua_setglobal(L, "c2");
    PushBox(L, late, "late");
    // This holder has nobody to notify, hence the null pointer and the id 0. Its value is fetched
    // with Get but never stored in a global, so no script variable keeps it alive.
    auto* matrix = new CLuaHeldValue<CMatrix>(static_cast<void*>(nullptr), 0);
    matrix->Get(State());
    PushBox(L, matrix, "m");
    kernel->PopFocus();
    EXPECT_EQ(Run("v1.x = 1 c2.r = 2"), "");
    // Both links work before the state closes, so silence afterwards is not due to values that
    // never reported.
    EXPECT_EQ(owner.changes, (std::vector<std::string>{"1:1", "2:2"}));
    // Deleting the presentation closes its script state, which runs the finalisers of the boxes
    // and the values.
    kernel->DeletePresentation(presentation);
    // The fixture's member would otherwise still point to the deleted presentation.
    presentation = nullptr;
    // Still the two entries from the script: tearing down holders and values is no change and must
    // not be reported.
    EXPECT_EQ(owner.changes.size(), 2u);
}

} // namespace
