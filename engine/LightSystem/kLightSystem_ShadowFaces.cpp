// Shadow-map faces: which faces need rendering (instances appearing or
// moving in them, animated characters in view), the per-frame ranking and
// the rendering of one face. Nothing here runs in projected mode.
#include <algorithm>

#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/LightSystem/kLightSystem_Manager.h"
#include "engine/LightSystem/kLightSystem_ShadowManager.h"
#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace
{
kFrustum kslFrustumOf(const kCameraParams& camera)
{
    kFrustum frustum;
    camera.getFrustum(frustum);
    return frustum;
}

// The faces a light of the type renders: [first, last].
void kslFacesOf(kShadow::keShadowType type, std::int32_t& first, std::int32_t& last)
{
    if (type == kShadow::SHADOW_POINT)
    {
        first = kShadow::FACE_CUBE_0;
        last = kShadow::FACE_CUBE_5;
    }
    else if (type == kShadow::SHADOW_DIRECTIONAL)
    {
        first = kShadow::FACE_SPLIT_0;
        last = kShadow::FACE_SPLIT_2;
    }
    else
    {
        // A range of one face, so the callers' loops need no special case.
        first = last = 6;
    }
}

bool kslHas(const kInstance& instance, std::uint32_t bits)
{
    // All the bits asked for must be set; a partial match does not count.
    return (instance.getPropertyMask() & bits) == bits;
}
} // namespace

void kShadowManager::kActiveShadowFace::checkIdle()
{
    // renderShadowFace retires a face only after it has been checked, so the mark is set on every
    // path, including the early returns.
    checked = true;
    if (light->type == kShadow::SHADOW_DIRECTIONAL)
    {
        // A directional face stays busy and so is never retired after rendering; it can be ranked
        // again each frame without being dirty.
        busy = true;
        return;
    }
    // This also clears the mark that addActiveFace sets for a moving instance, so movement keeps a
    // face busy only until its next check.
    busy = false;
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer || !light->rendererLight)
        return;
    const kFrustum frustum = kslFrustumOf(renderer->getShadowCamera(*light->rendererLight, face));
    // One animating character that is active, visible and at least partly in the face's frustum is
    // enough, so the search stops at the first.
    for (auto it = light->instances.getInstances().begin(); it != light->instances.getInstances().end(); ++it)
    {
        const kRenderableInstance& instance = *it->key();
        if (kslHas(instance, kInstance::PROPERTY_CHARACTER | kInstance::PROPERTY_ANIMATING) &&
            instance.isActive() && kslHas(instance, kInstance::PROPERTY_VISIBLE) &&
            frustum.classifySphere(instance.getSphere()) != kFrustum::SPHERE_OUTSIDE)
        {
            busy = true;
            return;
        }
    }
}

bool kShadowManager::kShadowedLight::updateRenderedStatus()
{
    // True is returned only once, at the moment the last face is first rendered; renderShadowFace
    // relies on that to blur the whole set a single time.
    if (complete)
        return false;
    std::int32_t first;
    std::int32_t last;
    kslFacesOf(type, first, last);
    for (std::int32_t f = first; f <= last; ++f)
        if (!faces[f].rendered)
            return false;
    complete = true;
    return true;
}

void kShadowManager::onSetupStages()
{
    addStage(tStage(this, &kShadowManager::processTask, getHeap()));
}

void kShadowManager::onInstanceActivation(kRenderableInstance& instance)
{
    if (m_projectedMode)
    {
        // The caster is noted whether or not a light reaches it; distributeProjectedMaps passes
        // over the unlit ones.
        if (kslHas(instance, kInstance::PROPERTY_PROJECTED_SHADOW) && !m_projectedCasters.exists(&instance))
            m_projectedCasters.insert(&instance, &instance);
        return;
    }
    if (kslHas(instance, kInstance::PROPERTY_SHADOW_CASTER))
        queueInstance(instance, ACTIVATION_APPEARED);
}

void kShadowManager::onInstanceAddition(kRenderableInstance& instance)
{
    if (!m_projectedMode && kslHas(instance, kInstance::PROPERTY_SHADOW_CASTER))
        queueInstance(instance, ACTIVATION_APPEARED);
}

