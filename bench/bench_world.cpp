// The world's two hot paths against the plainest thing that does the same
// work. The flush: 1,000 transform requests among 10,000 instances, committed
// by the scene database (request list, commit, the sphere view and pond told)
// against writing them into a std::vector and applying them in a second
// pass. The frustum walk: drawing the visible part of a 5,461-node sphere
// tree (a quadtree over 4,096 leaves, one static instance each) against
// testing every instance's sphere against the frustum.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/WorldSystem/kWorldSystem_World.h"

namespace
{
class tElement : public kElement
{
public:
    // Marked loaded at once, because nothing in this benchmark loads an element.
    explicit tElement(kWorldComponent& component) : kElement(component) { setStateFlags(ELEMENT_LOADED); }
};

// Drawing only adds one to a counter shared by all instances, so the frustum benchmarks time the
// culling rather than any real rendering. The counter is static and outlives a benchmark, so each
// one that reports it must zero it first.
class tInstance : public kRenderableInstance
{
public:
    tInstance(kElement& element, const kVectorF3& at, float radius, std::uint32_t mask)
        : kRenderableInstance(element, kTransform(at, 1.0f, kQuatF4(0, 0, 0, 1)), radius, mask)
    {
    }
    void render(const kFrustum&, bool) override { ++s_drawn; }
    static std::uint64_t s_drawn;
};
std::uint64_t tInstance::s_drawn = 0;

struct tWorld
{
    tWorld()
    {
        world = new kWorld();
        world->initialise();
        component = new kWorldComponent(*world);
        world->addWorldComponent(component);
        element = new tElement(*component);
    }
    ~tWorld() { delete world; }
    kWorld* world;
    kWorldComponent* component;
    tElement* element;
};

constexpr int INSTANCES = 10000;
constexpr int REQUESTS = 1000;

// The requests' new transforms, as game code holds them (in its own
// state, not built just before the call): two sets, for even and odd frames.
struct tTargets
{
    tTargets()
    {
        // Request r gets x = r, and y = 1 in set 0 or 2 in set 1. An instance that is asked again
        // on the next frame therefore gets a different transform.
        for (int set = 0; set < 2; ++set)
            for (int r = 0; r < REQUESTS; ++r)
                transforms[set].push_back(
                    kTransform(kVectorF3(static_cast<float>(r), static_cast<float>(set + 1), 0.0f), 1.0f,
                               kQuatF4(0, 0, 0, 1)));
    }
    const kTransform& of(int frame, int r) const
    {
        return transforms[frame & 1][static_cast<std::size_t>(r)];
    }
    std::vector<kTransform> transforms[2];
};

void BM_FlushSceneDatabase(benchmark::State& state)
{
    tWorld w;
    std::vector<kInstance*> instances;
    for (int i = 0; i < INSTANCES; ++i)
        instances.push_back(new tInstance(*w.element, kVectorF3(static_cast<float>(i), 0, 0), 1.0f, 0));
    // Flushed once before timing, so that work left over from creating the instances is not
    // charged to the first measured frame.
    w.world->flushSceneDatabase();
    const tTargets targets;
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int r = 0; r < REQUESTS; ++r)
        {
            // 7919 shares no factor with 10,000, so the 1,000 requests of a frame hit 1,000
            // different instances, scattered rather than in order: in frame 1 they start at 1,
            // 7920, 5839. Adding the frame shifts the whole pattern by one each time.
            // BM_FlushVector uses the same formula, so both touch the same instances.
            const int i = (r * 7919 + frame) % INSTANCES;
            instances[i]->submitTransformTransaction(targets.of(frame, r));
        }
        w.world->flushSceneDatabase();
    }
    benchmark::DoNotOptimize(instances[0]->getTransform().y);
}
BENCHMARK(BM_FlushSceneDatabase);

// An instance's index is in the changed list exactly while its requests are non-zero; the second
// pass relies on this to apply each instance once.
struct tPlain
{
    kTransform transform;
    kTransform pending;
    std::uint32_t requests = 0;
};

void BM_FlushVector(benchmark::State& state)
{
    std::vector<tPlain> instances(INSTANCES);
    const tTargets targets;
    std::vector<int> changed;
    // Room for a full frame's requests, so that push_back does not allocate inside the timed loop;
    // clear() keeps the capacity.
    changed.reserve(REQUESTS);
    int frame = 0;
    std::uint64_t told = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int r = 0; r < REQUESTS; ++r)
        {
            const int i = (r * 7919 + frame) % INSTANCES;
            instances[i].pending = targets.of(frame, r);
            // Only the first request of a frame lists the instance. A further one would just
            // overwrite the pending transform, so the last one wins.
            if (!instances[i].requests)
                changed.push_back(i);
            instances[i].requests |= kInstance::REQUEST_TRANSFORM;
        }
        for (int i : changed)
        {
            instances[i].transform = instances[i].pending;
            // Must go back to zero, or the next frame's request would not list this instance and
            // its transform would never be applied.
            instances[i].requests = 0;
            ++told;
        }
        changed.clear();
    }
    benchmark::DoNotOptimize(told);
    benchmark::DoNotOptimize(instances[0].transform.y);
}
BENCHMARK(BM_FlushVector);

// Has to be a power of two, since build() halves it until it reaches 1. 64 gives seven levels, 1 +
// 4 + 16 + ... + 4,096 = 5,461 nodes, over a field 6,400 units wide.
constexpr int GRID = 64;
constexpr float CELL = 100.0f;

