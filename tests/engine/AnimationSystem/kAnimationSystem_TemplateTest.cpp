// Actor templates: what a template document gives (defaults, first elements,
// skipped entries), loading through the asset system, copies, and archives
// of the current and the older revisions.
#include <string>

#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "kAnimationSystem_TestSupport.h"

namespace
{
using disctest::file;

// The data as one line: model|mesh|radius|ring|animations|restorations|swaps.
std::string describe(const kAnimationTemplateData* d)
{
    // A template that holds no data becomes the word "none", so lost data shows up as a text
    // mismatch instead of a null dereference inside the helper.
    if (!d)
        return "none";
    // Paths are spelled with '/' whatever separator they were built from, so one expected string
    // serves the documents and the archives. std::to_string prints six decimals, which is why a
    // radius of 10 reads "10.000000".
    std::string s = std::string(d->m_modelFilename.asString('/').c_str()) + "|" +
                    d->m_meshFilename.asString('/').c_str() + "|" + std::to_string(d->m_radius) + "|" +
                    std::to_string(d->m_maxRing) + "|";
    // Each entry ends in a space and the list ends in a bar. With no entries nothing stands
    // between the bars: a template with only the model M gives "M||10.000000|0|||".
    for (std::int32_t i = 0; i < d->getAnimationCount(); ++i)
    {
        kToken name;
        kTokenPath path;
        d->getAnimation(i, name, path);
        s += std::string(name.str()) + "=" + path.asString('/').c_str() + " ";
    }
    s += "|";
    for (std::int32_t i = 0; i < d->getRestorationCount(); ++i)
    {
        kToken name, restore;
        d->getRestoration(i, name, restore);
        s += std::string(name.str()) + "<" + restore.str() + " ";
    }
    s += "|";
    // The swaps come last and have no closing bar, so an expected string with a swap ends in a
    // space, as in "cape:cloth=C.NIF ".
    for (std::int32_t i = 0; i < d->getSwapCount(); ++i)
    {
        kToken name, replace;
        kTokenPath path;
        d->getSwap(i, name, replace, path);
        s += std::string(name.str()) + ":" + replace.str() + "=" + path.asString('/').c_str() + " ";
    }
    return s;
}

// One document and what loading it must give. The data is expected even where loads is false,
// because a refused document still leaves behind what was read from it, or the defaults.
struct DocumentCase
{
    const char* what;
    const char* xml;
    bool loads;
    const char* data;
};

// The rows keep a missing value apart from an empty one: Radius without a Value attribute leaves
// 10, while Value="" gives 0. The expected strings have the format of describe(), trailing spaces
// included.
const DocumentCase kDocuments[] = {
    {"only a model", R"(<ActorTemplate><Model File="A/HERO.TMF"/></ActorTemplate>)", true,
     "A/HERO.TMF||10.000000|0|||"},
    {"empty values give 0",
     R"(<ActorTemplate><Radius Value=""/><MaxRing Value=""/><Model File="M"/></ActorTemplate>)", true,
     "M||0.000000|0|||"},
    {"an element without its value keeps the default",
     R"(<ActorTemplate><Radius/><MaxRing Other="4"/><Model File="M"/></ActorTemplate>)", true,
     "M||10.000000|0|||"},
    {"any order; the first of each name",
     R"(<ActorTemplate>
          <Animations><Animation Name="walk" File="W.TAF"/></Animations>
          <Radius Value="2.5"/><Radius Value="9"/><MaxRing Value="3"/>
          <Mesh File="M.NIF"/><Model File="A.TMF"/><Model File="B.TMF"/>
          <Animations><Animation Name="run" File="R.TAF"/></Animations>
        </ActorTemplate>)",
     true, "A.TMF|M.NIF|2.500000|3|walk=W.TAF ||"},
    {"animations lacking a name or file are skipped",
     R"(<ActorTemplate><Model File="M"/><Animations>
          <Animation Name="a" File="A.TAF"/><Animation Name="b"/><Animation File="C.TAF"/>
          <Other Name="x" File="X.TAF"/><Animation Name="d" File="D.TAF"/>
        </Animations></ActorTemplate>)",
     true, "M||10.000000|0|a=A.TAF d=D.TAF ||"},
    {"restore wins; swaps need replace and file",
     R"(<ActorTemplate><Model File="M"/><Textures>
          <Texture Name="body" Restore="skin" Replace="x" File="X.NIF"/>
          <Texture Name="cape" Replace="cloth" File="C.NIF"/>
          <Texture Name="hat" Replace="felt"/><Texture Restore="y"/><Texture Replace="z" File="Z.NIF"/>
        </Textures></ActorTemplate>)",
     true, "M||10.000000|0||body<skin |cape:cloth=C.NIF "},
    {"no model file", R"(<ActorTemplate><Radius Value="4"/>
<Model Mesh="x"/></ActorTemplate>)",
     false, "||4.000000|0|||"},
    {"another root", R"(<Actor><Model File="M"/></Actor>)", false, "||10.000000|0|||"},
};

