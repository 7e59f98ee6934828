// Worlds: their files in every form and revision, damaged files, the tick,
// priming and the world system's bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Foundation/kFoundation_HandleSlots.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "kWorldSystem_TestWorld.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"
#include "tests/support/kTestSupport_WorldRecordingRenderer.h"

namespace
{
using namespace worldtest;

// Each test gets a world system of its own, made in SetUp and destroyed in TearDown, because load
// and saved both go through kWorldSystem::get(). Worlds made through the system are left to it;
// the tests here don't delete them.
struct WorldFiles : ::testing::Test
{
    void SetUp() override
    {
        registerClasses();
        ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), *kMemorySystem::get().getDefaultHeap()));
    }
    void TearDown() override { kWorldSystem::destroy(); }

    // Null means either a failed read or an entry that holds no world; the messages tell the two
    // apart, since the second leaves none. The size is passed along with the pointer, so a binary
    // text keeps the zero bytes inside it.
    static kWorld* load(const std::string& text, kScribe::keScribeMode mode = kScribe::TEXT_READ,
                        std::vector<std::string>* messages = nullptr)
    {
        kScribe reader(static_cast<std::int32_t>(text.size()), text.data(), mode);
        kWorld* world = kWorldSystem::get()->loadWorld(reader);
        reader.close();
        // The messages are copied before the failure check below, so a test still gets the reasons
        // when the result is null.
        if (messages)
            for (const kString& m : reader.getErrorMessages())
                messages->push_back(m.c_str());
        if (reader.failed())
            return nullptr;
        // The flush settles the scene database, so a test can look at the loaded elements and
        // instances at once, without a tick.
        if (world)
            world->flushSceneDatabase();
        return world;
    }
};

// The string is built from the begin and end of the saved bytes, not from a terminated text, so
// zero bytes in a binary world stay in it. The world need not come from the world system: the
// tests also pass one held by a tWorld.
std::string saved(kWorld& world, kScribe::keScribeMode mode)
{
    kScribe writer(mode);
    EXPECT_TRUE(kWorldSystem::get()->saveWorld(world, writer));
    writer.close();
    const ktArray<char>& bytes = writer.getSavedBytes();
    return std::string(bytes.begin(), bytes.end());
}

// Every kind of record a world file holds, with values unlike the defaults.
void fill(tWorld& w)
{
    kViewerSetup viewers;
    viewers.getPebble(0)->getRadiuses()[0] = 120.0f;
    viewers.getPebble(0)->getRadiuses().add(480.0f);
    // The second viewer is given a position here but no radiuses. The expected text of the round
    // trip still lists 120 and 480 for it, the same as for the first.
    kViewerSetup two(viewers);
    two.setViewerCount(2);
    two.getPebble(1)->setPosition(kVectorF3(7, 8, 9));
    w.world->setViewers(two);
    w.world->setFog(true, 0.25f, kColour(0.1f, 0.2f, 0.3f, 1.0f));
    // The baked tree has two nodes, the root and one child. The child's sphere of radius 50 lies
    // around (10, 0, 0), where the static renderable of radius 4 is placed, so that renderable
    // belongs inside it.
    kSphereTreeNode& root = w.bakedRoot(5000);
    kSphereTreeNode* child = new kSphereTreeNode();
    child->setSphere(kSphere(kVectorF3(10, 0, 0), 50));
    root.adoptChildren(&child, 1);
    tElement* shared = w.element();
    tElement* unsaved = w.element();
    // Two ways to stay out of the file are covered: this element is not saved, and neither is the
    // instance of radius 1 made on it, though that instance is not marked itself; the instance of
    // radius 2 is marked while its element is saved. Of two elements and four instances, one
    // element and two instances come back.
    unsaved->setRegisteredForSaving(false);
    tRenderable* fixed = new tRenderable(*shared, kVectorF3(10, 0, 0), 4, kInstance::PROPERTY_STATIC);
    new tInstance(*shared, kVectorF3(1, 2, 3), 6, kInstance::PROPERTY_VISIBLE | kInstance::PROPERTY_MOVING);
    new tInstance(*unsaved, kVectorF3(0, 0, 0), 1);
    tInstance* notSaved = new tInstance(*shared, kVectorF3(0, 0, 0), 2);
    notSaved->setRegisteredForSaving(false);
    w.world->flushSceneDatabase();
    // Placing the renderable in the child by hand gives the file an instance below the root, which
    // a load must put back in the same node; describe shows it as "child holds 1".
    child->insert(*fixed);
}

