// Attack data files read through the attack system from an in-memory pak:
// copies and modifies, a missing base, inheritance (order, replacing,
// cycles), the numbered messages, the cache's counting, and multipliers
// (switching per copy, factors, the last knockback).
#include <gtest/gtest.h>

#include <string>

#include "engine/MemorySystem/kMemorySystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "tests/game/AttackSystem/aAttackSystem_TestPak.h"

namespace
{
// Gives the mask registered under an object class name, in the form that toMask() returns, so a
// test can join several with | and compare the whole target or immune mask at once.
kMask objectClass(const char* name)
{
    return kObjectMask::getMaskFromToken(kToken(name));
}
// The counterpart for damage type names. These go through aDamageMask, a separate name table from
// the object classes, so the two helpers are not interchangeable.
kMask damageType(const char* name)
{
    return aDamageMask::getMaskFromToken(kToken(name));
}

// A full attack element.
std::string attack(const char* name, float range, float radius, float damage, const char* extra = "")
{
    // std::to_string writes six decimals, so a range of 12 reaches the parser as "12.000000". The
    // name and extra are pasted in unescaped and must already be valid XML. The extra text follows
    // the four mandatory elements, inside the same Attack.
    return std::string("<Attack name=\"") + name + "\"><Range value=\"" + std::to_string(range) +
           "\"/><Radius value=\"" + std::to_string(radius) + "\"/><Damage value=\"" + std::to_string(damage) +
           "\"/><Knockback duration=\"0\" speed=\"0\"/>" + extra + "</Attack>";
}
// A full multiplier element. The active flag is passed as text, not as a bool, so that tests can
// try spellings such as "True" and "FALSE". Range and radius factors stay 1, which leaves damage
// and knockback as the only things a multiplier from here can change.
std::string multiplier(const char* name, float damage, const char* active, float duration = 0.0f,
                       float speed = 0.0f)
{
    return std::string("<Multiplier><Name value=\"") + name +
           "\"/><Range value=\"1\"/><Radius value=\"1\"/><Damage value=\"" + std::to_string(damage) +
           "\"/><Knockback duration=\"" + std::to_string(duration) + "\" speed=\"" + std::to_string(speed) +
           "\"/><Active value=\"" + active + "\"/></Multiplier>";
}
// Wraps the parts in a whole file. The inherit text sits directly under the root, ahead of Melee,
// and brings its own Inherit tags. Empty arguments still leave empty Attacks and Multipliers
// elements, so a file may consist of nothing but its parents.
std::string file(const std::string& attacks, const std::string& multipliers = "",
                 const std::string& inherit = "")
{
    return "<ADF>" + inherit + "<Melee><Attacks>" + attacks + "</Attacks><Multipliers>" + multipliers +
           "</Multipliers></Melee></ADF>";
}

// Every test gets a new attack system and a new pak, so no cached foundation passes from one test
// to the next and path names such as A.ADF can be used again with other contents.
class AttackDataTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test goes on to dereference a
    // system that was not created.
    void SetUp() override
    {
        ASSERT_TRUE(aAttackSystem::create(kString("aAttackSystem"), *kMemorySystem::get().getDefaultHeap()));
        // The system is handed the address of the fixture's pak, not its contents: files added
        // later, during the test, are still found.
        system().attachTextPak(&pak);
    }
    // gtest calls TearDown before it destroys the fixture, so the system goes first and the pak
    // member it was given outlives it.
    void TearDown() override { aAttackSystem::destroy(); }
    static aAttackSystem& system() { return *aAttackSystem::get(); }
    void add(const char* path, const std::string& text) { pak.add(path, text.c_str()); }
    // The foundation of path, which must load.
    const aMeleeAttackFoundation& load(const char* path)
    {
        kString error;
        // The handle is dropped on return and its use is never given back. That keeps the count
        // above zero, so the returned reference stays good until TearDown destroys the system.
        const aAttackSystem::tHandle handle = system().loadMeleeAttackComponent(kTokenPath(path), error);
        // EXPECT and not ASSERT, because gtest's fatal assertions only compile in functions
        // returning void. A failed load is therefore reported here and the function still has to
        // return something.
        EXPECT_NE(handle, aAttackSystem::INVALID_HANDLE) << error.c_str();
        // Static, so that the reference returned after a failed load does not point at a dead
        // local.
        static const aMeleeAttackFoundation empty;
        const aMeleeAttackFoundation* foundation = system().getFoundation(handle);
        return foundation ? *foundation : empty;
    }
    // The message of a load that must fail.
    std::string failure(const char* path)
    {
        kString error;
        // A load that succeeds by mistake is recorded as a failure here, and the caller's
        // comparison of the message then fails as well.
        EXPECT_EQ(system().loadMeleeAttackComponent(kTokenPath(path), error), aAttackSystem::INVALID_HANDLE);
        return error.c_str();
    }

