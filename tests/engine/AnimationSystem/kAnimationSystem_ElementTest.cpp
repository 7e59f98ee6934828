// Animation elements and the world's animation component: the two-stage
// load and what decides it, in-memory templates, failures that keep
// instances inactive, sharing by path and forgetting removed elements, the
// replication messages byte by byte and read back, and element archives of
// the three revisions.
#include <algorithm>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "kAnimationSystem_TestSupport.h"
#include "platform/Log/plLog_Sim.h"

namespace
{
using animtest::Bytes;
using disctest::file;

// No tracks; its maps fit the arm model.
animformat::Clip still()
{
    animformat::Clip c;
    c.duration = 1;
    // The load checks a clip's maps against the model, so even a clip without tracks needs maps of
    // the model's size. The clip "CUT.TAF" further down, which skips this call, is refused for
    // that reason.
    animformat::fitMaps(c, animtest::armModel());
    return c;
}

// "walk" is listed twice with different files, so a test can tell which entry wins by its path.
// GONE.TAF and GONE.NIF are files that files() does not supply, so "gone" and "cape" exercise the
// skipping of entries, while "body" restores a texture and needs no file. Of the four animation
// entries two remain: walk and run.
const char* kTemplate = R"(<ActorTemplate><Radius Value="3"/><MaxRing Value="2"/><Model File="A.TMF"/>
<Animations><Animation Name="walk" File="W.TAF"/><Animation Name="walk" File="R.TAF"/>
<Animation Name="run" File="R.TAF"/><Animation Name="gone" File="GONE.TAF"/></Animations>
<Textures><Texture Name="body" Restore="skin"/><Texture Name="cape" Replace="cloth" File="GONE.NIF"/></Textures>
</ActorTemplate>)";