// Two worlds are compared through this text, so it holds values and positions in lists but no
// addresses, which differ from load to load. Floats are printed by std::to_string with six
// decimals, as in 1024.000000, and differences below that don't show.
std::string describe(kWorld& world)
{
    std::string text;
    auto add = [&text](const std::string& s) { text += s + "\n"; };
    add("width " + std::to_string(world.getWidth()));
    add("fog " + std::to_string(world.isFogEnabled()) + " " + std::to_string(world.getFogValue()) + " " +
        std::to_string(world.getFogColour().r) + " " + std::to_string(world.getFogColour().b));
    const kViewerSetup& viewers = world.getViewers();
    for (std::uint32_t i = 0; i < viewers.getViewerCount(); ++i)
    {
        const kPebble& p = *viewers.getPebble(i);
        std::string line = "viewer " + std::to_string(p.getPosition().z);
        for (float r : p.getRadiuses())
            line += " " + std::to_string(r);
        add(line);
    }
    // A component also has to point back to the world that lists it. If a load linked it to
    // another world, or to none, the line would end in "elsewhere".
    for (kWorldComponent* c : world.getWorldComponents())
        add(std::string("component ") + c->typeinfo()->getName() +
            (c->getWorld() == &world ? " here" : " elsewhere"));
    for (kElement* e : world.getSceneDatabase().getElements())
        add(std::string("element ") + e->typeinfo()->getName());
    // Each load turns the order of the instances round (the file lists the
    // newest first, and each is inserted in turn): compare them as a set.
    ktArray<kInstance*> instances;
    world.getInstances(instances);
    std::vector<std::string> lines;
    // The element is given by its index in the scene database. An instance whose element is not in
    // that list would show whatever indexOf answers for a missing entry, and the comparison would
    // fail.
    for (kInstance* i : instances)
        lines.push_back(std::string("instance ") + i->typeinfo()->getName() + " r" +
                        std::to_string(i->getRadius()) + " y" + std::to_string(i->getTransform().y) +
                        " mask " + std::to_string(i->getPropertyMask()) + " element " +
                        std::to_string(world.getSceneDatabase().getElements().indexOf(i->getElement())));
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        add(line);
    // The node count covers the whole tree with its root, but renderables are counted just for the
    // root's direct children. That is enough for the two nodes fill makes; a deeper tree would
    // need a walk down.
    const kSphereTreeNode& root = world.getSphereView().getRoot();
    add("tree " + std::to_string(root.countNodes()) + " finalized " +
        std::to_string(world.getSphereView().isFinalized()));
    for (const kSphereTreeNode& child : root.getChildren())
        add("child holds " + std::to_string(child.getRenderables().getCount()));
    return text;
}