    attacktest::tLoadedPak pak;
};

TEST_F(AttackDataTest, CopiesAndModifiesStartFromTheBaseAndListsOnlyAdd)
{
    // The order of the elements matters. The first modification gives punch its knockback of 0.5
    // and 8 before kick copies it, so kick has it too. The Fire type is added to punch after the
    // copy was taken, so kick stays with Blunt alone.
    add("A.ADF",
        file(attack("punch", 12.0f, 3.0f, 2.0f,
                    "<Targets><Vulnerable type=\"Avatar\"/><Immune type=\"NPCWhackable\"/></Targets>"
                    "<DamageTypes><Type type=\"Blunt\"/></DamageTypes>") +
             "<Attack name=\"punch\" modifies=\"punch\"><Knockback duration=\"0.5\" speed=\"8\"/></Attack>"
             "<Attack name=\"kick\" copies=\"punch\"><Damage value=\"5\"/>"
             "<Targets><Vulnerable type=\"PlayerWhackable\"/></Targets></Attack>"
             "<Attack name=\"other\" modifies=\"punch\"><DamageTypes><Type "
             "type=\"Fire\"/></DamageTypes></Attack>"));
    const aMeleeAttackFoundation& foundation = load("A.ADF");
    EXPECT_EQ(foundation.getAttacks().getCount(), 2u); // modifies never adds "other"
    EXPECT_EQ(foundation.getAttackData(kToken("other")), nullptr);

    const aMeleeAttackData* punch = foundation.getAttackData(kToken("punch"));
    const aMeleeAttackData* kick = foundation.getAttackData(kToken("kick"));
    // Stops the test before the table below stores and dereferences a null pointer.
    ASSERT_TRUE(punch && kick);
    // Holds only what differs between the two attacks. Range, radius, knockback and the immune
    // mask are expected to be the same for both and are written out in the loop.
    struct tCase
    {
        const aMeleeAttackData* data;
        float damage;
        kMask targets;
        kMask types;
    };
    // Single values are replaced and lists grow: kick's damage goes from 2 to 5, while its own
    // PlayerWhackable joins the Avatar it copied instead of taking its place.
    const tCase cases[] = {
        {punch, 2.0f, objectClass("Avatar"), damageType("Blunt") | damageType("Fire")},
        {kick, 5.0f, objectClass("Avatar") | objectClass("PlayerWhackable"), damageType("Blunt")},
    };
    for (const tCase& c : cases)
    {
        EXPECT_FLOAT_EQ(c.data->getRange(), 12.0f);
        EXPECT_FLOAT_EQ(c.data->getRadius(), 3.0f);
        EXPECT_FLOAT_EQ(c.data->getDamage(), c.damage);
        EXPECT_FLOAT_EQ(c.data->getKnockbackDuration(), 0.5f);
        EXPECT_FLOAT_EQ(c.data->getKnockbackSpeed(), 8.0f);
        EXPECT_EQ(c.data->getTargetMask().toMask(), c.targets);
        EXPECT_EQ(c.data->getImmuneMask().toMask(), objectClass("NPCWhackable"));
        EXPECT_EQ(c.data->getDamageMask().toMask(), c.types);
    }
}