void kShadowManager::onInstanceUpdate(kRenderableInstance& instance)
{
    if (!m_projectedMode && kslHas(instance, kInstance::PROPERTY_SHADOW_CASTER))
        queueInstance(instance, ACTIVATION_MOVED);
}

void kShadowManager::onInstanceRemoval(kRenderableInstance& instance)
{
    // The queue and m_queued hold the same instances and must be changed together, or
    // checkInstanceQueue would later pop a pointer to an instance that has left.
    if (m_queued.exists(&instance))
    {
        m_queued.remove(&instance);
        m_queue.remove(m_queue.find(&instance));
    }
    if (m_projectedMode && m_projectedCasters.exists(&instance))
    {
        m_projectedCasters.remove(&instance);
        releaseShadowedInstances(&instance, nullptr);
    }
}

void kShadowManager::queueInstance(kRenderableInstance& instance, keActivationType type)
{
    auto queued = m_queued.find(&instance);
    if (queued != m_queued.end())
    {
        // A waiting entry can rise from appeared to moved but never falls back, since only a move
        // marks faces as busy. The instance keeps its place in the queue.
        if (queued->data() == ACTIVATION_APPEARED)
            queued->data() = type;
        return;
    }
    m_queued.insert(&instance, type);
    m_queue.pushTail(&instance);
}

eStageResult kShadowManager::processTask()
{
    if (m_projectedMode)
        return STAGE_YIELD;
    // Taken once at the start, so faces activated during the run do not lengthen it.
    const std::uint32_t faceCount = m_activeFaces.getCount();
    std::uint32_t steps = 0;
    while (!timeUp())
    {
        checkActiveFaces();
        ++steps;
        if (timeUp())
            return STAGE_AGAIN;
        // The queue check stands on the left because it does work: it has to run in each turn,
        // even while faces are still unchecked. With 7 active faces and 2 queued instances the
        // task yields after 7 turns, if time allows.
        if (checkInstanceQueue() && steps >= faceCount)
            return STAGE_YIELD;
    }
    return STAGE_AGAIN;
}

void kShadowManager::checkActiveFaces()
{
    // The cursor outlives the task run, so the checks go round all faces in turn. The second test
    // catches an empty set, where the beginning is also the end.
    if (m_idleCheck == m_activeFaces.end())
        m_idleCheck = m_activeFaces.begin();
    if (m_idleCheck == m_activeFaces.end())
        return;
    kActiveShadowFace* face = m_idleCheck->key();
    ++m_idleCheck;
    face->checkIdle();
}

bool kShadowManager::checkInstanceQueue()
{
    if (m_queue.empty())
        return true;
    kRenderableInstance* instance = m_queue.popHead();
    auto queued = m_queued.find(instance);
    const keActivationType type = queued != m_queued.end() ? queued->data() : ACTIVATION_APPEARED;
    // Taken out before the tests, so that a later move queues the instance afresh.
    m_queued.remove(instance);
    const kSphere sphere = instance->getSphere();
    for (auto it = m_shadowedLights.begin(); it != m_shadowedLights.end(); ++it)
    {
        kShadowedLight& s = *it->data();
        // While a directional light is present the other lights are left alone, and directional
        // lights are skipped just below because checkIdle keeps their faces busy anyway.
        if (m_directionalPresent && s.type != kShadow::SHADOW_DIRECTIONAL)
            continue;
        if (s.type == kShadow::SHADOW_DIRECTIONAL || !s.map || s.dynamic)
            continue;
        const kSphere reach = lightReachOf(*s.light);
        const float dx = sphere.x - reach.x;
        const float dy = sphere.y - reach.y;
        const float dz = sphere.z - reach.z;
        const float sum = reach.radius + sphere.radius;
        // Squares are compared to save the root, and touching counts as reaching: radii 10 and 2
        // at distance 12 give 144 against 144.
        if (dx * dx + dy * dy + dz * dz <= sum * sum)
            testInstanceAgainstFaces(*s.light, s, sphere, type);
    }
    return m_queue.empty();
}