TEST_F(WorldFiles, EveryRecordKindSurvivesASaveAndALoad)
{
    for (kScribe::keScribeMode mode : {kScribe::TEXT_WRITE, kScribe::BINARY_WRITE})
    {
        std::string bytes;
        {
            // The source world ends with this block, before its bytes are loaded, so what the load
            // gives has to come from the bytes alone.
            tWorld w;
            fill(w);
            bytes = saved(*w.world, mode);
        }
        const kScribe::keScribeMode readMode =
            mode == kScribe::TEXT_WRITE ? kScribe::TEXT_READ : kScribe::BINARY_READ;
        std::vector<std::string> messages;
        kWorld* world = load(bytes, readMode, &messages);
        ASSERT_NE(world, nullptr) << (messages.empty() ? "" : messages.front());
        EXPECT_TRUE(messages.empty());
        // The mask 130 is the visible and moving flags together and 1024 is the static flag. Both
        // instances refer to element 0, since the unsaved element has left no gap in the list.
        EXPECT_EQ(describe(*world), "width 1024.000000\n"
                                    "fog 1 0.250000 0.100000 0.300000\n"
                                    "viewer 0.000000 120.000000 480.000000\n"
                                    "viewer 9.000000 120.000000 480.000000\n"
                                    "component tComponent here\n"
                                    "element tElement\n"
                                    "instance tInstance r6.000000 y2.000000 mask 130 element 0\n"
                                    "instance tRenderable r4.000000 y0.000000 mask 1024 element 0\n"
                                    "tree 2 finalized 1\n"
                                    "child holds 1\n");
        EXPECT_EQ(world->getViewerCount(), 2) << "the main pebble task has the loaded viewers";
        // The far plane follows the loaded radiuses: of 120 and 480 the larger one is expected.
        EXPECT_EQ(world->getRecommendedFarPlane(), 480.0f);
        // Saved and loaded again, it is the same world.
        const std::string expected = describe(*world);
        // The second save starts from a loaded world, so this finds a value that a load sets up
        // well enough to read but not to write again. The first world stays in the system beside
        // the second until both are released below, before the next mode starts.
        kWorld* again = load(saved(*world, mode), readMode);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(describe(*again), expected);
        kWorldSystem::get()->releaseAllWorlds();
    }
}

// A hand-written revision 3 world: no asset file, width or fog.
const char* const REVISION_3 = R"(
World: oid: 1 typeID: "kWorld" pool: "DefaultHeap"
	kWorld Version: 3
	ViewerSetup:
		kViewerSetup Version: 1
		Pebbles:
			Count: 0
	WorldComponents:
		Count: 1
		Item: oid: 2 typeID: "tComponent" pool: "DefaultHeap"
			kWorldComponent Version: 2
			ParentWorld: oid: 1
	SphereView:
		kSphereView Version: 1
		Finalized: 0
		Position:
			X: 0.0
			Y: 0.0
			Z: 0.0
		Radius: 0.0
		ChildCount: 0
		Instances:
			Count: 0
		InstanceCounts:
			Count: 1
			Item: 0
	Elements:
		Count: 1
		Item: oid: 3 typeID: "tElement" pool: "DefaultHeap"
			kElement Version: 1
			Component: oid: 2
	Instances:
		Count: 1
		Item: typeID: "tInstance" pool: "DefaultHeap"
			kInstance Version: 1
			Transform:
				Position:
					X: 1.0
					Y: 2.0
					Z: 3.0
				Rotation:
					X: 0.0
					Y: 0.0
					Z: 0.0
					W: 1.0
				Scale: 2.0
			Radius: 5.0
			PropertyMask: 2
			Element: oid: 3
)";

// Only the first "Version: 3" is replaced, which is the world's own; the other classes in the text
// have revisions 1 and 2. The 10 is the length of the replaced text. The width goes between
// SphereView and Elements, since that is its place in revision 4.
std::string revision4()
{
    std::string text = REVISION_3;
    text.replace(text.find("Version: 3"), 10, "Version: 4");
    const std::size_t at = text.find("\tElements:");
    text.insert(at, "\tWidth: 2048.0\n");
    return text;
}