TEST_F(AttackDataTest, AMissingBaseMakesEveryElementMandatory)
{
    // The attacks "a" and "b" are valid and only move the faulty one to third place, which shows
    // that the number in the message counts Attack elements from 1. Of the elements "c" lacks, the
    // range is the one reported.
    add("BAD.ADF", file(attack("a", 1, 1, 1) + attack("b", 1, 1, 1) +
                        "<Attack name=\"c\" copies=\"nothing\"><Damage value=\"5\"/></Attack>"));
    EXPECT_EQ(failure("BAD.ADF"), "Melee attack number 3 omitted its range. Please specify it with the value "
                                  "attribute in the Range tag. File: BAD.ADF.");
    // A plain attack gets the defaults of nothing: each element is needed.
    add("K.ADF",
        file("<Attack name=\"k\"><Range value=\"1\"/><Radius value=\"1\"/><Damage value=\"1\"/></Attack>"));
    EXPECT_EQ(failure("K.ADF"),
              "Melee attack number 1 omitted the amount of knockback it causes. Please specify "
              "it with the value attribute in the Knockback tag. File: K.ADF.");
    // A tag that is present but lacks its attribute gives a different message from a tag that is
    // absent. Radius, damage and knockback are missing too, but the fault in Range is reported
    // first.
    add("V.ADF", file("<Attack name=\"k\"><Range/></Attack>"));
    EXPECT_EQ(failure("V.ADF"), "Melee attack number 1 omitted the attribute named value from the tag named "
                                "Range, or the value in the attribute was not valid File: V.ADF.");
    add("T.ADF", file(attack("k", 1, 1, 1, "<Targets><Vulnerable/></Targets>")));
    EXPECT_EQ(failure("T.ADF"), "Melee attack number 1 omitted the attribute named type from the tag named "
                                "Vulnerable, or the value in the attribute was not valid File: T.ADF.");
}

TEST_F(AttackDataTest, ARadiusOfZeroOrLessIsRefused)
{
    // Zero is the boundary itself and -2 lies below it; both must be refused.
    for (const char* radius : {"0", "-2"})
    {
        attacktest::tLoadedPak one;
        system().attachTextPak(&one);
        // Attack "b" copies a valid "a", so everything except the radius is in order and no other
        // complaint can come first.
        one.add("R.ADF", file(attack("a", 1, 1, 1) + "<Attack name=\"b\" copies=\"a\"><Radius value=\"" +
                              radius + "\"/></Attack>")
                             .c_str());
        EXPECT_EQ(failure("R.ADF"), "Melee attack number 2 has a radius of zero or less. Please give it a "
                                    "positive value in the Radius tag. File: R.ADF.")
            << radius;
    }
}

TEST_F(AttackDataTest, ParentsComeFirstAChildsAttackReplacesItsMultiplierDoesNot)
{
    // P1 supplies three things to follow: a punch the child replaces, a jab nobody else defines,
    // and a multiplier the child defines again with other values.
    add("P1.ADF", file(attack("punch", 1, 1, 1) + attack("jab", 1, 1, 4), multiplier("power", 2, "true")));
    add("P2.ADF", file(attack("punch", 1, 1, 2)));
    // Only from the first File on, whatever the later elements are called.
    add("C.ADF", file(attack("punch", 1, 1, 7), multiplier("power", 5, "FALSE"),
                      "<Inherit><Ignored value=\"MISSING.ADF\"/><File value=\"P1.ADF\"/>"
                      "<Other value=\"P2.ADF\"/></Inherit>"));
    // MISSING.ADF is not in the pak, so this load succeeds only if the Ignored element ahead of
    // the first File is passed over.
    const aMeleeAttackFoundation& foundation = load("C.ADF");
    EXPECT_FLOAT_EQ(foundation.getAttackData(kToken("punch"))->getDamage(), 7.0f);
    EXPECT_FLOAT_EQ(foundation.getAttackData(kToken("jab"))->getDamage(), 4.0f);
    const auto& multipliers = foundation.getMultiplier().getMultipliers();
    // The two definitions of "power" end up as one entry. It keeps the parent's damage of 2 and
    // its active state; the child's 5 and FALSE have no effect, the reverse of what happens to
    // punch.
    ASSERT_EQ(multipliers.getCount(), 1);
    EXPECT_FLOAT_EQ(multipliers.begin()->data().damage, 2.0f);
    EXPECT_TRUE(multipliers.begin()->data().active);

    // P2 after P1: its punch replaced P1's before the child's own.
    add("D.ADF", file("", "", "<Inherit><File value=\"P1.ADF\"/><File value=\"P2.ADF\"/></Inherit>"));
    // The child has no attacks of its own, so the order of the parents alone decides: P1 sets
    // punch to 1, then P2 replaces it with 2.
    EXPECT_FLOAT_EQ(load("D.ADF").getAttackData(kToken("punch"))->getDamage(), 2.0f);
}

