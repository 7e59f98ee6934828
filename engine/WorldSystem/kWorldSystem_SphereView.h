#pragma once
// kSphereView: the scene view that keeps a world's instances in a tree of
// bounding spheres for drawing and spatial queries. The tree's shape comes
// from the world file (static geometry baked into nested spheres, each
// static instance handed to a node); the view never splits, merges or
// refits nodes. Dynamic instances descend to the deepest node that wholly
// contains them whenever they change. A world made at run time has no baked
// tree: the view is then not finalized and keeps flat lists.
// Limitations:
// [ ] nodes of static instances of an unfinalized view: world-file writing
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/Math/kMath_Geometry.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"
#include "engine/WorldSystem/kWorldSystem_Pebble.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"

class kScribe;

class kSphereTreeNode : public kPooledObject
{
public:
    ktLiteLink<kSphereTreeNode> m_siblingLink;

    using tInstanceList = ktLiteList<kInstance, &kInstance::m_sphereViewLink>;
    using tChildList = ktLiteList<kSphereTreeNode, &kSphereTreeNode::m_siblingLink>;
    using tNodeList = ktArray<const kSphereTreeNode*>;

    // Trees read from files nest no deeper than this.
    static constexpr std::int32_t MAX_DEPTH = 256;

    kSphereTreeNode() = default;
    // A node around the instance's sphere, holding the instance.
    explicit kSphereTreeNode(kInstance& instance);
    kSphereTreeNode(const kSphereTreeNode&) = delete;
    kSphereTreeNode& operator=(const kSphereTreeNode&) = delete;
    // Deletes the nodes below and lets go of its instances.
    ~kSphereTreeNode();

    // Links the instance into the renderable or the other list.
    void insert(kInstance& instance);
    // Descends into the containing child of smallest distance + radius.
    void insertInstance(kInstance& instance);
    keOverlap testNode(kABCSpatialQuery& query, keOverlap parentOverlap);
    void queryNode(kABCSpatialQuery& query, keOverlap parentOverlap);
    // Adds the visible nodes that hold renderable instances.
    void findVisible(const kFrustum& frustum, tNodeList& visible) const;
    void getTreeVisible(tNodeList& visible) const;
    // Deletes every node below this one.
    void clear();

    // Reading: false (with the scribe failed) on a damaged tree.
    bool transcribe(kScribe& scribe, std::int32_t depth = 0);
    void saveInstances(ktArray<kInstance*>& instances, ktArray<std::int32_t>& counts) const;
    // False when the counts ask for more instances or nodes than there are.
    bool loadInstances(const ktArray<kInstance*>& instances, const ktArray<std::int32_t>& counts,
                       std::int32_t& instanceIndex, std::int32_t& nodeIndex);
    std::int32_t countNodes() const;

    void setSphere(const kSphere& sphere) { m_sphere = sphere; }
    const kSphere& getSphere() const { return m_sphere; }
    const tInstanceList& getRenderables() const { return m_renderables; }
    const tInstanceList& getOthers() const { return m_others; }
    const tChildList& getChildren() const { return m_children; }
    // Takes the nodes as its children, in the given order (after any it has).
    void adoptChildren(kSphereTreeNode* const* children, std::int32_t count);

private:
    kSphere m_sphere;
    tInstanceList m_renderables;
    tInstanceList m_others;
    tChildList m_children;
};

class kSphereView : public kABCSceneView, public kScribable, public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;
    static constexpr std::int32_t VISIBLE_NODE_ROOM = 2048;
    static constexpr std::int32_t INSTANCE_ROOM = 1024;

    kSphereView() { updateMoveFilter(); }
    kSphereView(const kSphereView&) = delete;
    kSphereView& operator=(const kSphereView&) = delete;
    virtual ~kSphereView();

    void onTransaction(const kTransaction& transaction) override;
    // Draws every active renderable instance whose mask holds all of mask.
    void render(const kFrustum& frustum, std::uint32_t mask);
    void query(kABCSpatialQuery& query) { m_root.queryNode(query, OVERLAP_INTERSECTING); }
    void clear();

    kSphereTreeNode& getRoot() { return m_root; }
    const kSphereTreeNode& getRoot() const { return m_root; }
    bool isFinalized() const { return m_finalized; }
    // A baked tree: the world file's, or one built by hand (tools, tests).
    void setFinalized(bool finalized)
    {
        m_finalized = finalized;
        updateMoveFilter();
    }
    const ktArray<kSphereTreeNode*>& getInstanceNodes() const { return m_instanceNodes; }
    const kSphereTreeNode::tInstanceList& getLooseInstances() const { return m_loose; }

    virtual void scribecall_transcribe(kScribe& scribe);
    // Hands the loaded static instances to their nodes.
    void scribecall_onPostLoad(kScribe& scribe) override;

private:
    // Unbaked, the view leaves alone the moves of the dynamic instances it
    // holds already (on its loose list); baked, it files every move.
    void updateMoveFilter()
    {
        if (m_finalized)
            clearMoveFilter();
        else
            setMoveFilter(kInstance::PROPERTY_STATIC, true);
    }
    void renderUnfinalized(const kFrustum& frustum);
    // Every transaction but a move of a loose dynamic instance.
    [[gnu::noinline]] void fileInstance(const kTransaction& transaction);

    kSphereTreeNode m_root;
    ktArray<kSphereTreeNode*> m_instanceNodes;
    bool m_finalized = false;
    ktArray<kInstance*> m_loadedInstances;
    ktArray<std::int32_t> m_loadedCounts;
    kSphereTreeNode::tInstanceList m_loose;
    // Kept from render to render so that their room is allocated once.
    kFrustum m_frustum;
    kSphereTreeNode::tNodeList m_visible;
    ktArray<kRenderableInstance*> m_staticList;
    ktArray<kRenderableInstance*> m_dynamicList;
};

void registerFactory_kSphereView();