TEST_F(WorldFiles, OlderRevisionsLoadWithTheirDefaults)
{
    std::vector<std::string> messages;
    kWorld* three = load(REVISION_3, kScribe::TEXT_READ, &messages);
    ASSERT_NE(three, nullptr) << (messages.empty() ? "" : messages.front());
    // The text has no width and no fog, so these values can't come from the file: width 1024, fog
    // off, value 0.5 and the grey colour are what a revision 3 world is given.
    EXPECT_EQ(three->getWidth(), 1024.0f);
    EXPECT_FALSE(three->isFogEnabled());
    EXPECT_EQ(three->getFogValue(), 0.5f);
    EXPECT_EQ(three->getFogColour().r, kColour::GRAY.r);
    EXPECT_EQ(three->getFogColour().a, kColour::GRAY.a);
    ASSERT_EQ(three->getViewerCount(), 1) << "an empty setup gets one default viewer";
    EXPECT_EQ(three->getViewerPebble(0)->getRadiuses()[0], 300.0f);
    ktArray<kInstance*> instances;
    three->getInstances(instances);
    ASSERT_EQ(instances.getCount(), 1);
    EXPECT_EQ(instances[0]->getSphere().radius, 10.0f) << "radius 5 at scale 2";
    // The file links the instance to its element by oid 3; after the load this has to be the same
    // object the scene database lists, not a second copy.
    EXPECT_EQ(instances[0]->getElement(), three->getSceneDatabase().getElements()[0]);

    kWorld* four = load(revision4());
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->getWidth(), 2048.0f);
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 2);
}

TEST_F(WorldFiles, DamagedWorldsFailWithTheirPlace)
{
    std::string seven = REVISION_3;
    seven.replace(seven.find("Version: 3"), 10, "Version: 7");
    std::string miscounted = REVISION_3;
    // The three tabs before Item matter: the component, element and instance lists also begin with
    // a count of 1, but their items stand at two tabs. So the search finds InstanceCounts, and the
    // damage gives it two entries for a tree of one node.
    const std::string oneCount = "Count: 1\n\t\t\tItem: 0";
    miscounted.replace(miscounted.find(oneCount), oneCount.size(), "Count: 2\n\t\t\tItem: 0\n\t\t\tItem: 0");
    std::string toomany = REVISION_3;
    // The replaced length is 7, one less than the searched text, so the line feed stays. The
    // single node now asks for one instance while the tree's own instance list holds none.
    toomany.replace(toomany.find("Item: 0\n"), 7, "Item: 1");
    std::string unrevised = REVISION_3;
    unrevised.erase(unrevised.find("\tkWorld Version: 3\n"), 19);
    std::string minusOne = REVISION_3;
    // A revision that reads -1 must be reported as a revision that was read, not as a missing
    // line, so the two cases expect different messages.
    minusOne.replace(minusOne.find("Version: 3"), 10, "Version: -1");
    std::string orphan = REVISION_3;
    // This text is not among the cases below, because its load succeeds; it is loaded on its own
    // after them. Oid 0 leaves the element without a component.
    orphan.replace(orphan.find("Component: oid: 2"), 17, "Component: oid: 0");
    const struct
    {
        const char* name;
        std::string text;
        // A part of the joined messages is enough to match. The places count from the line feed
        // that opens the raw text, so the world's revision is on the third line and the
        // InstanceCounts item on the twenty-sixth. The text cut after 400 characters is just asked
        // to name some line.
        const char* expected; // in the messages
    } cases[] = {
        {"revision 7", seven, "Revision 7 of class kWorld read before line 3"},
        {"no revision line", unrevised, "No revision line of class kWorld found before line 3"},
        {"a revision line that reads -1", minusOne, "Revision -1 of class kWorld read before line 3"},
        {"counts for two nodes", miscounted,
         "InstanceCounts (2 nodes, 0 instances) do not match the tree (1 nodes)"},
        {"counts ask for an instance", toomany, "and Instances (0) before line 26"},
        {"cut short", std::string(REVISION_3).substr(0, 400), "line"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> messages;
        EXPECT_EQ(load(c.text, kScribe::TEXT_READ, &messages), nullptr) << c.name;
        std::string all;
        for (const std::string& m : messages)
            all += m + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.name << ":\n" << all;
    }
    // None of the failed loads may leave a half-read world registered with the system.
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 0);

    // An element without a component (and its instance) cannot join the world:
    // both are dropped, the rest loads.
    kWorld* world = load(orphan);
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->getSceneDatabase().getElements().isEmpty());
    EXPECT_TRUE(world->getSceneDatabase().getInstances().isEmpty());

    // A binary world cut anywhere fails with an offset.
    tWorld w;
    fill(w);
    const std::string binary = saved(*w.world, kScribe::BINARY_WRITE);
    // The cuts leave nothing, the first five bytes, a third of the world, and all but its last
    // byte. The last one matters most: a reader that didn't notice the missing end would return a
    // world that looks whole.
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, binary.size() / 3, binary.size() - 1})
    {
        std::vector<std::string> messages;
        EXPECT_EQ(load(binary.substr(0, cut), kScribe::BINARY_READ, &messages), nullptr) << cut;
        ASSERT_FALSE(messages.empty()) << cut;
    }
}