TEST(Templates, DocumentsGiveTheirDataAndDefaults)
{
    for (const DocumentCase& c : kDocuments)
    {
        kXmlDocument document;
        document.SetValue("T.XML");
        ASSERT_TRUE(document.LoadMemory(std::strlen(c.xml), c.xml)) << c.what;
        ASSERT_FALSE(document.Error()) << c.what;
        kAnimationTemplate t;
        EXPECT_EQ(t.loadTemplate(document), c.loads) << c.what;
        // Checked for refused documents too: the one without a model file still reports its radius
        // of 4, and the one with another root reports nothing but defaults.
        EXPECT_EQ(describe(t.getData()), c.data) << c.what;
        if (!c.loads)
        {
            EXPECT_NE(std::string(t.getLoadMessage().c_str()).find("T.XML: line "), std::string::npos)
                << t.getLoadMessage().c_str();
        }
    }
    kXmlDocument document;
    const char* noModel = "<ActorTemplate>\n<Radius/>\n<Model Mesh=\"x\"/></ActorTemplate>";
    document.SetValue("T.XML");
    ASSERT_TRUE(document.LoadMemory(std::strlen(noModel), noModel));
    kAnimationTemplate t;
    EXPECT_FALSE(t.loadTemplate(document));
    EXPECT_NE(std::string(t.getLoadMessage().c_str()).find("T.XML: line 3: "), std::string::npos)
        << t.getLoadMessage().c_str();
}

TEST(Templates, RadiusNamesAndCopies)
{
    // Without data the getters still answer: the radius is the same 10 that a document without a
    // Radius gives, and no animation names are added.
    kAnimationTemplate empty;
    EXPECT_EQ(empty.getRadius(), 10.0f);
    ktArray<kToken> names;
    // An entry placed beforehand shows that getAnimationNames appends and does not clear. The
    // count stays 1 after the empty template and becomes 3 after the one with two animations,
    // which follow "old" in the order they were added.
    names.add(kToken("old"));
    empty.getAnimationNames(names);
    EXPECT_EQ(names.getCount(), 1);

    kAnimationTemplate t{kTokenPath("T.XML")};
    // The template keeps the data it creates and the pointer here only borrows it. The test goes
    // on writing through it after the copy is made.
    kAnimationTemplateData* d = t.createData();
    ASSERT_NE(d, nullptr);
    d->m_radius = 3.0f;
    d->addAnimation(kToken("walk"), kTokenPath("W.TAF"));
    d->addAnimation(kToken("run"), kTokenPath("R.TAF"));
    t.getAnimationNames(names);
    ASSERT_EQ(names.getCount(), 3);
    EXPECT_EQ(names[1], kToken("walk"));
    EXPECT_EQ(names[2], kToken("run"));

    kAnimationTemplate copy;
    copy = t;
    EXPECT_EQ(copy.getPath(), kTokenPath("T.XML"));
    ASSERT_NE(copy.getData(), nullptr);
    EXPECT_NE(copy.getData(), t.getData()) << "a deep copy";
    EXPECT_EQ(describe(copy.getData()), describe(t.getData()));
    // Changing the source after the copy shows that the two share nothing: the copy must still
    // answer 3 when the source holds 5.
    d->m_radius = 5.0f;
    EXPECT_EQ(copy.getRadius(), 3.0f);
    // An assignment that released its own data before reading the source would lose the radius
    // here, since both are the same object.
    copy = copy;
    EXPECT_EQ(copy.getRadius(), 3.0f) << "self-assignment keeps the data";
    // Copying from a template with neither data nor path must clear both in the target, not leave
    // the earlier values standing.
    copy.copyTemplateAndData(empty);
    EXPECT_EQ(copy.getData(), nullptr);
    EXPECT_TRUE(copy.getPath().isEmpty());
}

