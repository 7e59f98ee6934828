// Archetype and derived-archetype records: look-ups through overrides,
// typed values, abstract archetypes, pruning at resynch and the archive form
// with the conversion of old string overrides.
#include "kRecordSystem_TestSupport.h"

#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "platform/Log/plLog_Sim.h"

using namespace recordtest;

namespace
{
// Every test here gets its DDF records by name from the fixture through ddf(), so the values
// expected below, such as hp 3, are those of the fixture's Base, Full and Changed.
class ArchetypeTest : public RecordFixture
{
};

// An archive of a derived record as an older program wrote it: revision 1,
// text values stored as strings.
struct tOldDerived final : kScribable
{
    // Goes into the derived part of the archive alone; the base part below stays at revision 1
    // whatever the tests put here.
    std::int32_t revision = 1;
    kRecordSystemImp::tValueMap items;
    void scribecall_onPostLoad(kScribe&) override {}
    // The base record's fields come first and the derived part after them, each under a revision
    // of its own. The order has to match what kDerivedArchetypeRecord reads, since the tests load
    // this archive into one.
    void scribecall_transcribe(kScribe& s)
    {
        kToken archetype("Old"), ddfName("Base");
        s.transcribeRevision("kArchetypeRecord", 1, 1);
        s.transcribe("ArchetypeName", archetype);
        s.transcribe("DDFName", ddfName);
        s.transcribeRevision("kDerivedArchetypeRecord", revision, 1);
        s.transcribeSection("OverridenItems",
                            [&] { kRecordSystemImp::transcribeValueMap(s, "OverridenItems", items); });
    }
};

TEST_F(ArchetypeTest, PlainRecordAnswersFromItsDDFRecord)
{
    const kDDFRecord& base = ddf("Base");
    kArchetypeRecord record(base, kToken("Base"), kToken("Base"));
    EXPECT_EQ(record.getVariant(kToken("hp"))->get<std::int32_t>(), 3);
    // An item the record lacks and an item without a value are two different answers: "nothing"
    // gives a null variant and does not count as unspecified, while "speed" exists in Base and
    // does. One unspecified item is enough to make the record abstract.
    EXPECT_EQ(record.getVariant(kToken("nothing")), nullptr);
    EXPECT_TRUE(record.isItemUnspecified(kToken("speed")));
    EXPECT_FALSE(record.isItemUnspecified(kToken("nothing")));
    EXPECT_TRUE(record.isAbstract());

    kArchetypeRecord full(ddf("Full"), kToken("Full"), kToken("Full"));
    EXPECT_FALSE(full.isAbstract());
    // With no DDF record bound, a look-up answers null instead of failing, and there is no item
    // that could make the record abstract.
    kArchetypeRecord unbound;
    EXPECT_EQ(unbound.getVariant(kToken("hp")), nullptr);
    EXPECT_FALSE(unbound.isAbstract());
}

TEST_F(ArchetypeTest, GetValueChecksUnspecifiedItemsAndType)
{
    kArchetypeRecord plain(ddf("Base"), kToken("Base"), kToken("Base"));
    // Only the address of sentinel matters: it marks the output pointer, so the check below can
    // tell "left alone" from "set to null".
    const float sentinel = 0.0f;
    const float* speed = &sentinel;
    EXPECT_FALSE(plain.getValue(kToken("speed"), speed)); // unspecified: untouched
    EXPECT_EQ(speed, &sentinel);

    // The cast address is just a non-null start value and is not read as a token. A type mismatch
    // sets the pointer to null, whereas the unspecified item above left it as it was, so after a
    // false answer a caller cannot rely on either state.
    const kToken* token = reinterpret_cast<const kToken*>(&sentinel);
    EXPECT_FALSE(plain.getValue(kToken("jump"), token)); // a float, not a token
    EXPECT_EQ(token, nullptr);
    EXPECT_TRUE(plain.getValue(kToken("label"), token));
    ASSERT_NE(token, nullptr);
    EXPECT_STREQ(token->str(), "base");
    const ktArray<kToken>* list = nullptr;
    EXPECT_FALSE(plain.getValue(kToken("missing"), list));

    kDerivedArchetypeRecord derived;
    derived.resynch(ddf("Base"));
    // The override is entered after resynch and still counts at once, because look-ups consult the
    // override map each time. It also gives speed the value that Base leaves open, so the call
    // that failed on the plain record now succeeds.
    setValue(derived.getOverriddenItems(), "speed", 7.5f);
    EXPECT_TRUE(derived.getValue(kToken("speed"), speed));
    EXPECT_EQ(*speed, 7.5f);
}

TEST_F(ArchetypeTest, DerivedRecordOverridesAndIsNotAbstractWhenAllIsSpecified)
{
    kDerivedArchetypeRecord derived;
    derived.setArchetypeName(kToken("Fast"));
    derived.setDDFName(kToken("Base"));
    derived.resynch(ddf("Base"));
    // The same record is asked twice: abstract while speed has no value, no longer so once the
    // override supplies one. The answer follows the current overrides and needs no second resynch.
    EXPECT_TRUE(derived.isAbstract());
    setValue(derived.getOverriddenItems(), "speed", 9.0f);
    setValue(derived.getOverriddenItems(), "jump", 3.0f);
    EXPECT_FALSE(derived.isAbstract());
    EXPECT_FALSE(derived.isItemUnspecified(kToken("speed")));
    EXPECT_EQ(derived.getVariant(kToken("jump"))->get<float>(), 3.0f);
    EXPECT_EQ(derived.getVariant(kToken("hp"))->get<std::int32_t>(), 3);
    EXPECT_TRUE(tessan_is_kind_of<kArchetypeRecord>(&derived));
}

TEST_F(ArchetypeTest, ResynchKeepsOnlyDerivableOverridesOfTheSameType)
{
    // Eight overrides go in and four stay. An override survives if the record has an item of that
    // name, marks it derivable and holds the same type; an unspecified float such as speed still
    // has a type to compare with.
    kDerivedArchetypeRecord derived;
    auto& overrides = derived.getOverriddenItems();
    setValue(overrides, "speed", 2.0f);  // derivable float (unspecified): kept
    setValue(overrides, "jump", 3.0f);   // derivable float: kept
    setValue(overrides, "power", 2.5f);  // int in the record: dropped
    setValue(overrides, "hp", 9);        // same type, not derivable: dropped
    setValue(overrides, "weight", 5.0f); // static but derivable: kept
    setValue(overrides, "label", kToken("x"));
    setValue(overrides, "missing", 1); // not in the record: dropped
    // insert answers end() when it fails, so this proves that the entry without a value really is
    // in the map before resynch has to remove it.
    ASSERT_NE(overrides.insert(kToken("empty"), kDDFVariant()), overrides.end()); // no value: dropped
    derived.setArchetypeName(kToken("Fast"));
    // Emptied right before the call, so that the warnings collected below come from this resynch
    // alone.
    pl::clearLogRecords();
    derived.resynch(ddf("Base"));
    EXPECT_EQ(overrides.getCount(), 4u);
    // Each dropped override is said, with the archetype, the item and the
    // DDF file; the level loads on regardless.
    std::vector<std::string> warned;
    for (const pl::LogRecord& line : pl::getLogRecords())
        if (line.level == pl::LogLevel::Warning && line.system == "RecordSystem")
            warned.push_back(line.text);
    // The order of the warnings is left open, so the test does not depend on how the map is
    // walked. The entry "empty" is reported as a missing item, not as a missing value, because
    // Base has no item of that name.
    EXPECT_THAT(warned,
                ::testing::UnorderedElementsAre(
                    "Archetype Fast: the override of power is ignored: Base keeps its value: the override is of "
                    "another type",
                    "Archetype Fast: the override of hp is ignored: Base keeps its value: it does not mark the "
                    "item derivable",
                    "Archetype Fast: the override of missing is ignored: Base has no such item",
                    "Archetype Fast: the override of empty is ignored: Base has no such item"));
    for (const char* kept : {"speed", "jump", "weight", "label"})
        EXPECT_TRUE(overrides.exists(kToken(kept))) << kept;
    EXPECT_EQ(derived.getVariant(kToken("hp"))->get<std::int32_t>(), 3); // the record's value again

    // The record changes: jump becomes an int, label loses derivable.
    derived.resynch(ddf("Changed"));
    // Pruning works on the map itself, so each resynch starts from what the last one left: of the
    // four kept overrides only speed remains, which means weight went as well. The look-up of jump
    // then falls back to the int 1 of Changed.
    EXPECT_EQ(overrides.getCount(), 1u);
    EXPECT_TRUE(overrides.exists(kToken("speed")));
    EXPECT_EQ(derived.getVariant(kToken("jump"))->get<std::int32_t>(), 1);
    EXPECT_EQ(derived.getDDFRecord(), &ddf("Changed"));
}

TEST_F(ArchetypeTest, DerivedRecordsSurviveBothArchives)
{
    for (kScribe::keScribeMode mode : {kScribe::BINARY_WRITE, kScribe::TEXT_WRITE})
    {
        kDerivedArchetypeRecord original;
        original.setArchetypeName(kToken("Fast"));
        original.setDDFName(kToken("Base"));
        setValue(original.getOverriddenItems(), "jump", 3.0f);
        setValue(original.getOverriddenItems(), "label", kToken("fast"));
        ktArray<kToken> list;
        ASSERT_TRUE(list.add(kToken("a")) && list.add(kToken("b")));
        setValue(original.getOverriddenItems(), "list", list);
        // An entry without a value has to come through the archive as an entry. No resynch runs in
        // this test, so nothing prunes it and the count stays 4.
        ASSERT_NE(original.getOverriddenItems().insert(kToken("none"), kDDFVariant()),
                  original.getOverriddenItems().end());

        kDerivedArchetypeRecord loaded;
        // roundTrip answers the error text, so an empty string means success.
        ASSERT_EQ(roundTrip(original, loaded, mode), "") << mode;
        EXPECT_EQ(loaded.getArchetypeName(), kToken("Fast"));
        EXPECT_EQ(loaded.getDDFName(), kToken("Base"));
        ASSERT_EQ(loaded.getOverriddenItems().getCount(), 4u);
        // Each original entry is looked up by its key, so the order of the loaded map does not
        // matter. Together with the equal counts this shows that both maps hold the same entries.
        for (auto it = original.getOverriddenItems().begin(); it != original.getOverriddenItems().end(); ++it)
        {
            auto found = loaded.getOverriddenItems().find(it->key());
            ASSERT_NE(found, loaded.getOverriddenItems().end()) << it->key().str();
            EXPECT_TRUE(found->data() == it->data()) << it->key().str();
        }
    }
}

TEST_F(ArchetypeTest, RevisionOneStringOverridesBecomeTokens)
{
    // The same string overrides are written under both revisions, so the revision number alone
    // decides whether they are converted.
    for (std::int32_t revision : {1, 2})
    {
        tOldDerived old;
        old.revision = revision;
        setValue(old.items, "label", kString("fast"));
        ktArray<kString> texts;
        ASSERT_TRUE(texts.add(kString("one")) && texts.add(kString("two")) && texts.add(kString("three")));
        setValue(old.items, "names", texts);
        setValue(old.items, "jump", 3.0f);

        kDerivedArchetypeRecord loaded;
        ASSERT_EQ(roundTrip(old, loaded, kScribe::BINARY_WRITE), "");
        EXPECT_EQ(loaded.getArchetypeName(), kToken("Old"));
        // The loaded record is not bound to a DDF record, so these values can come only from its
        // overrides.
        const kDDFVariant* label = loaded.getVariant(kToken("label"));
        const kDDFVariant* names = loaded.getVariant(kToken("names"));
        ASSERT_TRUE(label && names);
        EXPECT_EQ(loaded.getVariant(kToken("jump"))->get<float>(), 3.0f);
        // From revision 2 on a string is meant as a string and keeps its type; the token checks
        // below hold for revision 1 only. The float jump is the same in both.
        if (revision == 2)
        {
            EXPECT_EQ(label->getType(), kDDFVariant::tagOf<kString>());
            EXPECT_EQ(names->getType(), kDDFVariant::tagOf<ktArray<kString>>());
            continue;
        }
        ASSERT_EQ(label->getType(), kDDFVariant::tagOf<kToken>());
        EXPECT_STREQ(label->get<kToken>().str(), "fast");
        // An array is converted element by element: the count stays 3 and the first and last texts
        // keep their places.
        ASSERT_EQ(names->getType(), kDDFVariant::tagOf<ktArray<kToken>>());
        const ktArray<kToken>& tokens = names->get<ktArray<kToken>>();
        ASSERT_EQ(tokens.getCount(), 3);
        EXPECT_STREQ(tokens[0].str(), "one");
        EXPECT_STREQ(tokens[2].str(), "three");
    }
}

TEST_F(ArchetypeTest, ARevisionOutOfRangeFailsTheArchive)
{
    tOldDerived future;
    // Revisions 1 and 2 load in the test above, so 3 is the first one past the accepted range.
    future.revision = 3;
    kDerivedArchetypeRecord loaded;
    EXPECT_NE(roundTrip(future, loaded, kScribe::TEXT_WRITE), "");
    EXPECT_EQ(loaded.getOverriddenItems().getCount(), 0u);
}

TEST_F(ArchetypeTest, TheFactoryOfThePlainRecordCreatesDerivedRecords)
{
    // Has to run before create, which finds the class by its registered name.
    registerFactory_kDerivedArchetypeRecord();
    void* made = kArchetypeRecord::getFactory().create(kToken("kDerivedArchetypeRecord"),
                                                       *kMemorySystem::get().getDefaultHeap());
    ASSERT_NE(made, nullptr);
    // The factory answers a bare void pointer, so typeinfo() is what shows the real class behind
    // the base pointer. The caller owns the object and deletes it.
    kArchetypeRecord* record = static_cast<kArchetypeRecord*>(made);
    EXPECT_STREQ(record->typeinfo()->getName(), "kDerivedArchetypeRecord");
    delete record;
    // The factory belongs to kArchetypeRecord but does not make that class itself: its name gives
    // null.
    EXPECT_EQ(kArchetypeRecord::getFactory().create(kToken("kArchetypeRecord"),
                                                    *kMemorySystem::get().getDefaultHeap()),
              nullptr);
}
} // namespace