// An instance read from a world file whose handle slot cannot open (the
// table of instances full) is refused with the reason, as one made by its
// element is, and does not join the world where no handle could reach it;
// the world loads without it, the instance of the world read before still
// answers, and one is read again once a slot is free.
TEST_F(WorldFiles, AnInstanceReadWithoutAHandleSlotIsRefused)
{
    kWorld* first = load(REVISION_3);
    ASSERT_NE(first, nullptr);
    ktArray<kInstance*> kept;
    first->getInstances(kept);
    ASSERT_EQ(kept.getCount(), 1);
    const kInstanceHandle live(kept[0]);
    kHandleSlots& slots = kInstanceHandle::getSlots();
    // The slots are shared by all instance handles, so the limit would outlast this test. The
    // destructor lifts it even when an ASSERT returns early; 0 stands for no limit, as the last
    // load here shows.
    struct tLimit
    {
        kHandleSlots& slots;
        ~tLimit() { slots.setOpenLimit(0); }
    } limit{slots};
    // With the limit equal to the number of slots open now, the very next one is refused, however
    // many earlier tests have left open.
    slots.setOpenLimit(slots.getOpenCount());
    testing::internal::CaptureStderr();
    std::vector<std::string> messages;
    kWorld* full = load(REVISION_3, kScribe::TEXT_READ, &messages);
    // The capture ends before the first check, so an ASSERT that returns can't leave standard
    // error captured for later tests. The refusal is looked for here and not in messages, since
    // the read itself succeeds.
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(full, nullptr) << (messages.empty() ? "" : messages.front());
    EXPECT_NE(said.find("no instance of a tElement can be made: the table of instance handles cannot grow"),
              std::string::npos)
        << said;
    EXPECT_TRUE(full->getSceneDatabase().getInstances().isEmpty());
    EXPECT_EQ(full->getSceneDatabase().getElements().getCount(), 1) << "its element still loads";
    EXPECT_EQ(live.get(), kept[0]) << "the instance read before still answers";

    slots.setOpenLimit(0);
    kWorld* again = load(REVISION_3);
    ASSERT_NE(again, nullptr);
    ktArray<kInstance*> read;
    again->getInstances(read);
    ASSERT_EQ(read.getCount(), 1);
    EXPECT_EQ(kInstanceHandle(read[0]).get(), read[0]);
}

TEST_F(WorldFiles, AnEmptyWorldEntryGivesNoWorld)
{
    // A null pointer is written as an entry without an object. Reading it is no failure: load
    // returns null with no messages, and no world is registered.
    kWorld* none = nullptr;
    kScribe writer(kScribe::TEXT_WRITE);
    writer.transcribe("World", none, true);
    writer.close();
    const ktArray<char>& bytes = writer.getSavedBytes();
    std::vector<std::string> messages;
    EXPECT_EQ(load(std::string(bytes.begin(), bytes.end()), kScribe::TEXT_READ, &messages), nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 0);
}