struct TemplateFiles : animtest::AnimationFixture
{
};

TEST_F(TemplateFiles, LoadedThroughTheAssetSystem)
{
    const char* good = R"(<ActorTemplate><Model File="A.TMF"/><Radius Value="7"/></ActorTemplate>)";
    const char* noModel = R"(<ActorTemplate><Radius Value="7"/></ActorTemplate>)";
    start({file("GOOD.XML", assettest::text(good)), file("NOMODEL.XML", assettest::text(noModel)),
           file("BROKEN.XML", assettest::text("<ActorTemplate><Model"))});
    kAnimationTemplate t{kTokenPath("GOOD.XML")};
    // load() only starts the work, so the template is not yet loaded on the next line. The wait
    // ends on failure as well as success, so a failed load is reported by the check after it and
    // does not run on until the wait gives up.
    t.load();
    EXPECT_FALSE(t.isLoaded());
    ASSERT_TRUE(until([&] { return t.isLoaded() || t.isFailed(); }));
    EXPECT_TRUE(t.isLoaded());
    EXPECT_EQ(t.getRadius(), 7.0f);
    t.unload();
    EXPECT_EQ(t.getData(), nullptr);
    EXPECT_FALSE(t.isLoaded());

    // Three ways to fail: a document that parses but names no model, one that does not parse, and
    // one that is not there. Each must end in the failed state with no data left and a message
    // that names the file.
    for (const char* name : {"NOMODEL.XML", "BROKEN.XML", "MISSING.XML"})
    {
        kAnimationTemplate bad{kTokenPath(name)};
        bad.load();
        until([&] { return bad.isLoaded() || bad.isFailed(); });
        EXPECT_TRUE(bad.isFailed()) << name;
        EXPECT_EQ(bad.getData(), nullptr) << name << ": destroyed";
        EXPECT_NE(std::string(bad.getLoadMessage().c_str()).find(name), std::string::npos)
            << bad.getLoadMessage().c_str();
    }

    // The synchronous path differs from the one above: for this same document load() leaves no
    // data, while loadSynchronously() returns false and keeps what was read, so the radius of 7
    // can still be asked for.
    kAnimationTemplate sync{kTokenPath("NOMODEL.XML")};
    EXPECT_FALSE(sync.loadSynchronously());
    ASSERT_NE(sync.getData(), nullptr) << "what was read stays";
    EXPECT_EQ(sync.getRadius(), 7.0f);
    kAnimationTemplate syncGood{kTokenPath("GOOD.XML")};
    EXPECT_TRUE(syncGood.loadSynchronously());
    EXPECT_TRUE(syncGood.isLoaded());
    // The data is read out of the document into the template, so no reference may remain once
    // loading is over. The lookup also needs the manager to know the document still.
    EXPECT_EQ(manager().find(kTokenPath("GOOD.XML"))->getRefCount(), 0) << "the document was given back";
}

