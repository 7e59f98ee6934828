/*
 * Files a world's instances in a tree of bounding spheres and walks that tree to answer spatial
 * queries and to draw what a frustum sees. Until m_finalized is set, a static instance gets a node
 * of its own and the others share a loose list; after that the tree under m_root is used, and
 * non-static instances are filed in it again as transactions arrive. The lists share one link in
 * the instance, so it is on one list at a time, and they do not own it. A load builds the nodes
 * first and links the instances in the post-load call.
 */
#include "engine/WorldSystem/kWorldSystem_SphereView.h"

#include "engine/Math/kMath.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kSphereView)
TESSAN_DEFINE_ROOT_FACTORY(kSphereView)

namespace
{
using kswClass = kFrustum::keSphereOverlap;
constexpr kswClass KSW_OUTSIDE = kFrustum::SPHERE_OUTSIDE;
constexpr kswClass KSW_INSIDE = kFrustum::SPHERE_INSIDE;

kswClass kswClassify(const kFrustum& frustum, const kSphere& sphere)
{
    return frustum.classifySphere(sphere);
}

// Measures to the centre of b, not to its surface: the caller adds the radii itself.
float kswDistance(const kVectorF3& a, const kSphere& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return kMath::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

// The node copies the sphere the instance has now; a later move of the instance does not change
// it.
kSphereTreeNode::kSphereTreeNode(kInstance& instance) : m_sphere(instance.getSphere())
{
    insert(instance);
}

// Child nodes are deleted, but instances are only unlinked, because the database deletes those.
kSphereTreeNode::~kSphereTreeNode()
{
    clear();
    while (kInstance* instance = m_renderables.getHead())
        tInstanceList::remove(instance);
    while (kInstance* instance = m_others.getHead())
        tInstanceList::remove(instance);
}

// Renderables get a list of their own so that the drawing walk can skip nodes without any and cast
// the rest without asking their type.
void kSphereTreeNode::insert(kInstance& instance)
{
    if (tessan_is_kind_of<kRenderableInstance>(&instance))
        m_renderables.insert(&instance);
    else
        m_others.insert(&instance);
}

// Goes down one level at a time into the child that encloses the instance's sphere most tightly.
// The instance stays at the node where no child encloses it wholly.
void kSphereTreeNode::insertInstance(kInstance& instance)
{
    const kSphere sphere = instance.getSphere();
    const kVectorF3 centre = sphere.getCentre();
    kSphereTreeNode* node = this;
    for (;;)
    {
        kSphereTreeNode* best = nullptr;
        float bestFit = kMath::K_FLOAT_MAX;
        for (kSphereTreeNode& child : node->m_children)
        {
            const float d = kswDistance(centre, child.m_sphere);
            // An instance of radius 1 lies 3 from the centre of a child of radius 10 and 4 from
            // one of radius 5. Both enclose it (3 + 1 <= 10, 4 + 1 <= 5), with fits of 13 and 9,
            // so the second is taken.
            if (d + sphere.radius <= child.m_sphere.radius && d + child.m_sphere.radius < bestFit)
            {
                best = &child;
                bestFit = d + child.m_sphere.radius;
            }
        }
        if (!best)
            break;
        node = best;
    }
    node->insert(instance);
}

// Offers this node's instances to the query and returns the node's overlap for the caller to pass
// down. Below a parent that is wholly inside, neither the node nor its instances are tested again.
keOverlap kSphereTreeNode::testNode(kABCSpatialQuery& query, keOverlap parentOverlap)
{
    const keOverlap overlap = parentOverlap == OVERLAP_INSIDE ? OVERLAP_INSIDE : query.intersects(m_sphere);
    if (overlap == OVERLAP_OUTSIDE)
        return overlap;
    const tInstanceList* lists[2] = {&m_renderables, &m_others};
    for (const tInstanceList* list : lists)
    {
        // The query may move the instance to another node.
        tInstanceList::kWalk walk(*list);
        while (kInstance* instance = walk.next())
        {
            // The mask is asked first, so an instance it turns down costs no sphere test.
            if (query.maskInstance(*instance))
            {
                const keOverlap own =
                    overlap == OVERLAP_INSIDE ? OVERLAP_INSIDE : query.intersects(instance->getSphere());
                if (own != OVERLAP_OUTSIDE)
                    query.onInstanceSelect(*instance, own);
            }
        }
    }
    return overlap;
}

// An outside result drops the whole subtree untested, which is only right while the spheres of the
// children lie within their parent's.
void kSphereTreeNode::queryNode(kABCSpatialQuery& query, keOverlap parentOverlap)
{
    const keOverlap overlap = testNode(query, parentOverlap);
    if (overlap == OVERLAP_OUTSIDE)
        return;
    for (kSphereTreeNode& child : m_children)
        child.queryNode(query, overlap);
}

// Collects nodes, not instances: a node that is partly seen is listed with all its renderables,
// and render does the finer tests. Once a sphere is wholly inside, the rest of its subtree is
// taken without testing.
void kSphereTreeNode::findVisible(const kFrustum& frustum, tNodeList& visible) const
{
    const kswClass seen = kswClassify(frustum, m_sphere);
    if (seen == KSW_OUTSIDE)
        return;
    if (seen == KSW_INSIDE)
    {
        getTreeVisible(visible);
        return;
    }
    if (!m_renderables.isEmpty())
        visible.add(this);
    for (const kSphereTreeNode& child : m_children)
        child.findVisible(frustum, visible);
}

void kSphereTreeNode::getTreeVisible(tNodeList& visible) const
{
    if (!m_renderables.isEmpty())
        visible.add(this);
    for (const kSphereTreeNode& child : m_children)
        child.getTreeVisible(visible);
}

// Each child is taken off the list before it is deleted, and its destructor clears its own
// children in turn. This node's instances stay linked.
void kSphereTreeNode::clear()
{
    while (kSphereTreeNode* child = m_children.popHead())
        delete child;
}

void kSphereTreeNode::adoptChildren(kSphereTreeNode* const* children, std::int32_t count)
{
    // The list links at its head: the earlier children stay in front when
    // the existing ones are taken off and everything is linked back in reverse.
    ktArray<kSphereTreeNode*> all;
    for (kSphereTreeNode& child : m_children)
        all.add(&child);
    for (std::int32_t i = 0; i < count; ++i)
        all.add(children[i]);
    // With A and B held and C and D new, the inserts run D, C, B, A and the list reads A, B, C, D.
    // This order must match the stored one, because instance counts are paired with nodes by
    // position.
    for (std::int32_t i = all.getCount() - 1; i >= 0; --i)
        m_children.insert(all[i]);
}

// Counts this node too, so a leaf gives 1 and a node with two leaves gives 3.
std::int32_t kSphereTreeNode::countNodes() const
{
    std::int32_t count = 1;
    for (const kSphereTreeNode& child : m_children)
        count += child.countNodes();
    return count;
}

// Each node is stored before its children. The depth grows by one with each level of recursion.
bool kSphereTreeNode::transcribe(kScribe& scribe, std::int32_t depth)
{
    kVectorF3 centre = m_sphere.getCentre();
    float radius = m_sphere.radius;
    std::int32_t childCount = m_children.getCount();
    scribe.transcribeUnregistered("Position", centre);
    scribe.transcribeUnregistered("Radius", radius);
    scribe.transcribeUnregistered("ChildCount", childCount);
    if (scribe.failed())
        return false;
    if (scribe.isWriting())
    {
        for (kSphereTreeNode& child : m_children)
            if (!child.transcribe(scribe, depth + 1))
                return false;
        return true;
    }
    m_sphere = kSphere(centre, radius);
    // A node at MAX_DEPTH is refused even when it has no children, which bounds the recursion
    // whatever the record says.
    if (childCount < 0 || depth >= MAX_DEPTH)
    {
        scribe.flagFailure(kString(childCount < 0 ? "Negative ChildCount in the sphere tree before "
                                                  : "Sphere tree nested too deeply before ") +
                           scribe.getReader()->where());
        return false;
    }
    ktArray<kSphereTreeNode*> children;
    bool good = true;
    for (std::int32_t i = 0; i < childCount && good; ++i)
    {
        kSphereTreeNode* child = new (getHeap()) kSphereTreeNode();
        // A child that the array could not take has no owner yet, so it is deleted here; deleting
        // null does nothing.
        if (!child || !children.add(child))
        {
            delete child;
            scribe.flagFailure("Out of memory while reading the sphere tree.");
            good = false;
            break;
        }
        good = child->transcribe(scribe, depth + 1);
    }
    // Done after a failure as well: the nodes read so far then belong to this one and are deleted
    // with it.
    adoptChildren(children.begin(), children.getCount());
    return good;
}

// Writes one count per node, zeros included, in the order transcribe visits the nodes. A root with
// 2 static instances and children with 0 and 3 gives the counts 2, 0, 3 and 5 instances.
void kSphereTreeNode::saveInstances(ktArray<kInstance*>& instances, ktArray<std::int32_t>& counts) const
{
    std::int32_t count = 0;
    const tInstanceList* lists[2] = {&m_renderables, &m_others};
    for (const tInstanceList* list : lists)
        for (kInstance& instance : *list)
            if (instance.getPropertyMask() & kInstance::PROPERTY_STATIC)
            {
                instances.add(&instance);
                ++count;
            }
    counts.add(count);
    for (const kSphereTreeNode& child : m_children)
        child.saveInstances(instances, counts);
}

// Walks the nodes in the order of saveInstances. Both indices are shared by the whole recursion,
// so each node goes on where the one before it stopped.
bool kSphereTreeNode::loadInstances(const ktArray<kInstance*>& instances, const ktArray<std::int32_t>& counts,
                                    std::int32_t& instanceIndex, std::int32_t& nodeIndex)
{
    if (nodeIndex >= counts.getCount())
        return false;
    const std::int32_t count = counts[nodeIndex++];
    // Compares with what is left instead of adding to the index, so a huge count cannot overflow:
    // with 5 instances and the index at 3, a count of 3 is refused.
    if (count < 0 || count > instances.getCount() - instanceIndex)
        return false;
    // A null entry uses up its place without linking anything, so the entries after it still reach
    // their own nodes.
    for (std::int32_t i = 0; i < count; ++i)
        if (kInstance* instance = instances[instanceIndex++])
            insert(*instance);
    for (kSphereTreeNode& child : m_children)
        if (!child.loadInstances(instances, counts, instanceIndex, nodeIndex))
            return false;
    return true;
}

kSphereView::~kSphereView()
{
    clear();
    while (kInstance* instance = m_loose.getHead())
        kSphereTreeNode::tInstanceList::remove(instance);
}

// Deleting the nodes unlinks their instances. Those on the root's own lists and on the loose list
// stay linked.
void kSphereView::clear()
{
    for (kSphereTreeNode* node : m_instanceNodes)
        delete node;
    m_instanceNodes.clear();
    m_root.clear();
}

void kSphereView::onTransaction(const kTransaction& transaction)
{
    // The flush tells every view of every move: the move of a dynamic
    // instance that an unbaked view already holds on its loose list is
    // answered here, without the frame the other cases need.
    const kInstance& instance = transaction.getInstance();
    // The property difference keeps out an instance that has just stopped being static: it is
    // linked too, but in its old node, and must still go to the loose list.
    if (!m_finalized && !(transaction.getChangeMask() & kInstance::REQUEST_DESTROY) &&
        !(instance.getPropertyMask() & kInstance::PROPERTY_STATIC) &&
        !(transaction.getPropertyDifference() & kInstance::PROPERTY_STATIC) &&
        kSphereTreeNode::tInstanceList::isItemOnList(&instance))
        return;
    fileInstance(transaction);
}

void kSphereView::fileInstance(const kTransaction& transaction)
{
    kInstance& instance = transaction.getInstance();
    if (transaction.getChangeMask() & kInstance::REQUEST_DESTROY)
    {
        // The database deletes the instance once the views have been told, so it must be off its
        // list by then.
        kSphereTreeNode::tInstanceList::remove(&instance);
        return;
    }
    const bool isStatic = (instance.getPropertyMask() & kInstance::PROPERTY_STATIC) != 0;
    // A non-static instance is filed from the root again because its sphere may have changed. A
    // static one stays where it is.
    if (m_finalized)
    {
        if (!isStatic)
            m_root.insertInstance(instance);
        return;
    }
    if (!isStatic)
    {
        // A dynamic instance that is linked already can only be on the loose
        // list; linking it again would only reorder the list.
        if (!kSphereTreeNode::tInstanceList::isItemOnList(&instance) ||
            (transaction.getPropertyDifference() & kInstance::PROPERTY_STATIC))
            m_loose.insert(&instance);
        return;
    }
    // Only a commit that turns the instance static makes a node; a later radius change, for
    // example, makes no second one. Linking it in the node also takes it off the loose list.
    if (transaction.getPropertyDifference() & kInstance::PROPERTY_STATIC)
    {
        kSphereTreeNode* node = new (getHeap()) kSphereTreeNode(instance);
        // A node that could not be stored would have no owner. Deleting it unlinks the instance as
        // well.
        if (node && !m_instanceNodes.add(node))
            delete node;
    }
}

void kSphereView::render(const kFrustum& frustum, std::uint32_t mask)
{
    if (!m_finalized)
    {
        renderUnfinalized(frustum);
        return;
    }
    m_frustum = frustum;
    m_frustum.recalculate();
    // The lists keep their blocks from frame to frame: emptied, not freed.
    m_visible.setCount(0);
    m_visible.reserve(VISIBLE_NODE_ROOM);
    m_root.findVisible(m_frustum, m_visible);

    m_staticList.reserve(INSTANCE_ROOM);
    m_dynamicList.reserve(INSTANCE_ROOM);
    // Everything is sorted before anything is drawn, so that the static instances all come before
    // the dynamic ones.
    for (const kSphereTreeNode* node : m_visible)
        for (kInstance& instance : node->getRenderables())
        {
            // Every bit of mask has to be set: with a mask of 6, properties of 7 pass, while 3
            // leaves only 2 and is skipped.
            if (!instance.isActive() || (instance.getPropertyMask() & mask) != mask)
                continue;
            kRenderableInstance* renderable = static_cast<kRenderableInstance*>(&instance);
            if (instance.getPropertyMask() & kInstance::PROPERTY_STATIC)
                m_staticList.add(renderable);
            else
                m_dynamicList.add(renderable);
        }
    // Only the node of a static instance was tested, so false is passed: nothing here has shown
    // the instance itself to be wholly inside.
    for (kRenderableInstance* instance : m_staticList)
        instance->render(m_frustum, false);
    for (kRenderableInstance* instance : m_dynamicList)
    {
        const kswClass seen = kswClassify(m_frustum, instance->getSphere());
        if (seen != KSW_OUTSIDE)
            instance->render(m_frustum, seen == KSW_INSIDE);
    }
    // The static and dynamic lists are not emptied before they are filled, so entries left here
    // would be drawn again in the next frame.
    m_visible.setCount(0);
    m_staticList.setCount(0);
    m_dynamicList.setCount(0);
}

void kSphereView::renderUnfinalized(const kFrustum& frustum)
{
    // The loose list mixes all kinds of instances, so the type has to be asked before the cast.
    // Without a tree, each instance is tested against the frustum by itself.
    auto draw = [&frustum](kInstance& instance)
    {
        if (!tessan_is_kind_of<kRenderableInstance>(&instance) || !instance.isActive() ||
            !(instance.getPropertyMask() & kInstance::PROPERTY_VISIBLE))
            return;
        const kswClass seen = kswClassify(frustum, instance.getSphere());
        // The same sense as the tree's walk: true when wholly inside.
        if (seen != KSW_OUTSIDE)
            static_cast<kRenderableInstance&>(instance).render(frustum, seen == KSW_INSIDE);
    };
    for (kSphereTreeNode* node : m_instanceNodes)
        for (kInstance& instance : node->getRenderables())
            draw(instance);
    for (kInstance& instance : m_loose)
        draw(instance);
}

void kSphereView::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kSphereView", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    scribe.transcribe("Finalized", m_finalized);
    updateMoveFilter();
    // The old nodes must go before the tree is read: adoptChildren keeps existing children, and
    // they would upset the match between nodes and counts.
    if (scribe.isReading())
        clear();
    if (!m_root.transcribe(scribe))
        return;
    if (scribe.isWriting())
    {
        ktArray<kInstance*> instances;
        ktArray<std::int32_t> counts;
        m_root.saveInstances(instances, counts);
        scribe.transcribeUnregistered("Instances", instances);
        scribe.transcribeUnregistered("InstanceCounts", counts);
        return;
    }
    // Held in members because the instances are linked only later, in scribecall_onPostLoad.
    m_loadedInstances.clear();
    m_loadedCounts.clear();
    scribe.transcribeUnregistered("Instances", m_loadedInstances);
    scribe.transcribeUnregistered("InstanceCounts", m_loadedCounts);
    if (scribe.failed())
        return;
    // The counts must cover every node and add up to the instances.
    std::int64_t total = 0;
    // A tree of 3 nodes with the counts 2, 0, 3 needs exactly 5 instances. The total has 64 bits
    // so that large counts cannot wrap round to a matching sum.
    bool good = m_loadedCounts.getCount() == m_root.countNodes();
    for (std::int32_t count : m_loadedCounts)
    {
        good = good && count >= 0;
        total += count;
    }
    if (!good || total != m_loadedInstances.getCount())
    {
        kString message;
        message.printf(
            "InstanceCounts (%d nodes, %lld instances) do not match the tree (%d nodes) and Instances "
            "(%d) before %s",
            m_loadedCounts.getCount(), static_cast<long long>(total), m_root.countNodes(),
            m_loadedInstances.getCount(), scribe.getReader()->where().c_str());
        scribe.flagFailure(message);
    }
}

// Links the loaded instances into the finished tree. With empty lists the root finds no count and
// nothing is linked, so a repeated call does no harm.
void kSphereView::scribecall_onPostLoad(kScribe&)
{
    std::int32_t instanceIndex = 0;
    std::int32_t nodeIndex = 0;
    m_root.loadInstances(m_loadedInstances, m_loadedCounts, instanceIndex, nodeIndex);
    m_loadedInstances.clear();
    m_loadedCounts.clear();
}