TEST(World, TickRunsTheClockTheComponentsThePondAndTheFlush)
{
    // The log is declared before the world so that it outlives the instance, which keeps a pointer
    // to it.
    tEvents events;
    tWorld w;
    tElement* element = w.element();
    tInstance* a = new tInstance(*element, kVectorF3(0, 0, 0), 1);
    a->events = &events;
    a->activateInRing = true;
    w.world->tick(0.5f);  // inserted
    w.world->tick(0.25f); // ringed by the pond, activated by the flush
    EXPECT_EQ(w.world->getClock(), 0.75f);
    // There is no "tick" in the log yet: the components have run before the flush activates the
    // instance, so it gets its first tick in the next round. The clock sum 0.5 + 0.25 is exact in
    // floating point, which is why it can be compared for equality.
    EXPECT_EQ(events.log, (std::vector<std::string>{"ring -1 0", "activate"}));
    w.world->tick(0.25f);
    EXPECT_EQ(events.log.back(), "tick") << "the component ticks its active instances";
}

// Fog goes to the renderer before the instances are drawn, only while it is
// on, with the value, colour and range the world holds.
TEST(World, RenderSendsTheFogWhileItIsOn)
{
    rectest::RecordingRendererScope scope;
    std::vector<std::string>& log = scope.renderer.log;
    tWorld w;
    w.world->render(2);
    EXPECT_TRUE(log.empty()) << "fog is off at first";
    w.world->setFog(true, 0.25f, kColour(0.5f, 0.25f, 0.125f, 1.0f));
    w.world->setFogRange(10.0f, 20.0f);
    w.world->render(2);
    // The world holds no instances, so the fog call is the whole log. The colour's alpha of 1 is
    // not part of the recorded text.
    EXPECT_EQ(log, std::vector<std::string>{"fog 0.25 (0.5 0.25 0.125) 10 20"});
    log.clear();
    w.world->setFog(false, 0.25f, kColour::GRAY);
    w.world->render(2);
    EXPECT_TRUE(log.empty());
}

// A renderable instance holding one model and one geometry: its material
// changes reach them, and what was changed reaches the replicator;
// indices past the counts, and group -1, change nothing and tell nobody.
struct tLoggedGeometry : rectest::RecGeometry
{
    // The log is held by reference, so the caller's vector has to outlive the geometry. The
    // overrides below write to it without calling the base class, so the order of calls is
    // recorded but no material is changed.
    tLoggedGeometry(const kABCGeometryData& d, std::vector<std::string>& l) : RecGeometry(1, d), log(l) {}
    void setValue(keMaterialValue v, float x) override
    {
        log.push_back("geometry setValue " + std::to_string(v) + " " + rendertest::number(x));
    }
    void setColour(keMaterialColour c, const kColour& colour) override
    {
        log.push_back("geometry setColour " + std::to_string(c) + " " + rendertest::number(colour.r));
    }
    std::vector<std::string>& log;
};

struct tModelInstance : tRenderable
{
    tModelInstance(kElement& e, std::vector<std::string>& log)
        : tRenderable(e, kVectorF3(0, 0, 0), 1.0f), model(log, 1, modelData), geometry(geometryData, log)
    {
    }
    std::uint32_t getGeometryCount() const override { return 1; }
    std::uint32_t getModelCount() const override { return 1; }
    // The index is ignored and the one piece is returned for any value, so a call with index 1
    // would show up in the log if it weren't stopped by the counts above.
    kABCGeometry* getGeometry(std::uint32_t) override { return &geometry; }
    kABCModel* getModel(std::uint32_t) override { return &model; }
    // The order of these members matters: they are built as declared, and the model and the
    // geometry take their data in their constructors, so each data member has to stand before its
    // user.
    rendertest::RecordingModelData modelData{kTokenPath("M")};
    rendertest::RecordingModel model;
    rectest::RecGeometryData geometryData{1};
    tLoggedGeometry geometry;
};

struct tWorldReplicator : kABCSceneReplicator
{
    explicit tWorldReplicator(std::vector<std::string>& l) : log(l) {}
    void onMaterialChange(kInstance&, const kMaterialChange& c) override
    {
        // The three numbers are the kind of change, the index of the model or geometry, and the
        // group, which is -1 when the change is for the whole piece.
        log.push_back("replicated " + std::to_string(c.kind) + " " + std::to_string(c.index) + " " +
                      std::to_string(c.group));
    }
    std::vector<std::string>& log;
};