// Archives: a template pointer written and read as the scribe does.
kAnimationTemplate* readArchive(const std::string& text, kScribe::keScribeMode mode,
                                std::vector<std::string>& errors)
{
    kScribe reader(static_cast<std::int32_t>(text.size()), text.data(), mode);
    kAnimationTemplate* t = nullptr;
    reader.transcribe("Template", t, true);
    reader.close();
    // The messages are copied out as strings because the reader ends with this function.
    for (const kString& m : reader.getErrorMessages())
        errors.push_back(m.c_str());
    // Added after the messages, so errors.front() is the reader's first message whenever it gave
    // one. The word alone means a failure without a message.
    if (reader.failed())
        errors.push_back("failed");
    // The caller owns the result and deletes it. It may be null for a refused archive, which
    // delete accepts.
    return t;
}

std::string writeArchive(kAnimationTemplate* t, kScribe::keScribeMode mode)
{
    kScribe writer(mode);
    writer.transcribe("Template", t, true);
    writer.close();
    // Built from a range and not from a C string, so zero bytes in a binary archive are kept and
    // the length stays right for the reader.
    return std::string(writer.getSavedBytes().begin(), writer.getSavedBytes().end());
}

struct Archives : ::testing::Test
{
    // The archives name their classes by typeID, and the reader has to create both objects from
    // those names, the data nested inside the template.
    void SetUp() override
    {
        registerFactory_kAnimationTemplate();
        registerFactory_kAnimationTemplateData();
    }
};