// A test calls files() or startWorld() before it touches world or component. The templates made by
// inMemory() belong to the fixture, so references to them hold for the whole test.
struct Elements : animtest::WorldFixture
{
    // The text archives name their types, as in typeID: "kPropElement", and a reader can make an
    // object only from a name whose factory is registered. A new archived type used in these tests
    // needs its line here.
    void SetUp() override
    {
        registerFactory_kAnimationTemplate();
        registerFactory_kAnimationTemplateData();
        registerFactory_kActorElement();
        registerFactory_kPropElement();
        registerFactory_kActorInstance();
        registerFactory_kPropInstance();
        registerFactory_kAnimationComponent();
    }
    void files()
    {
        // W.TAF and R.TAF hold the same clip, so tests tell them apart by path and not by pose.
        // NOMODEL.XML is present but names NONE.TMF, which is not in the list, so the template
        // itself can be read and the failure comes from its model.
        startWorld({file("A.XML", assettest::text(kTemplate)),
                    file("NOMODEL.XML",
                         assettest::text(R"(<ActorTemplate><Model File="NONE.TMF"/></ActorTemplate>)")),
                    file("A.TMF", animformat::model(animtest::armModel())),
                    file("W.TAF", animtest::clipFile(still())), file("R.TAF", animtest::clipFile(still()))});
    }
    // The world with the template's actor and its prop playing "walk",
    // archived as text.
    std::string archivedActorAndProp()
    {
        files();
        EXPECT_TRUE(component->loadActorElement(kTokenPath("A.XML")));
        EXPECT_TRUE(component->loadPropElement(kTokenPath("A.XML"), kToken("walk")));
        // The flush brings the two new elements into the world's database before the world is
        // written, so the archive holds the elements themselves as well as the map entries that
        // refer to them.
        world->flushSceneDatabase();
        kScribe writer(kScribe::TEXT_WRITE);
        // transcribe() takes the pointer by reference, since reading fills it in. The local copy
        // keeps the fixture's own pointer out of its reach.
        kWorld* written = world;
        writer.transcribe("World", written, true);
        writer.close();
        return std::string(writer.getSavedBytes().begin(), writer.getSavedBytes().end());
    }
    // A world read back from text, and its animation component.
    static kWorld* readWorld(const std::string& text, kAnimationComponent*& read)
    {
        // The returned world belongs to the caller, who deletes it. It is a second world beside
        // the fixture's, so tests must use the component handed back in read and not the fixture's
        // component.
        kScribe in(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
        kWorld* loaded = nullptr;
        in.transcribe("World", loaded, true);
        in.close();
        EXPECT_FALSE(in.failed()) << (in.getErrorMessages().isEmpty() ? "" : in.getErrorMessages()[0].c_str());
        read = nullptr;
        // When no world was read, both the result and read are null, and the callers assert on
        // both before going on.
        if (loaded)
            for (kWorldComponent* c : loaded->getWorldComponents())
                if (auto* a = tessan_cast<kAnimationComponent>(c))
                    read = a;
        return loaded;
    }
    // Kept until the test ends (templates are not copyable).
    std::vector<std::unique_ptr<kAnimationTemplate>> templates;
    // The reference stays good when templates grows, because the vector moves its unique_ptrs and
    // not the templates they hold. One test relies on this by calling it twice in a single
    // expression.
    const kAnimationTemplate& inMemory(const char* model)
    {
        templates.push_back(std::make_unique<kAnimationTemplate>());
        kAnimationTemplate& t = *templates.back();
        kAnimationTemplateData* d = t.createData();
        d->m_modelFilename = kTokenPath(model);
        // Radius 2.5 and ring 1 differ from the 3 and 2 of A.XML, so a test sees which template an
        // element took its values from.
        d->m_radius = 2.5f;
        d->m_maxRing = 1;
        d->addAnimation(kToken("walk"), kTokenPath("W.TAF"));
        // The swap and the restoration share the name "body", and the swap is added first. A
        // lookup that simply took the first entry added would give the swap, which is what the
        // parsing test rules out.
        d->addTextureSwap(kToken("body"), kToken("cloth"), kTokenPath("W.TAF"));
        d->addTextureRestoration(kToken("body"), kToken("skin"));
        return t;
    }
};

// Stage one reads the template file over some ticks and gives the radius, the ring and the lists
// of clips and textures. Stage two loads the model and clip data, and starts only when an instance
// is activated. The test checks the flags between the stages as well as after them.
TEST_F(Elements, ATemplateFileLoadsInTwoStages)
{
    files();
    kActorElement* e = component->loadActorElement(kTokenPath("A.XML"));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->hasState(kElement::ELEMENT_LOADING));
    EXPECT_FALSE(e->hasState(kElement::ELEMENT_LOADED)) << "the file has not been read yet";
    // Reading takes an unstated number of ticks, so the loop stops at success or failure and gives
    // up after 40 steps. The assert that follows tells success from the other two ways out.
    for (int i = 0; i < 40 && !e->hasState(kElement::ELEMENT_LOADED | kElement::LOAD_FAILED); ++i)
        step();
    ASSERT_TRUE(e->hasState(kElement::ELEMENT_LOADED));
    EXPECT_FALSE(e->hasState(kElement::ELEMENT_LOADING | kElement::LOAD_FAILED));
    EXPECT_EQ(e->getRadius(), 3.0f);
    EXPECT_EQ(e->getMaxRing(), 2);
    ASSERT_NE(e->getAnimation(kToken("walk")), nullptr);
    EXPECT_EQ(e->getAnimation(kToken("walk"))->getPath(), kTokenPath("W.TAF")) << "a name's first clip";
    EXPECT_NE(e->getAnimation(kToken("run")), nullptr);
    EXPECT_EQ(e->getAnimation(kToken("gone")), nullptr) << "a missing file is skipped";
    // Four entries were listed: the second "walk" adds nothing to the first and "gone" has no
    // file, which leaves walk and run.
    EXPECT_EQ(e->getAnimations().getCount(), 2u);
    ASSERT_NE(e->getTexture(kToken("body")), nullptr);
    EXPECT_TRUE(e->getTexture(kToken("body"))->isRestoration());
    // The texture that would replace "cloth" is GONE.NIF, which the world does not have, so the
    // name is left out just as a missing clip is.
    EXPECT_EQ(e->getTexture(kToken("cape")), nullptr);
    EXPECT_EQ(e->getTemplate().getData(), nullptr) << "only the path is kept";
    EXPECT_EQ(e->getTemplate().getPath(), kTokenPath("A.XML"));
    EXPECT_FALSE(e->hasState(kElement::ASSETS_LOADING | kElement::ASSETS_LOADED))
        << "nobody asked for assets";

    kInstance* instance = e->createInstance(kTransform());
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(tessan_is_type<kActorInstance>(instance));
    // The allocation must honour a 64-byte alignment, so the low six bits of the address are zero.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(instance) % 64, 0u);
    // A new instance already has changes waiting for its first commit: 0x1001E is 0x10000 + 0x10 +
    // 0x8 + 0x4 + 0x2, that is bits 1 to 4 and bit 16.
    EXPECT_EQ(instance->getPendingPropertyMask(), 0x1001Eu);
    EXPECT_EQ(instance->getPendingRadius(), 3.0f);
    // Activation is what asks for the assets. Just above neither asset flag was set, and now the
    // model and a clip that nobody has played are both loaded.
    ASSERT_TRUE(activate(*instance));
    EXPECT_TRUE(e->hasState(kElement::ASSETS_LOADED));
    EXPECT_TRUE(e->getModel()->isLoaded());
    EXPECT_TRUE(e->getAnimation(kToken("run"))->isLoaded());
}