// A quadtree over a GRID x GRID field of cells: a node per cell group,
// each leaf holding one static instance.
struct tTree
{
    // The order matters: build() makes the nodes and submits the activations, the flushes commit
    // them, and only then does each instance go into its own leaf.
    tTree()
    {
        w.world->getSphereView().setFinalized(true);
        const std::uint32_t mask = kInstance::PROPERTY_VISIBLE | kInstance::PROPERTY_STATIC;
        build(w.world->getSphereView().getRoot(), 0, 0, GRID, mask);
        w.world->flushSceneDatabase();
        w.world->flushSceneDatabase();
        for (auto& [node, instance] : leaves)
            node->insert(*instance);
    }
    void build(kSphereTreeNode& node, int x, int y, int size, std::uint32_t mask)
    {
        const float half = 0.5f * CELL * static_cast<float>(size);
        const kVectorF3 centre(CELL * static_cast<float>(x) + half, CELL * static_cast<float>(y) + half,
                               0.0f);
        // The factor is just above the square root of 2, so the sphere reaches the corners of the
        // square cell group: a leaf has half = 50 and a radius of about 70.7, the root 3,200 and
        // about 4,526.
        node.setSphere(kSphere(centre, half * 1.4143f));
        if (size == 1)
        {
            tInstance* instance = new tInstance(*w.element, centre, 10.0f, mask);
            instance->submitActivationTransaction();
            instances.push_back(instance);
            leaves.push_back({&node, instance});
            return;
        }
        const int h = size / 2;
        kSphereTreeNode* children[4];
        for (int i = 0; i < 4; ++i)
        {
            children[i] = new kSphereTreeNode();
            // Bit 0 of i picks the half in x and bit 1 the half in y: from the root, i = 2 starts
            // at (0, 32) and i = 3 at (32, 32). Each subtree is complete before its parent adopts
            // it.
            build(*children[i], x + (i & 1) * h, y + (i >> 1) * h, h, mask);
        }
        node.adoptChildren(children, 4);
    }
    tWorld w;
    std::vector<tInstance*> instances;
    std::vector<std::pair<kSphereTreeNode*, tInstance*>> leaves;
};

// Looking from one corner of the field along its diagonal, 1,500 units deep.
kFrustum viewFrustum()
{
    kFrustum frustum;
    frustum.initialise(1.0f, 1500.0f, 1.0f, 1.3333f, false);
    frustum.lookAt(kVectorF3(-100, -100, 200), kVectorF3(0.7071f, 0.7071f, 0.0f), kVectorF3(0, 0, 1));
    frustum.recalculate();
    return frustum;
}

void BM_FrustumWalk(benchmark::State& state)
{
    tTree tree;
    const kFrustum frustum = viewFrustum();
    state.counters["nodes"] = static_cast<double>(tree.w.world->getSphereView().getRoot().countNodes());
    // Zeroed here because the library may call this function several times while it settles the
    // iteration count, and earlier draws would inflate the average per frame.
    tInstance::s_drawn = 0;
    for (auto _ : state)
        tree.w.world->getSphereView().render(frustum, kInstance::PROPERTY_VISIBLE);
    state.counters["drawn"] =
        static_cast<double>(tInstance::s_drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrustumWalk);

// Does the culling without a tree: a cheap sphere against the frustum's bounding sphere, then the
// planes one by one. Its "drawn" counter can be held against BM_FrustumWalk's to see whether both
// draw the same number.
void BM_TestEveryInstance(benchmark::State& state)
{
    tTree tree;
    const kFrustum frustum = viewFrustum();
    tInstance::s_drawn = 0;
    for (auto _ : state)
    {
        const kSphere bound = frustum.getBoundingSphere();
        for (tInstance* instance : tree.instances)
        {
            if (!instance->isActive() || !(instance->getPropertyMask() & kInstance::PROPERTY_VISIBLE))
                continue;
            const kSphere s = instance->getSphere();
            const float dx = s.x - bound.x, dy = s.y - bound.y, dz = s.z - bound.z;
            const float reach = bound.radius + s.radius;
            // Compares squares to spare a square root; spheres that just touch go on to the
            // planes.
            if (dx * dx + dy * dy + dz * dz > reach * reach)
                continue;
            bool outside = false;
            bool inside = true;
            for (int p = 0; p < kFrustum::PLANE_COUNT && !outside; ++p)
            {
                const kPlane plane = frustum.getPlane(static_cast<kFrustum::keFrustumPlane>(p));
                // The distance to the plane, positive on the inner side. With d = 10 along x and a
                // radius of 1, a centre at x = 12 gives -2 and is outside, 10.5 gives -0.5 and
                // straddles, 9 gives 1 and counts as inside.
                const float d = plane.d - (plane.x * s.x + plane.y * s.y + plane.z * s.z);
                outside = d + s.radius < 0.0f;
                // Stays true only if the sphere lies wholly within every plane. When the loop
                // stops early the value is incomplete, but then the instance is not drawn and it
                // goes unused.
                inside = inside && d - s.radius >= 0.0f;
            }
            if (!outside)
                instance->render(frustum, inside);
        }
    }
    state.counters["drawn"] =
        static_cast<double>(tInstance::s_drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TestEveryInstance);
} // namespace

BENCHMARK_MAIN();