TEST_F(Archives, CurrentRevisionsRoundTrip)
{
    // This template has no path, so its data is written into the archive itself. The one with a
    // path, further down, gets a radius of 99 that must not come back.
    kAnimationTemplate inline_;
    kAnimationTemplateData* d = inline_.createData();
    d->m_modelFilename = kTokenPath("ACTORS/HERO.TMF");
    d->m_meshFilename = kTokenPath("ACTORS/HERO.NIF");
    d->m_radius = 2.5f;
    d->m_maxRing = 4;
    d->addAnimation(kToken("walk"), kTokenPath("ANIMS/WALK.TAF"));
    d->addTextureRestoration(kToken("body"), kToken("skin"));
    d->addTextureSwap(kToken("cape"), kToken("cloth"), kTokenPath("T/CAPE.NIF"));
    kAnimationTemplate withFile{kTokenPath("ACTORS/HERO.XML")};
    withFile.createData()->m_radius = 99.0f;
    for (kScribe::keScribeMode mode : {kScribe::TEXT_WRITE, kScribe::BINARY_WRITE})
    {
        const kScribe::keScribeMode readMode =
            mode == kScribe::TEXT_WRITE ? kScribe::TEXT_READ : kScribe::BINARY_READ;
        std::vector<std::string> errors;
        kAnimationTemplate* a = readArchive(writeArchive(&inline_, mode), readMode, errors);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(a->getPath().isEmpty());
        EXPECT_EQ(describe(a->getData()), describe(inline_.getData()));
        // Comparing with the source alone would pass if both sides had lost a field in the same
        // way, so the text is also spelled out in full.
        EXPECT_EQ(describe(a->getData()), "ACTORS/HERO.TMF|ACTORS/HERO.NIF|2.500000|4|walk=ANIMS/WALK.TAF "
                                          "|body<skin |cape:cloth=T/CAPE.NIF ");
        delete a;
        // A template with a file keeps only the path: its data comes from the file.
        kAnimationTemplate* b = readArchive(writeArchive(&withFile, mode), readMode, errors);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPath(), kTokenPath("ACTORS/HERO.XML"));
        EXPECT_EQ(b->getData(), nullptr);
        delete b;
    }
    const std::string text = writeArchive(&inline_, kScribe::TEXT_WRITE);
    EXPECT_NE(text.find("kAnimationTemplate Version: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("kAnimationTemplateData Version: 3"), std::string::npos) << text;
}

// Arrays that run in parallel but came back of different lengths: the
// element walks the names and indexes the others, so the archive is refused
// naming the record and both arrays.
TEST_F(Archives, ParallelArraysOfDifferentLengthsAreRefused)
{
    struct
    {
        // Makes one array longer or shorter than its partners. Every array holds one entry
        // beforehand, so adding a file name gives 1 name against 2 files, and clearing the swap
        // files gives 1 against 0.
        void (*grow)(kAnimationTemplateData&);
        const char* said;
    } cases[] = {
        {[](kAnimationTemplateData& d) { d.m_animationFilenames.add(kTokenPath("ANIMS/RUN.TAF")); },
         "kAnimationTemplateData: 1 AnimationNames but 2 AnimationFilenames before "},
        {[](kAnimationTemplateData& d) { d.m_animationNames.add(kToken("run")); },
         "kAnimationTemplateData: 2 AnimationNames but 1 AnimationFilenames before "},
        {[](kAnimationTemplateData& d) { d.m_restorationTextures.add(kToken("hair")); },
         "kAnimationTemplateData: 1 RestorationNames but 2 RestorationTextures before "},
        {[](kAnimationTemplateData& d) { d.m_swapNames.add(kToken("hood")); },
         "kAnimationTemplateData: 2 SwapNames but 1 SwapReplaceTextures before "},
        {[](kAnimationTemplateData& d) { d.m_swapWithTextures.clear(); },
         "kAnimationTemplateData: 1 SwapNames but 0 SwapWithTextures before "},
    };
    for (const auto& c : cases)
        for (kScribe::keScribeMode mode : {kScribe::TEXT_WRITE, kScribe::BINARY_WRITE})
        {
            kAnimationTemplate written;
            kAnimationTemplateData* d = written.createData();
            d->m_modelFilename = kTokenPath("ACTORS/HERO.TMF");
            d->addAnimation(kToken("walk"), kTokenPath("ANIMS/WALK.TAF"));
            d->addTextureRestoration(kToken("body"), kToken("skin"));
            d->addTextureSwap(kToken("cape"), kToken("cloth"), kTokenPath("T/CAPE.NIF"));
            c.grow(*d);
            std::vector<std::string> errors;
            kAnimationTemplate* t =
                readArchive(writeArchive(&written, mode),
                            mode == kScribe::TEXT_WRITE ? kScribe::TEXT_READ : kScribe::BINARY_READ, errors);
            // The messages are joined so that the test does not depend on which comes first. The
            // expected text stops at "before ", leaving the rest of the message unchecked.
            std::string all;
            for (const std::string& e : errors)
                all += e + "\n";
            EXPECT_NE(all.find(c.said), std::string::npos) << all;
            EXPECT_NE(all.find("failed"), std::string::npos) << all;
            // A refused archive may still hand back a template with data. Its counts cannot be
            // negative, so a sum of 0 means that all three lists are empty.
            if (t && t->getData())
            {
                const kAnimationTemplateData& r = *t->getData();
                EXPECT_EQ(r.getAnimationCount() + r.getRestorationCount() + r.getSwapCount(), 0)
                    << "nothing is left to index by";
            }
            delete t;
        }
}

// The first revisions: the template's path as a token of text, the data's
// paths as plain strings and texture files as tokens, no ring before 2.
const char* kRevision1 = R"(
Template: typeID: "kAnimationTemplate" pool: "DefaultHeap"
	kAnimationTemplate Version: 1
	TemplateFilename:
		String: ""
	TemplateData: typeID: "kAnimationTemplateData" pool: "DefaultHeap"
		kAnimationTemplateData Version: %d
		ModelFilename: "ACTORS\\HERO.TMF"
		MeshFilename: ""
		Radius: 2.500000
		AnimationNames:
			Count: 2
			Item:
				String: "walk"
			Item:
				String: "run"
		AnimationFilenames:
			Count: 2
			Item: "ANIMS\\WALK.TAF"
			Item: "ANIMS\\RUN.TAF"
		RestorationNames:
			Count: 0
		RestorationTextures:
			Count: 0
		SwapNames:
			Count: 1
			Item:
				String: "cape"
		SwapReplaceTextures:
			Count: 1
			Item:
				String: "cloth"
		SwapWithTextures:
			Count: 1
			Item:
				String: "T\\CAPE.NIF"
%s)";