TEST(World, MaterialChangesReachTheModelTheGeometryAndTheReplicator)
{
    std::vector<std::string> log;
    // The replicator stands before the world, so it is still there while the world that was given
    // it is destroyed.
    tWorldReplicator replicator(log);
    tWorld w;
    w.world->getSceneDatabase().addReplicator(replicator);
    // The world deletes its instances.
    tModelInstance& instance = *new tModelInstance(*w.element(), log);
    const kColour red(1.0f, 0.0f, 0.0f, 1.0f);
    ktArray<unsigned long> pieces;
    pieces.add(0);
    pieces.add(2);
    EXPECT_EQ(instance.registerGroup(0, pieces), 0);
    // There is no model 1, so no group is made and -1 comes back; the model and the replicator
    // hear nothing of it.
    EXPECT_EQ(instance.registerGroup(1, pieces), -1);
    instance.setModelColour(MATERIAL_COLOUR_DIFFUSE, 0, red);
    instance.setModelColour(MATERIAL_COLOUR_EMISSIVE, 0, 0, red);
    // Group -1 is refused when it is passed in, though the replicator gets -1 as the group of a
    // change to the whole model. The form without a group has to be used for that.
    instance.setModelColour(MATERIAL_COLOUR_EMISSIVE, 0, -1, red);
    instance.setModelColour(MATERIAL_COLOUR_DIFFUSE, 1, red);
    instance.restoreModelColour(MATERIAL_COLOUR_DIFFUSE, 0);
    instance.setModelValue(MATERIAL_VALUE_ALPHA, 0, 0.5f);
    instance.setModelValue(MATERIAL_VALUE_ALPHA, 1, 0.5f);
    instance.setGeometryColour(MATERIAL_COLOUR_AMBIENT, 0, red);
    instance.setGeometryColour(MATERIAL_COLOUR_AMBIENT, 1, red);
    instance.setGeometryValue(MATERIAL_VALUE_ALPHA, 0, 0.25f);
    instance.setGeometryValue(MATERIAL_VALUE_ALPHA, 1, 0.25f);
    // Thirteen calls were made and seven accepted. Each accepted one leaves two entries, first the
    // piece and then the replicator, which makes the fourteen here; the six with a bad index or
    // group leave none. A change in the order of the two would also fail this.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "model 1 registerGroup 0 2 -> 0", "replicated 0 0 0", "model 1 setColour 1 1 0 0 1",
                       "replicated 1 0 -1", "model 1 setColour 3 0 1 0 0 1", "replicated 2 0 0",
                       "model 1 restoreColour 1", "replicated 3 0 -1", "model 1 setValue 0 0.5",
                       "replicated 4 0 -1", "geometry setColour 0 1", "replicated 5 0 -1",
                       "geometry setValue 0 0.25", "replicated 6 0 -1"}));
}