void kShadowManager::testInstanceAgainstFaces(kLightInstance& light, kShadowedLight& s, const kSphere& sphere,
                                              keActivationType type)
{
    if (s.type == kShadow::SHADOW_POINT)
    {
        // All six faces are tested, since a sphere near an edge of the cube can lie in several of
        // them.
        for (std::int32_t f = kShadow::FACE_CUBE_0; f <= kShadow::FACE_CUBE_5; ++f)
            testInstanceAgainstFace(light, s, sphere, static_cast<kShadow::keShadowFace>(f), type);
    }
    else
        testInstanceAgainstFace(light, s, sphere, static_cast<kShadow::keShadowFace>(6), type);
}

void kShadowManager::testInstanceAgainstFace(kLightInstance&, kShadowedLight& s, const kSphere& sphere,
                                             kShadow::keShadowFace face, keActivationType type)
{
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer || !s.rendererLight)
        return;
    // Only a sphere wholly outside is rejected; one that crosses the border makes the face active.
    if (kslFrustumOf(renderer->getShadowCamera(*s.rendererLight, face)).classifySphere(sphere) !=
        kFrustum::SPHERE_OUTSIDE)
        addActiveFace(s, face, type);
}

void kShadowManager::activateAllFaces(kShadowedLight& s, keActivationType type)
{
    std::int32_t first;
    std::int32_t last;
    kslFacesOf(s.type, first, last);
    // No frustum test here: each face of the light's type is marked, whatever it contains.
    for (std::int32_t f = first; f <= last; ++f)
        addActiveFace(s, static_cast<kShadow::keShadowFace>(f), type);
}

void kShadowManager::addActiveFace(kShadowedLight& s, kShadow::keShadowFace face, keActivationType type)
{
    kActiveShadowFace& f = s.faces[face];
    // The frame is set only on entry, so marking a waiting face again does not reset the age that
    // sortActiveFaces rewards.
    if (!f.active)
    {
        f.active = true;
        f.frame = m_frame;
        m_activeFaces.insert(&f, kEmptyType());
    }
    // Set for a face that is already active as well, so that a change since its last rendering is
    // not missed.
    f.dirty = true;
    if (type == ACTIVATION_MOVED)
        f.busy = true;
}

void kShadowManager::removeActiveFace(kActiveShadowFace& face)
{
    if (!face.active)
        return;
    auto it = m_activeFaces.find(&face);
    // The cursor has to step off the entry before it is erased, or checkActiveFaces would go on
    // from a removed element.
    if (it == m_idleCheck)
        ++m_idleCheck;
    m_activeFaces.remove(it);
    // The rendered flag is left as it is, because updateRenderedStatus still counts the image
    // already in the map.
    face.active = false;
    face.dirty = false;
    face.busy = false;
    face.checked = false;
}

void kShadowManager::removeAllActiveFaces(kShadowedLight& s)
{
    // Faces the light's type does not use are passed too; they are inactive and return at once.
    for (kActiveShadowFace& face : s.faces)
        removeActiveFace(face);
    // A sorted face of this light may still wait; updateNextFace skips it
    // because the light holds no map.
}

std::int32_t kShadowManager::update(const kCameraParams& camera)
{
    m_updateResult = 1;
    if (!m_mapsAllocated)
        return m_updateResult;
    m_camera = camera;
    camera.getFrustum(m_cameraFrustum);
    if (m_projectedMode)
    {
        renderProjectedMaps(camera);
        return m_updateResult;
    }
    // The splits come first, because both the ranking and the rendering of directional faces read
    // the split frusta.
    constructSplits(camera);
    sortActiveFaces(camera);
    bool rendered = false;
    // Directional faces at the head of the list are all rendered in this frame, without a limit.
    // updateNextFace stands on the left of the "or" so that it is called even after an earlier
    // success.
    while (m_nextFace < m_sortedFaces.getCount() &&
           m_sortedFaces[m_nextFace]->light->type == kShadow::SHADOW_DIRECTIONAL)
        rendered = updateNextFace() || rendered;
    // constructSplits has set the result to 3; without a directional face it goes back to 1.
    if (!rendered)
        m_updateResult = 1;
    // The remaining faces are rationed to MIN_UPDATE_COUNT a frame; what is left over stays active
    // and is ranked again next time.
    for (std::int32_t i = 0; i < MIN_UPDATE_COUNT; ++i)
        if (!updateNextFace())
            break;
    return m_updateResult;
}