TEST_F(AttackDataTest, SelfAndMutualInheritanceLoadOnce)
{
    // A file that names itself as parent must neither recurse without end nor fail.
    add("S.ADF", file(attack("s", 1, 1, 1), "", "<Inherit><File value=\"S.ADF\"/></Inherit>"));
    add("M1.ADF", file(attack("m1", 1, 1, 1), "", "<Inherit><File value=\"M2.ADF\"/></Inherit>"));
    // M2 closes the circle twice, by naming M1, which is still being loaded, and by naming itself.
    add("M2.ADF", file(attack("m2", 1, 1, 1), "",
                       "<Inherit><File value=\"M1.ADF\"/><File value=\"M2.ADF\"/></Inherit>"));
    EXPECT_EQ(load("S.ADF").getAttacks().getCount(), 1u);
    const aMeleeAttackFoundation& mutual = load("M1.ADF");
    // One attack from each file: m1 and m2 are both there although each file inherits the other.
    EXPECT_EQ(mutual.getAttacks().getCount(), 2u);
    EXPECT_NE(mutual.getAttackData(kToken("m2")), nullptr);
}

TEST_F(AttackDataTest, MultiplierMessages)
{
    struct tCase
    {
        const char* body;
        const char* message;
    };
    // The first two cases separate an Active tag with an unusable value from one that is absent.
    // The third lacks nearly everything, and the name is what gets reported. The last has a
    // Knockback with only one of its two attributes.
    const tCase cases[] = {
        {"<Name value=\"m\"/><Range value=\"1\"/><Radius value=\"1\"/><Damage value=\"1\"/>"
         "<Knockback duration=\"0\" speed=\"0\"/><Active value=\"yes\"/>",
         "Melee multiplier number 2 omitted the attribute named value from the tag named Active, or the "
         "value in "
         "the attribute was not valid File: M.ADF."},
        {"<Name value=\"m\"/><Range value=\"1\"/><Radius value=\"1\"/><Damage value=\"1\"/>"
         "<Knockback duration=\"0\" speed=\"0\"/>",
         "Melee multiplier number 2 omitted whether its initially active or not. Please specify it with the "
         "value "
         "attribute in the Active tag. File: M.ADF."},
        {"<Range value=\"1\"/>", "Melee multiplier number 2 omitted its name. Please specify it with the "
                                 "value attribute in the Name tag. "
                                 "File: M.ADF."},
        {"<Name value=\"m\"/><Range value=\"1\"/><Radius value=\"1\"/><Damage value=\"1\"/>"
         "<Knockback duration=\"0\"/><Active value=\"1\"/>",
         "Melee multiplier number 2 omitted the attribute named speed from the tag named Knockback, or the "
         "value "
         "in the attribute was not valid File: M.ADF."},
    };
    for (const tCase& c : cases)
    {
        // Each case needs its own pak because they all store a different text under the same path.
        attacktest::tLoadedPak one;
        system().attachTextPak(&one);
        // The valid multiplier in front makes the faulty one number 2, so the messages also check
        // the counting.
        one.add("M.ADF",
                file("", multiplier("first", 1, "true") + "<Multiplier>" + c.body + "</Multiplier>").c_str());
        EXPECT_EQ(failure("M.ADF"), c.message);
    }
}

TEST_F(AttackDataTest, FilesThatCannotBeReadSayWhichAndWhere)
{
    // Melee is closed while Attacks is still open, which is malformed XML, so the parser itself
    // rejects the text.
    add("BROKEN.ADF", "<ADF>\n<Melee>\n<Attacks>\n</Melee>\n");
    add("EMPTYROOT.ADF", "<!-- nothing -->");
    const std::string broken = failure("BROKEN.ADF");
    // rfind with position 0 can only match at the very start, so this tests for a prefix. The
    // parser's own wording follows it and is not pinned down.
    EXPECT_EQ(broken.rfind("ERROR: Unable to load the file BROKEN.ADF for reading of attack data", 0), 0u)
        << broken;
    EXPECT_NE(broken.find("BROKEN.ADF:"), std::string::npos) << broken; // the parser's file:line
    EXPECT_EQ(failure("NONE.ADF"),
              "ERROR: Unable to find the file NONE.ADF in the attack textPak for reading of attack data");
    // A document with only a comment may be refused by the parser or be accepted without a root
    // element, so either message is allowed.
    const std::string root = failure("EMPTYROOT.ADF");
    EXPECT_TRUE(root == "ERROR: Unable to get the root element from attack data file EMPTYROOT.ADF" ||
                root.rfind("ERROR: Unable to load the file EMPTYROOT.ADF", 0) == 0)
        << root;
    // A parent that fails fails the child with the parent's message.
    add("CHILD.ADF", file("", "", "<Inherit><File value=\"NONE.ADF\"/></Inherit>"));
    EXPECT_EQ(failure("CHILD.ADF"),
              "ERROR: Unable to find the file NONE.ADF in the attack textPak for reading of attack data");
    // The path asked for next was never added. Getting the loading message and not the "unable to
    // find" one shows that the loaded state is checked before the lookup.
    pak.setLoaded(false);
    EXPECT_EQ(failure("A\\B.ADF"), "TextPak hasn't finished loading, can't open ADF file A\\B.ADF");
}