std::string revision(int data, const char* tail)
{
    char buffer[2048];
    // kRevision1 serves as the format: the number becomes the data's revision and the tail follows
    // the last array, so a field added there needs two tabs to belong to the data. snprintf would
    // cut a text longer than the buffer without an error.
    std::snprintf(buffer, sizeof buffer, kRevision1, data, tail);
    return buffer;
}

TEST_F(Archives, OlderRevisionsAreRead)
{
    // Also a format, filled in with the ring below. The archive's paths use backslashes, yet they
    // must come out the same as paths written with '/'.
    const std::string expected =
        "ACTORS/HERO.TMF||2.500000|%d|walk=ANIMS/WALK.TAF run=ANIMS/RUN.TAF ||cape:cloth=T/CAPE.NIF ";
    struct
    {
        int data;
        const char* tail;
        // Revision 1 has no MaxRing line and must fall back to 0; revision 2 carries 6 in its
        // tail.
        int ring;
    } cases[] = {{1, "", 0}, {2, "\t\tMaxRing: 6\n", 6}};
    for (const auto& c : cases)
    {
        std::vector<std::string> errors;
        kAnimationTemplate* t = readArchive(revision(c.data, c.tail), kScribe::TEXT_READ, errors);
        ASSERT_NE(t, nullptr) << c.data << ": " << (errors.empty() ? "" : errors.front());
        char want[256];
        std::snprintf(want, sizeof want, expected.c_str(), c.ring);
        EXPECT_EQ(describe(t->getData()), want);
        delete t;
    }
    // A template of revision 1 with a file: the path was text with '\'.
    const std::string withFile =
        "Template: typeID: \"kAnimationTemplate\" pool: \"DefaultHeap\"\n"
        "\tkAnimationTemplate Version: 1\n\tTemplateFilename:\n\t\tString: \"ACTORS\\\\HERO.XML\"\n";
    std::vector<std::string> errors;
    kAnimationTemplate* t = readArchive(withFile, kScribe::TEXT_READ, errors);
    ASSERT_NE(t, nullptr) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(t->getPath(), kTokenPath("ACTORS/HERO.XML"));
    delete t;
}

TEST_F(Archives, NewerRevisionsAreRefused)
{
    // Version 3 is one above the current template revision and 0 one below the first, so both ends
    // of the accepted range, 1 to 2, are tried.
    for (const char* archive :
         {"Template: typeID: \"kAnimationTemplate\" pool: \"DefaultHeap\"\n\tkAnimationTemplate Version: 3\n",
          "Template: typeID: \"kAnimationTemplate\" pool: \"DefaultHeap\"\n\tkAnimationTemplate Version: "
          "0\n"})
    {
        std::vector<std::string> errors;
        delete readArchive(archive, kScribe::TEXT_READ, errors);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("Incompatible revision for class: kAnimationTemplate"),
                  std::string::npos)
            << errors.front();
    }
    std::vector<std::string> errors;
    // Here the template's own revision is 1 and accepted; only the nested data, at 4, is one
    // beyond its current 3. The message must therefore name the data class and not the template.
    delete readArchive(revision(4, ""), kScribe::TEXT_READ, errors);
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    EXPECT_NE(all.find("Incompatible revision for class: kAnimationTemplateData"), std::string::npos) << all;
}

} // namespace