TEST_F(Elements, AnInMemoryTemplateIsParsedAtOnce)
{
    files();
    // With the data at hand there is no file to wait for, so the element is ready when the call
    // returns. The test takes no step on purpose.
    kActorElement* e = component->loadActorElement(inMemory("A.TMF"));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->hasState(kElement::ELEMENT_LOADED)) << "usable before any tick";
    EXPECT_NE(e->getAnimation(kToken("walk")), nullptr);
    EXPECT_EQ(e->getRadius(), 2.5f);
    EXPECT_EQ(e->getMaxRing(), 1);
    ASSERT_NE(e->getTexture(kToken("body")), nullptr);
    EXPECT_TRUE(e->getTexture(kToken("body"))->isRestoration()) << "the restoration, built first, wins";
    EXPECT_NE(e->getTemplate().getData(), nullptr);
}

// The failures arise at different points: in the template file, in the model it names, or in a
// template given in memory. All three still return an element, so a caller learns of the failure
// from LOAD_FAILED and not from a null pointer.
TEST_F(Elements, AFailedElementNeverActivatesItsInstances)
{
    files();
    struct
    {
        const char* what;
        kActorElement* element;
    } cases[] = {
        {"a template file naming a missing model", component->loadActorElement(kTokenPath("NOMODEL.XML"))},
        {"a missing template file", component->loadActorElement(kTokenPath("NONE.XML"))},
        {"an in-memory template naming a missing model", component->loadActorElement(inMemory("NONE.TMF"))},
    };
    // Activation is requested before any step, so the instances are already waiting when their
    // elements fail. The failure must leave them inactive instead of letting a pending request
    // through. Entry i here belongs to cases[i].
    std::vector<kInstance*> instances;
    for (const auto& c : cases)
    {
        ASSERT_NE(c.element, nullptr) << c.what;
        instances.push_back(c.element->createInstance(kTransform()));
        instances.back()->submitActivationTransaction();
    }
    // There is no early exit: all 40 steps run, so an instance that became active some ticks after
    // the failure would be caught too.
    for (int i = 0; i < 40; ++i)
        step();
    for (std::size_t i = 0; i < instances.size(); ++i)
    {
        EXPECT_TRUE(cases[i].element->hasState(kElement::LOAD_FAILED)) << cases[i].what;
        EXPECT_FALSE(instances[i]->isActive()) << cases[i].what;
        EXPECT_EQ(cases[i].element->getModel(), nullptr) << cases[i].what;
    }
}

// A clip is checked against the model it plays on when the element's assets
// load, as the game loads them: one whose map names a track of another kind
// (which would leave that bone reading nothing) or runs past the payload
// (the model would read bytes that are not there) fails the element, its
// instance never activates, and the log names the clip, the place in its
// payload, the track or map and the model.
TEST_F(Elements, AClipWhoseMapDoesNotFitTheModelFailsTheElement)
{
    // One texture track (track 0, 11 bytes, too short to read as a bone
    // track); the payload: the 112-byte header, one offset, then the maps.
    animformat::Clip wrongKind = still();
    // The clip starts from still(), whose maps already fit the model, so the bone map set next is
    // the only thing wrong with it. As the clip's first track, this texture track has the number
    // 0.
    wrongKind.textures.push_back({{{{0}, {}, {}, {}, {}}}, {7}});
    // In a bone map 255 means the bone has no track. The payload holds the 112-byte header and one
    // 4-byte offset, so the map starts at 116 and the arm's entry, index 1, is at 117, the offset
    // the log must give.
    wrongKind.boneMap = {255, 0, 255}; // the arm names it, at 116 + 1
    // No tracks: the bone map fills the payload from 112 to its end, and
    // the texture map the arm model's two groups need is not there.
    animformat::Clip cut;
    // fitMaps() is left out here, so the clip has no texture map although the model has two
    // texture groups. The reported offset 88 lies inside the 112-byte header, before the bone map
    // that begins at 112.
    cut.duration = 1;
    cut.boneMap = {255, 255, 255};
    const struct
    {
        const char* clip;
        animformat::Clip data;
        const char* says;
    } cases[] = {
        {"KIND.TAF", wrongKind,
         "clip refused: KIND.TAF: payload offset 117: track 0 is not a bone track (on the model A.TMF)"},
        {"CUT.TAF", cut,
         "clip refused: CUT.TAF: payload offset 88: map of 2 entries past the end (on the model A.TMF)"},
    };
    // The world gets its whole file list at once, so the loop adds each case's template and clip
    // before startWorld() is called.
    std::vector<pakformat::File> files = {file("A.TMF", animformat::model(animtest::armModel())),
                                          file("W.TAF", animtest::clipFile(still()))};
    for (const auto& c : cases)
    {
        // A sound clip first: the one that does not fit decides.
        const std::string xml = std::string(R"(<ActorTemplate><Model File="A.TMF"/><Animations>
<Animation Name="walk" File="W.TAF"/><Animation Name="bad" File=")") +
                                c.clip + "\"/></Animations></ActorTemplate>";
        // The template takes its name from its clip, giving for example "KIND.TAF.XML", and the
        // second loop builds the same name to load it.
        files.push_back(file(std::string(c.clip) + ".XML", assettest::text(xml.c_str())));
        files.push_back(file(c.clip, animtest::clipFile(c.data)));
    }
    startWorld(files);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clip);
        kActorElement* e = component->loadActorElement(kTokenPath((std::string(c.clip) + ".XML").c_str()));
        ASSERT_NE(e, nullptr);
        kInstance* instance = e->createInstance(kTransform());
        ASSERT_NE(instance, nullptr);
        // Cleared just before the activation, so the records compared below come from loading this
        // element only. No step has run since it was requested, so both load stages happen inside
        // activate().
        pl::clearLogRecords();
        EXPECT_FALSE(activate(*instance));
        EXPECT_TRUE(e->hasState(kElement::LOAD_FAILED));
        EXPECT_FALSE(e->hasState(kElement::ASSETS_LOADED));
        std::vector<std::string> lines;
        for (const pl::LogRecord& r : pl::getLogRecords())
            lines.push_back(r.text);
        // The whole list is compared and not searched: one line and no other. That also shows that
        // the sound "walk" clip, listed before the bad one, is not reported.
        EXPECT_EQ(lines, std::vector<std::string>{c.says});
    }
}