TEST(World, PrimingWaitsForEveryLoadAndItsTotalOnlyGrows)
{
    tWorld empty;
    // The start value lies outside the range of progress, so the check below shows that
    // updatePrime wrote it. A world with nothing to wait for is done at the first update with
    // progress 1, although its total gives nothing to divide by.
    float progress = -1.0f;
    empty.world->startPrime();
    EXPECT_TRUE(empty.world->updatePrime(progress));
    EXPECT_EQ(progress, 1.0f);

    tWorld w;
    tElement* slow = w.element();
    slow->assetLoadAnswer = kElement::ASSETS_LOADING;
    // The answer 0 keeps the element loading at each update until the test changes it.
    slow->assetUpdateAnswer = 0;
    tInstance* a = new tInstance(*slow, kVectorF3(0, 0, 0), 1);
    a->activateInRing = true;
    w.world->flushSceneDatabase();
    w.world->startPrime();
    EXPECT_TRUE(w.world->isPriming());
    EXPECT_EQ(w.world->getPrimeTotal(), 2) << "one instance waiting, one element loading";
    EXPECT_FALSE(w.world->updatePrime(progress));
    EXPECT_EQ(progress, 0.0f);

    // Work that arrives during priming raises the total: one more element and two more instances
    // make 2 + 3 = 5. Nothing is finished yet, so progress is 1 - 5/5 = 0 and does not fall below
    // its earlier value.
    tElement* slower = w.element();
    slower->assetLoadAnswer = kElement::ASSETS_LOADING;
    slower->assetUpdateAnswer = 0;
    (new tInstance(*slower, kVectorF3(0, 0, 0), 1))->submitActivationTransaction();
    (new tInstance(*slower, kVectorF3(0, 0, 0), 1))->submitActivationTransaction();
    EXPECT_FALSE(w.world->updatePrime(progress));
    EXPECT_EQ(w.world->getPrimeTotal(), 5);
    EXPECT_EQ(progress, 0.0f);

    // With the first element loaded, two updates finish it and its instance. The second element
    // and its two instances remain, 3 of 5, so progress is 0.4.
    slow->assetUpdateAnswer = kElement::ASSETS_LOADED;
    EXPECT_FALSE(w.world->updatePrime(progress));
    EXPECT_FALSE(w.world->updatePrime(progress));
    EXPECT_FLOAT_EQ(progress, 1.0f - 3.0f / 5.0f);
    EXPECT_TRUE(a->isActive());
    slower->assetUpdateAnswer = kElement::ASSETS_LOADED;
    int calls = 0;
    // The number of further updates is left open, but after nine unfinished ones the next fails
    // the test instead of looping forever.
    while (!w.world->updatePrime(progress))
        ASSERT_LT(++calls, 10);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_FALSE(w.world->isPriming());
    EXPECT_EQ(w.world->getPrimeTotal(), 5);
}

TEST(WorldSystem, WorldsGetAComponentOfEveryWorldableSystem)
{
    struct tSystem : kABCWorldableSystem
    {
        int released = 0;
        kWorldComponent* createWorldComponent(kWorld& world) override
        {
            struct tOwnComponent : tComponent
            {
                tOwnComponent(kWorld& w, tSystem& s) : tComponent(w), system(&s) {}
                tSystem* system;
                // This link is how a component is traced back to the system that made it, both
                // when the world is asked for the component of a system and when the component is
                // released.
                kABCWorldableSystem* getParentSystem() const override { return system; }
            };
            return new tOwnComponent(world, *this);
        }
        void releaseWorldComponent(kWorldComponent* component) override
        {
            // The system that made the component also deletes it; the count shows which system was
            // asked and how often.
            ++released;
            delete component;
        }
    } first, second;
    registerClasses();
    ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), *kMemorySystem::get().getDefaultHeap()));
    kWorldSystem& system = *kWorldSystem::get();
    system.registerWorldableSystem(first);
    system.registerWorldableSystem(second);
    // Registering a system a second time adds nothing, so the count stays at 2 and the world gets
    // one component from it, not two.
    system.registerWorldableSystem(first);
    EXPECT_EQ(system.getWorldableSystems().getCount(), 2);
    kWorld* world = system.createWorld(kViewerSetup(), 512.0f, kTokenPath());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getWidth(), 512.0f);
    ASSERT_EQ(world->getWorldComponents().getCount(), 2);
    // The components stand in the order in which their systems were registered.
    EXPECT_EQ(world->getWorldComponent(first), world->getWorldComponents()[0]);
    EXPECT_EQ(world->getWorldComponent(second), world->getWorldComponents()[1]);
    // Components given before a system leaves are still released through it.
    system.deregisterWorldableSystem(second);
    system.releaseWorld(*world);
    EXPECT_EQ(first.released, 1);
    EXPECT_EQ(second.released, 1);
    kWorldSystem::destroy();
}
} // namespace