// A file that ends early leaves the parser nowhere to point: the message
// gives the end of the text, not line 0.
TEST_F(AttackDataTest, ATruncatedFileNamesItsLastLine)
{
    // Cut inside a comment: the parser runs out of text with no place to
    // give.
    add("CUT.ADF", "<ADF>\n<Melee>\n<Attacks>\n<!-- the rest was cut");
    const std::string cut = failure("CUT.ADF");
    EXPECT_NE(cut.find("(CUT.ADF:4:"), std::string::npos) << cut;
    EXPECT_EQ(cut.find(":0:"), std::string::npos) << cut;
}

// NaN passes every bound ("radius of zero or less" is false for it) and an
// infinite range or damage has no meaning: each float that is not a finite
// number fails with its tag and line.
TEST_F(AttackDataTest, NonFiniteNumbersFailNamingTagAndLine)
{
    struct tCase
    {
        const char* body;
        const char* message;
    };
    const tCase cases[] = {
        {"<Range value=\"nan\"/><Radius value=\"1\"/><Damage value=\"1\"/>"
         "<Knockback duration=\"0\" speed=\"0\"/>",
         "Melee attack number 1 has the value \"nan\" in the attribute named value of the tag named Range at "
         "line 2, which is not a finite number. File: N.ADF."},
        {"<Range value=\"1\"/><Radius value=\"1\"/>\n<Damage value=\"inf\"/>"
         "<Knockback duration=\"0\" speed=\"0\"/>",
         "Melee attack number 1 has the value \"inf\" in the attribute named value of the tag named Damage "
         "at "
         "line 3, which is not a finite number. File: N.ADF."},
        {"<Range value=\"1\"/><Radius value=\"NaN\"/><Damage value=\"1\"/>"
         "<Knockback duration=\"0\" speed=\"0\"/>",
         "Melee attack number 1 has the value \"NaN\" in the attribute named value of the tag named Radius "
         "at "
         "line 2, which is not a finite number. File: N.ADF."},
        {"<Range value=\"1\"/><Radius value=\"1\"/><Damage value=\"1\"/>"
         "<Knockback duration=\"-inf\" speed=\"0\"/>",
         "Melee attack number 1 has the value \"-inf\" in the attribute named duration of the tag named "
         "Knockback at line 2, which is not a finite number. File: N.ADF."},
        {"<Range value=\"1e39\"/><Radius value=\"1\"/><Damage value=\"1\"/>"
         "<Knockback duration=\"0\" speed=\"0\"/>",
         "Melee attack number 1 has the value \"1e39\" in the attribute named value of the tag named Range "
         "at "
         "line 2, which is not a finite number. File: N.ADF."},
    };
    for (const tCase& c : cases)
    {
        // Adds the case's text to any failure reported in this round, including one raised inside
        // failure().
        SCOPED_TRACE(c.body);
        attacktest::tLoadedPak one;
        system().attachTextPak(&one);
        // Built by hand and not with file(), because the line numbers in the messages depend on
        // exactly one line break before the Attack element.
        one.add("N.ADF", (std::string("<ADF><Melee><Attacks>\n<Attack name=\"a\">") + c.body +
                          "</Attack></Attacks></Melee></ADF>")
                             .c_str());
        EXPECT_EQ(failure("N.ADF"), c.message);
    }
}