// The system is a singleton that this test creates and destroys itself. What it made has to be
// released before destroy() is called.
TEST_F(Elements, TheSystemGivesAWorldItsComponent)
{
    files();
    ASSERT_TRUE(
        kAnimationSystem::create(kString("kAnimationSystem"), *kMemorySystem::get().getDefaultHeap()));
    kAnimationSystem& system = *kAnimationSystem::get();
    // This makes a second component that knows the world but is not the one the world answers
    // with, so the test has to hand it back itself.
    kWorldComponent* made = system.createWorldComponent(*world);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(tessan_is_type<kAnimationComponent>(made));
    EXPECT_EQ(made->getWorld(), world);
    EXPECT_EQ(made->getParentSystem(), &system);
    EXPECT_EQ(world->getWorldComponent(system), component) << "the world's own component answers";
    system.releaseWorldComponent(made);
    // Releasing null is allowed and does nothing, so callers need no check of their own.
    system.releaseWorldComponent(nullptr);
    kAnimationSystem::destroy();
}

// Actors are shared by template path, props by path and default animation together. The maps do
// not keep an element alive: once the world removes it, its entry goes and the next load makes a
// new one.
TEST_F(Elements, ElementsAreSharedByPathUntilTheWorldRemovesThem)
{
    files();
    kActorElement* a = component->loadActorElement(kTokenPath("A.XML"));
    EXPECT_EQ(component->loadActorElement(kTokenPath("A.XML")), a);
    EXPECT_EQ(component->loadActorElement(kTokenPath()), nullptr);
    // These two loads leave no trace in the actor map either, as its count of 1 below shows:
    // without a path there is no key to store them under.
    EXPECT_NE(component->loadActorElement(inMemory("A.TMF")), component->loadActorElement(inMemory("A.TMF")))
        << "in-memory templates are never shared";
    kPropElement* spin = component->loadPropElement(kTokenPath("A.XML"), kToken("walk"));
    kPropElement* run = component->loadPropElement(kTokenPath("A.XML"), kToken("run"));
    EXPECT_NE(spin, run);
    EXPECT_EQ(component->loadPropElement(kTokenPath("A.XML"), kToken("walk")), spin);
    EXPECT_EQ(spin->getDefaultAnimation(), kToken("walk"));
    EXPECT_EQ(component->loadPropElement(kTokenPath(), kToken("walk")), nullptr);
    EXPECT_EQ(component->getActorMap().getCount(), 1u);
    // One path gives two entries here, since "walk" and "run" are different default animations and
    // so different keys.
    EXPECT_EQ(component->getPropMap().getCount(), 2u);

    // destroy() only asks for the removal; the following step carries it out and clears the map
    // entries. From then on a and spin must not be used.
    a->destroy();
    spin->destroy();
    step();
    EXPECT_EQ(component->getActorMap().getCount(), 0u);
    EXPECT_EQ(component->getPropMap().getCount(), 1u);
    EXPECT_EQ(component->loadPropElement(kTokenPath("A.XML"), kToken("run")), run);
    // The new element could be given the address of the old one, so comparing it with a would
    // prove nothing. The test looks at the map's count instead.
    kActorElement* again = component->loadActorElement(kTokenPath("A.XML"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(component->getActorMap().getCount(), 1u) << "a new element for the path";
}

// Copies what was written to the sink into unsigned bytes, so that values such as 0xBE compare as
// written in the expected lists.
Bytes sunk(kSink& sink)
{
    char* data = nullptr;
    std::int32_t size = 0;
    sink.getBuffer(&data, size);
    return Bytes(data, data + size);
}

// A string is sent as a four-byte length, highest byte first, and then its characters without a
// terminating zero. "walk" becomes 0 0 0 4 and four letters; an empty string is just four zero
// bytes.
void addString(Bytes& b, const std::string& s)
{
    const std::uint32_t n = static_cast<std::uint32_t>(s.size());
    b.insert(b.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                       static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    b.insert(b.end(), s.begin(), s.end());
}

// The expected bytes are built by hand and not with the code under test, so a change of field
// order or byte order shows here even if writer and reader were changed together.
TEST_F(Elements, ReplicationMessagesAreBigEndianAndReadBack)
{
    files();
    kAnimationTemplate t;
    kAnimationTemplateData* d = t.createData();
    d->m_modelFilename = kTokenPath("A.TMF");
    d->m_radius = 2.5f;
    d->m_maxRing = 7;
    d->addAnimation(kToken("walk"), kTokenPath("ANIMS/W.TAF"));
    d->addTextureSwap(kToken("cape"), kToken("cloth"), kTokenPath("T/C.NIF"));
    kActorElement* actor = component->loadActorElement(t);
    // PROPS/BOX.XML is not among the world's files. The message carries only the path and is made
    // before any step, so the file is never needed.
    kPropElement* prop = component->loadPropElement(kTokenPath("PROPS/BOX.XML"), kToken("spin"));
    ASSERT_TRUE(actor && prop);

    kSink actorSink, propSink;
    EXPECT_TRUE(actor->isReplicable());
    // The two bytes of the id differ, so a swapped order would show: 0x0107 must go out as 01 07.
    // The prop's 0xBEEF serves the same purpose.
    EXPECT_TRUE(actor->generateReplicationMessage(actorSink, 0x0107));
    EXPECT_TRUE(prop->generateReplicationMessage(propSink, 0xBEEF));

    // The first byte is the kind, 1 for an actor and 2 for a prop, followed by the element id in
    // two bytes.
    Bytes want = {1, 0x01, 0x07};
    addString(want, "kAnimationSystem");
    // This is the place of the template path. A template from memory has none, so the string is
    // empty and the template's data follow. The prop's message has a path here and carries no
    // data.
    addString(want, "");
    addString(want, "A.TMF");
    addString(want, "");
    // 2.5 is 1.25 times 2, which as an IEEE single is 0x40200000, sent highest byte first.
    want.insert(want.end(), {0x40, 0x20, 0, 0}); // 2.5f; the ring is not sent
    // Lists travel as parallel arrays, each with its own four-byte count: first all the animation
    // names, then all their files. With one animation the count 1 appears twice.
    want.insert(want.end(), {0, 0, 0, 1});
    addString(want, "walk");
    want.insert(want.end(), {0, 0, 0, 1});
    // The path was given with a forward slash and is sent with a backslash, so the text in the
    // message is not the text the template was filled with.
    addString(want, "ANIMS\\W.TAF");
    // These eight bytes are two counts of zero, since the restorations take two arrays. The swaps
    // that follow take three: names, replaced textures and files.
    want.insert(want.end(), {0, 0, 0, 0, 0, 0, 0, 0}); // no restorations
    want.insert(want.end(), {0, 0, 0, 1});
    addString(want, "cape");
    want.insert(want.end(), {0, 0, 0, 1});
    addString(want, "cloth");
    want.insert(want.end(), {0, 0, 0, 1});
    addString(want, "T\\C.NIF");
    EXPECT_EQ(sunk(actorSink), want);

    Bytes wantProp = {2, 0xBE, 0xEF};
    addString(wantProp, "kAnimationSystem");
    addString(wantProp, "PROPS\\BOX.XML");
    addString(wantProp, "spin");
    EXPECT_EQ(sunk(propSink), wantProp);

    // The bytes are kept in a named local and not a temporary, so they stay valid for as long as
    // the reader built over them is used.
    const Bytes bytes = sunk(actorSink);
    kSink actorReader(reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
    kAnimationElementSeed seed;
    ASSERT_TRUE(seed.read(actorReader));
    EXPECT_EQ(seed.m_kind, 1);
    EXPECT_EQ(seed.m_elementId, 0x0107);
    EXPECT_STREQ(seed.m_systemName.c_str(), "kAnimationSystem");
    ASSERT_NE(seed.m_template.getData(), nullptr);
    EXPECT_EQ(seed.m_template.getData()->m_modelFilename, kTokenPath("A.TMF"));
    EXPECT_EQ(seed.m_template.getData()->m_radius, 2.5f);
    // The message holds a backslash, yet the path read back equals one written with a forward
    // slash: kTokenPath treats both spellings as the same path.
    EXPECT_EQ(seed.m_template.getData()->m_animationFilenames[0], kTokenPath("ANIMS/W.TAF"));
    EXPECT_EQ(seed.m_template.getData()->m_swapWithTextures[0], kTokenPath("T/C.NIF"));

    const Bytes propBytes = sunk(propSink);
    kSink propReader(reinterpret_cast<const char*>(propBytes.data()),
                     static_cast<std::int32_t>(propBytes.size()));
    kAnimationElementSeed propSeed;
    ASSERT_TRUE(propSeed.read(propReader));
    EXPECT_EQ(propSeed.m_kind, 2);
    EXPECT_EQ(propSeed.m_template.getPath(), kTokenPath("PROPS/BOX.XML"));
    EXPECT_EQ(propSeed.m_template.getData(), nullptr);
    EXPECT_EQ(propSeed.m_defaultAnimation, kToken("spin"));

    // Every cut of the message fails cleanly.
    for (std::size_t n = 0; n < bytes.size(); ++n)
    {
        // Each length from 0 to one byte short of the whole is tried, so the cuts fall inside
        // lengths, inside strings and between fields. A fresh seed for each try keeps one partial
        // read from helping the next.
        kSink cut(reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(n));
        kAnimationElementSeed partial;
        EXPECT_FALSE(partial.read(cut)) << n;
    }
}
} // namespace

namespace
{
// The element pointer is a parameter by value, so transcribe() can bind to it without touching the
// caller's pointer.
std::string writeElement(kElement* e)
{
    kScribe writer(kScribe::TEXT_WRITE);
    writer.transcribe("Element", e, true);
    writer.close();
    return std::string(writer.getSavedBytes().begin(), writer.getSavedBytes().end());
}

// A prop element as archived: revision 4 also has the old heap name, 3 has
// no ring.
const char* kElementArchive = "Element: typeID: \"kPropElement\" pool: \"DefaultHeap\" \n"
                              "\tkElement Version: 1\n"
                              "\tComponent: oid: 0  \n"
                              "\tkAnimationElement Version: %d\n"
                              "\tAnimationTemplate: \n"
                              "\t\tkAnimationTemplate Version: 2\n"
                              "\t\tTemplateFilename: \n"
                              "\t\t\tPath: \"A.XML\"\n"
                              "%s"
                              "\tRadius: 3.500000\n"
                              "%s"
                              "\tkPropElement Version: 1\n"
                              "\tDefaultAnimation: \n"
                              "\t\tString: \"walk\"\n";

// First the present writer is checked: it must write revision 5 with a ring and no MemoryGroup.
// Then hand-made archives of three revisions are read, which the writer can no longer produce for
// 3 and 4.
TEST_F(Elements, ArchivesOfRevisionsThreeToFive)
{
    files();
    kPropElement* e = component->loadPropElement(kTokenPath("A.XML"), kToken("walk"));
    // The ring comes from the template, so the element must have finished loading before it is
    // written; otherwise the archive could not hold the 2 that A.XML gives.
    for (int i = 0; i < 40 && !e->hasState(kElement::ELEMENT_LOADED); ++i)
        step();
    const std::string text = writeElement(e);
    EXPECT_NE(text.find("kAnimationElement Version: 5"), std::string::npos) << text;
    EXPECT_NE(text.find("MaxRing: 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("MemoryGroup"), std::string::npos) << text;
    EXPECT_NE(text.find("kPropElement Version: 1"), std::string::npos) << text;

    // MemoryGroup is present in revisions 3 and 4 and must be read past, or the fields after it
    // would not be found. Revision 3 has no MaxRing, and the element then gets 0.
    struct
    {
        int revision;
        const char* memoryGroup;
        const char* maxRing;
        std::int32_t ring;
    } cases[] = {
        {5, "", "\tMaxRing: 6\n", 6},
        {4, "\tMemoryGroup: \n\t\tString: \"ACTORS\"\n", "\tMaxRing: 6\n", 6},
        {3, "\tMemoryGroup: \n\t\tString: \"ACTORS\"\n", "", 0},
    };
    for (const auto& c : cases)
    {
        char archive[2048];
        // The arguments follow the order of the placeholders in kElementArchive: revision,
        // MemoryGroup block, MaxRing line. An empty string leaves out its block with no blank line
        // behind.
        std::snprintf(archive, sizeof archive, kElementArchive, c.revision, c.memoryGroup, c.maxRing);
        kScribe archiveReader(static_cast<std::int32_t>(std::strlen(archive)), archive, kScribe::TEXT_READ);
        kPropElement* loaded = nullptr;
        archiveReader.transcribe("Element", loaded, true);
        archiveReader.close();
        // An older revision in range is noted, not refused.
        for (const kString& m : archiveReader.getErrorMessages())
            if (!std::strstr(m.c_str(), "Mismatched revision"))
                ADD_FAILURE() << c.revision << ": " << m.c_str();
        ASSERT_NE(loaded, nullptr) << c.revision;
        EXPECT_FALSE(archiveReader.failed()) << c.revision;
        EXPECT_EQ(loaded->getTemplate().getPath(), kTokenPath("A.XML")) << c.revision;
        // The archive says 3.5 where A.XML says 3, so this value must come from the archive. No
        // step runs in between, which could let the template file replace it.
        EXPECT_EQ(loaded->getRadius(), 3.5f) << c.revision;
        EXPECT_EQ(loaded->getMaxRing(), c.ring) << c.revision;
        EXPECT_EQ(loaded->getDefaultAnimation(), kToken("walk")) << c.revision;
        EXPECT_TRUE(loaded->hasState(kElement::ELEMENT_LOADING)) << "the template file loads again";
        // The archive gives the element component reference 0, so no world takes it over and the
        // test has to delete it.
        delete loaded;
    }
}
} // namespace

namespace
{
// The maps store keys and references but not the elements, which the world archives. The test pins
// the text, then reads it with the references cut, and last with one map removed.
TEST_F(Elements, TheComponentArchivesItsMaps)
{
    files();
    kActorElement* actor = component->loadActorElement(kTokenPath("A.XML"));
    kPropElement* prop = component->loadPropElement(kTokenPath("A.XML"), kToken("walk"));
    ASSERT_TRUE(actor && prop);
    kScribe writer(kScribe::TEXT_WRITE);
    kAnimationComponent* c = component;
    writer.transcribe("Component", c, true);
    writer.close();
    std::string text(writer.getSavedBytes().begin(), writer.getSavedBytes().end());
    // An actor's key is a bare path, while a prop's key is a Filename with a DefaultAnimation. The
    // oid values number the referenced objects within this archive, so writing anything else
    // before them would change them.
    const char* expected = "\tkAnimationComponent Version: 3\n"
                           "\tActorMap: \n"
                           "\t\tCount: 1\n"
                           "\t\tKey: \n"
                           "\t\t\tPath: \"A.XML\"\n"
                           "\t\tData: oid: 2  \n"
                           "\tPropMap: \n"
                           "\t\tCount: 1\n"
                           "\t\tKey: \n"
                           "\t\t\tFilename: \"A.XML\"\n"
                           "\t\t\tDefaultAnimation: \n"
                           "\t\t\t\tString: \"walk\"\n"
                           "\t\tData: oid: 3  \n";
    // Only the copy loses its carriage returns, so that it can be compared with plain line ends.
    // The original text stays as the writer made it, since it is read back below.
    std::string lines = text;
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    EXPECT_NE(lines.find(expected), std::string::npos) << lines;

    // Read back with the references cut (the elements are the world's to
    // archive): every key comes back.
    for (const char* oid : {"oid: 1", "oid: 2", "oid: 3"})
        text.replace(text.find(oid), std::strlen(oid), "oid: 0");
    {
        // Each reference was set to 0 in the text first, so the reader has nothing to look up and
        // the keys stand alone. The component read here belongs to the test, which deletes it.
        kScribe in(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
        kAnimationComponent* loaded = nullptr;
        in.transcribe("Component", loaded, true);
        in.close();
        EXPECT_FALSE(in.failed());
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded->getActorMap().find(kTokenPath("A.XML")), loaded->getActorMap().end());
        EXPECT_NE(loaded->getPropMap().find(
                      kAnimationComponent::kPropDefinition{kTokenPath("A.XML"), kToken("walk")}),
                  loaded->getPropMap().end());
        // Read alone, the component has no world: no database would own an
        // element made for it, so it makes none.
        EXPECT_EQ(loaded->loadActorElement(kTokenPath("B.XML")), nullptr);
        EXPECT_EQ(loaded->loadPropElement(kTokenPath("B.XML"), kToken("run")), nullptr);
        delete loaded;
    }
    // Without the prop map the archive reports the missing tag.
    text.erase(text.find("\tPropMap"));
    // The text now ends just before the prop map, with the actor map still whole, so the failure
    // can only come from the tag that is no longer there.
    kScribe in(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
    kAnimationComponent* loaded = nullptr;
    in.transcribe("Component", loaded, true);
    in.close();
    EXPECT_TRUE(in.failed());
    // The test expects nothing of the pointer after a failed read. Deleting null is harmless, so
    // no check is needed.
    delete loaded;
}
} // namespace

namespace
{
// A world archive whose maps refer to no element (references of 0): the
// keys come back without elements, and the next load of a key makes its
// element and shares it from then on.
TEST_F(Elements, AMapEntryReadWithoutItsElementIsFilledByTheNextLoad)
{
    std::string text = archivedActorAndProp();
    for (const char* map : {"ActorMap", "PropMap"})
    {
        // The search starts at the map's name, so it finds the reference in that map's entry and
        // not an earlier one. This works because each map holds a single entry.
        const std::size_t data = text.find("Data: oid: ", text.find(map));
        ASSERT_NE(data, std::string::npos) << text;
        // The number ends at the next space, so the replacement covers references of any number of
        // digits.
        const std::size_t end = text.find(' ', data + std::strlen("Data: oid: "));
        text.replace(data, end - data, "Data: oid: 0");
    }
    kAnimationComponent* read = nullptr;
    kWorld* loaded = readWorld(text, read);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(read, nullptr);
    // The iterator is used only before the load below, which works on this same map.
    const auto actorEntry = read->getActorMap().find(kTokenPath("A.XML"));
    ASSERT_NE(actorEntry, read->getActorMap().end());
    EXPECT_EQ(actorEntry->data(), nullptr);

    kActorElement* actor = read->loadActorElement(kTokenPath("A.XML"));
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(read->loadActorElement(kTokenPath("A.XML")), actor);
    // The count is still 1: the load fills the entry that was read and does not add a second one
    // for the same key.
    EXPECT_EQ(read->getActorMap().getCount(), 1u);
    kPropElement* prop = read->loadPropElement(kTokenPath("A.XML"), kToken("walk"));
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(read->loadPropElement(kTokenPath("A.XML"), kToken("walk")), prop);
    EXPECT_EQ(read->getPropMap().getCount(), 1u);
    delete loaded;
}

// A world archive whose prop element names no component: the element never
// joins the world's database and the world deletes it once loaded; the
// component's map, which names it (once, or under a second key too),
// forgets it rather than keep it.
TEST_F(Elements, AMapEntryWhoseElementTheWorldDropsIsForgotten)
{
    // The same archive is tried in two forms. If the map kept the element after the world deleted
    // it, the entry would point at freed memory and the next load of the key would return it.
    std::string text = archivedActorAndProp();
    const std::size_t reference = text.find("Component: oid: ", text.find("kPropElement"));
    ASSERT_NE(reference, std::string::npos) << text;
    const std::size_t end = text.find(' ', reference + std::strlen("Component: oid: "));
    // Only the prop's own reference to its component is cut. The map's reference to the prop
    // stays, so the component still sees the element while loading and has to let go of it
    // afterwards.
    text.replace(reference, end - reference, "Component: oid: 0");
    // The same element under a second key, "run".
    std::string twice = text;
    // The second entry is made by copying the first one, from its Key line through the end of its
    // Data line. Both entries thus hold the same reference and differ only in the animation name.
    const std::size_t map = twice.find("PropMap");
    const std::size_t key = twice.find("\t\tKey: ", map);
    const std::size_t next = twice.find('\n', twice.find("Data: oid: ", key));
    ASSERT_TRUE(map != std::string::npos && key != std::string::npos && next != std::string::npos) << twice;
    std::string entry = twice.substr(key, next + 1 - key);
    // The 6 counts the quotation marks as well as the four letters of "walk".
    entry.replace(entry.find("\"walk\""), 6, "\"run\"");
    twice.insert(next + 1, entry);
    // The count stands before the entries and must match them, so it is raised along with the
    // insertion. The position in map is still right, because the insertion was made behind it.
    twice.replace(twice.find("Count: 1", map), 8, "Count: 2");
    for (const std::string* archive : {&text, &twice})
    {
        SCOPED_TRACE(archive == &text ? "one key" : "two keys");
        kAnimationComponent* read = nullptr;
        kWorld* loaded = readWorld(*archive, read);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->getPropMap().getCount(), 0u);
        ASSERT_EQ(read->getActorMap().getCount(), 1u) << "the actor joined";
        // The actor's reference to its component was left alone, so its entry survives. This shows
        // that only the dropped element is forgotten and the maps are not simply emptied.
        EXPECT_NE(read->getActorMap().begin()->data(), nullptr);
        kPropElement* prop = read->loadPropElement(kTokenPath("A.XML"), kToken("walk"));
        ASSERT_NE(prop, nullptr) << "made again";
        // A new element made for the key belongs to the loaded world's database as soon as the
        // load returns, so the world will take care of it.
        EXPECT_TRUE(loaded->getSceneDatabase().getElements().exists(prop));
        delete loaded;
    }
}
} // namespace