void kShadowManager::constructSplits(const kCameraParams& camera)
{
    m_updateResult = 3;
    const float nearPlane = camera.m_near;
    const float farPlane = camera.m_far;
    const float range = farPlane - nearPlane;
    m_splitDistances[0] = nearPlane;
    // Each split begins where the last one ended and stops at the far plane. With near 1, far 50
    // and lengths of 10, 30 and 100, the distances would be 1, 11, 41 and 50.
    for (std::int32_t i = 0; i < 3; ++i)
        m_splitDistances[i + 1] = std::min(m_splitDistances[i] + SPLIT_LENGTHS[i], farPlane);
    for (std::int32_t i = 0; i < 3; ++i)
    {
        // Start and end are fractions of the depth range and must be set before makeSplitCamera,
        // which reads them from the members.
        m_splitStarts[i] = (m_splitDistances[i] - nearPlane) / range;
        m_splitEnds[i] = (m_splitDistances[i + 1] - nearPlane) / range;
        m_splitCameras[i] = makeSplitCamera(static_cast<std::uint32_t>(i), camera);
        m_splitCameras[i].getFrustum(m_splitFrusta[i]);
    }
}

kCameraParams kShadowManager::makeSplitCamera(std::uint32_t index, const kCameraParams& camera) const
{
    const float range = camera.m_far - camera.m_near;
    kViewport viewport = camera.m_viewport;
    // The same fractions serve twice, as the depth range of the viewport and, scaled back by the
    // range, as the near and far planes.
    viewport.setMinZ(m_splitStarts[index]);
    viewport.setMaxZ(m_splitEnds[index]);
    return kCameraParams(camera.m_position, camera.m_direction, camera.m_right, camera.m_up,
                         camera.m_near + range * m_splitStarts[index],
                         camera.m_near + range * m_splitEnds[index], camera.m_fieldOfView, camera.m_aspect,
                         viewport, kCameraParams::PROJECTION_PERSPECTIVE);
}

void kShadowManager::sortActiveFaces(const kCameraParams&)
{
    m_sortedFaces.clear();
    m_sortedFaces.reserve(static_cast<std::int32_t>(m_activeFaces.getCount()));
    // List and cursor are reset before the renderer test, so without a renderer the list is empty
    // rather than left from the last frame.
    m_nextFace = 0;
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer)
        return;
    for (auto it = m_activeFaces.begin(); it != m_activeFaces.end(); ++it)
    {
        kActiveShadowFace* f = it->key();
        kShadowedLight& s = *f->light;
        if (!(f->dirty || f->busy) || !s.map || !s.rendererLight)
            continue;
        const bool split = f->face >= kShadow::FACE_SPLIT_0;
        // Negative for a face that is not a split, so it may be used only where split is true.
        const std::int32_t splitIndex = f->face - kShadow::FACE_SPLIT_0;
        if (s.type == kShadow::SHADOW_DIRECTIONAL && split)
            s.map->shadow->setSplitFrustum(static_cast<unsigned long>(splitIndex), m_splitFrusta[splitIndex]);
        const kFrustum& view = split ? m_splitFrusta[splitIndex] : m_cameraFrustum;
        const kCameraParams faceCamera = renderer->getShadowCamera(*s.rendererLight, f->face);
        if (faceCamera.m_fieldOfView == 0.0f)
            continue;
        const kFrustum faceFrustum = kslFrustumOf(faceCamera);
        // A face out of view is left out but stays active and dirty, so it is rendered once the
        // view reaches it.
        if (view.classifySphere(faceFrustum.getBoundingSphere()) == kFrustum::SPHERE_OUTSIDE)
            continue;
        // The splits get 0, 1e10 and 2e10, so the farthest one comes first.
        if (split)
            f->priority = 1.0e10f * static_cast<float>(splitIndex);
        else
        {
            const float distance = (faceFrustum.getPosition() - view.getPosition()).length();
            // Near faces lead, and waiting makes up for distance: a face at a quarter of the far
            // distance scores 0.75, and 1.75 after MAX_UPDATE_DELAY frames, ahead of a freshly
            // rendered one right at the viewer with 1.
            f->priority = 1.0f - distance / view.getFarDistance() +
                          static_cast<float>(m_frame - f->frame) / MAX_UPDATE_DELAY;
        }
        m_sortedFaces.add(f);
    }
    // Highest priority first; equal priorities keep their order.
    bubbleSort(m_sortedFaces, [](const kActiveShadowFace* a, const kActiveShadowFace* b)
               { return b->priority > a->priority; });
}