TEST_F(AttackDataTest, FoundationsAreSharedAndCounted)
{
    add("A.ADF", file(attack("a", 1, 1, 1)));
    kString error;
    const aAttackSystem::tHandle first = system().loadMeleeAttackComponent(kTokenPath("A.ADF"), error);
    const aAttackSystem::tHandle second = system().loadMeleeAttackComponent(kTokenPath("A.ADF"), error);
    ASSERT_NE(first, aAttackSystem::INVALID_HANDLE);
    EXPECT_EQ(first, second);
    // Both loads returned the same handle, and each counts as one use.
    EXPECT_EQ(system().getUseCount(first), 2);
    system().unloadMeleeAttackComponent(first);
    EXPECT_EQ(system().getUseCount(first), 1);
    system().unloadMeleeAttackComponent(first);
    // The second unload brings the count to zero, and the foundation is gone at once: the handle
    // no longer leads to anything.
    EXPECT_EQ(system().getFoundation(first), nullptr);
    system().unloadMeleeAttackComponent(first); // gone: ignored
    system().unloadMeleeAttackComponent(aAttackSystem::INVALID_HANDLE);
}

TEST_F(AttackDataTest, MultipliersSwitchPerCopyMultiplyAndTheLastKnockbackWins)
{
    // "b" stands before "a" in the file, yet its knockback is the one expected below, so the
    // multipliers are not applied in file order. "c" is inactive and has large values, 100 and 9,
    // that would show plainly if it were applied.
    add("A.ADF", file(attack("a", 10, 4, 6), multiplier("b", 1.5f, "true", 1.0f, 2.0f) +
                                                 multiplier("a", 2, "True", 3.0f, 4.0f) +
                                                 multiplier("c", 100, "false", 9.0f, 9.0f)));
    const aMeleeAttackFoundation& foundation = load("A.ADF");
    const aMeleeAttackData& data = *foundation.getAttackData(kToken("a"));
    // Each copy carries its own active flags and has to be given back to the foundation through
    // releaseMultiplier, as at the end of this part.
    aMeleeAttackMultiplier* one = foundation.createMultiplier();
    aMeleeAttackMultiplier* other = foundation.createMultiplier();
    ASSERT_TRUE(one && other);
    // The result is a new attack; data itself stays as loaded, so the later calls all start again
    // from a damage of 6.
    const aMeleeAttackData both = one->multiply(data);
    EXPECT_FLOAT_EQ(both.getDamage(), 18.0f); // 6 x 2 x 1.5
    EXPECT_FLOAT_EQ(both.getRange(), 10.0f);
    EXPECT_FLOAT_EQ(both.getKnockbackDuration(), 1.0f); // "b" after "a"
    EXPECT_FLOAT_EQ(both.getKnockbackSpeed(), 2.0f);

    one->setStatus(kToken("b"), false);
    // Switching a name that does not exist must change nothing: the damage below is 6 x 2 = 12,
    // from "a" alone.
    one->setStatus(kToken("unknown"), true);
    EXPECT_FLOAT_EQ(one->multiply(data).getDamage(), 12.0f);
    // With "b" off, "a" is the last active multiplier, so its duration of 3 comes through.
    EXPECT_FLOAT_EQ(one->multiply(data).getKnockbackDuration(), 3.0f);
    EXPECT_FLOAT_EQ(other->multiply(data).getDamage(), 18.0f); // the other copy is untouched
    // Now "a" and "b" are off and "c" never was on, so no multiplier is left to replace the
    // knockback.
    one->setStatus(kToken("a"), false);
    EXPECT_FLOAT_EQ(one->multiply(data).getKnockbackDuration(), 0.0f); // none active: the attack's own
    foundation.releaseMultiplier(*one);
    foundation.releaseMultiplier(*other);

    // create keeps an existing name's definition.
    aMeleeAttackMultiplier set;
    // This set is filled directly and does not come from the foundation, so it is not released
    // there.
    set.create(kToken("m"), 1, 1, 2, 0, 0, aDamageMask(), true);
    set.create(kToken("m"), 1, 1, 5, 0, 0, aDamageMask(), true);
    // 6 x 2 = 12: the first definition stands. Replacing it would give 30, and applying both would
    // give 60.
    EXPECT_FLOAT_EQ(set.multiply(data).getDamage(), 12.0f);
}
} // namespace