bool kShadowManager::updateNextFace()
{
    if (m_projectedMode || m_nextFace >= m_sortedFaces.getCount())
        return false;
    kActiveShadowFace& f = *m_sortedFaces[m_nextFace++];
    // The light may have lost its map since the sorting. True then still means that an entry was
    // used up, not that anything was drawn.
    if (f.light->map)
        renderShadowFace(f);
    return true;
}

void kShadowManager::renderShadowFace(kActiveShadowFace& f)
{
    kShadowedLight& s = *f.light;
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer || !s.rendererLight)
        return;
    f.rendered = true;
    // Cleared before the drawing, so a change marked while it runs is still seen by the test at
    // the end.
    f.dirty = false;
    f.frame = m_frame;
    const bool directional = s.type == kShadow::SHADOW_DIRECTIONAL;
    if (directional)
    {
        const std::int32_t i = f.face - kShadow::FACE_SPLIT_0;
        s.map->shadow->setSplitFrustum(static_cast<unsigned long>(i), m_splitFrusta[i]);
    }
    renderer->startShadowRender(*s.rendererLight, f.face, 0);
    // A directional light draws the casters of the whole world; other lights draw only the
    // instances attached to them.
    if (directional)
        renderWorldWithoutFog(kInstance::PROPERTY_VISIBLE | kInstance::PROPERTY_SHADOW_CASTER);
    else
    {
        kFrustum frustum;
        // Read after startShadowRender, so the casters are culled against the camera the renderer
        // has at that point.
        renderer->getCamera().getFrustum(frustum);
        for (auto it = s.instances.getInstances().begin(); it != s.instances.getInstances().end(); ++it)
        {
            kRenderableInstance& instance = *it->key();
            if (!instance.isActive() ||
                !kslHas(instance, kInstance::PROPERTY_VISIBLE | kInstance::PROPERTY_SHADOW_CASTER))
                continue;
            const kFrustum::keSphereOverlap overlap = frustum.classifySphere(instance.getSphere());
            // The second argument is true only for a sphere that crosses the frustum's border, not
            // for one wholly inside.
            if (overlap != kFrustum::SPHERE_OUTSIDE)
                instance.render(frustum, overlap != kFrustum::SPHERE_INSIDE);
        }
    }
    renderer->endShadowRender(*s.rendererLight, f.face);
    if (!directional)
    {
        // For a point light the first five faces are not blurred, the sixth blurs all six, and
        // each later rendering blurs just its own face.
        if (s.updateRenderedStatus())
            blurAllFaces(s);
        else if (s.complete)
            blurFace(s, f.face);
    }
    // A face activated but not yet checked stays, as it may still turn out to be busy.
    if (!f.dirty && !f.busy && f.checked)
        removeActiveFace(f);
}

void kShadowManager::blurAllFaces(kShadowedLight& s)
{
    std::int32_t first;
    std::int32_t last;
    kslFacesOf(s.type, first, last);
    for (std::int32_t f = first; f <= last; ++f)
        blurFace(s, static_cast<kShadow::keShadowFace>(f));
}

void kShadowManager::blurFace(kShadowedLight& s, kShadow::keShadowFace face)
{
    if (kABCRenderer* renderer = kRenderer::get(); renderer && s.rendererLight)
        renderer->blurShadowedFace(*s.rendererLight, face);
}

void kShadowManager::renderWorldWithoutFog(std::uint32_t mask)
{
    const bool fog = m_world.isFogEnabled();
    // Only the switch changes; the value and colour are handed back as they are, so the second
    // call restores the former state in full.
    m_world.setFog(false, m_world.getFogValue(), m_world.getFogColour());
    m_world.render(mask);
    m_world.setFog(fog, m_world.getFogValue(), m_world.getFogColour());
}
