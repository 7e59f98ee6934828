/*
 * Keeps cameras in a map by name and owns them: createCamera() allocates and registers one, and
 * the release methods or the destructor delete it. Callers hold plain pointers, which dangle once
 * the camera is released.
 */
#include "engine/CameraSystem/kCameraSystem.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"

kCameraSystem::~kCameraSystem()
{
    releaseAllCameras();
}

bool kCameraSystem::initialise()
{
    // Without a renderer the default ratio stays as it was, and initialisation still succeeds.
    if (kABCRenderer* renderer = kRenderer::get())
        setDefaultAspectRatio(renderer->getAspectRatio());
    return true;
}

void kCameraSystem::tick(float seconds)
{
    // The map lists its newest entry first: walking back from the end
    // visits the cameras in creation order.
    for (tCameraMap::iterator entry = m_cameras.end(); entry != m_cameras.begin();)
    {
        --entry;
        entry->data()->tick(seconds);
    }
}

kCamera* kCameraSystem::createCamera(const kToken& name, const kCameraParams& params)
{
    if (m_cameras.exists(name))
        return nullptr;
    kCamera* camera = new (getHeap()) kCamera();
    if (!camera)
        return nullptr;
    camera->initialise(name, params);
    // A camera the map could not take has no owner, so it is deleted here.
    if (m_cameras.insert(name, camera) == m_cameras.end())
    {
        delete camera;
        return nullptr;
    }
    return camera;
}

void kCameraSystem::releaseCamera(kCamera* camera)
{
    if (!camera)
        return;
    tCameraMap::iterator entry = m_cameras.find(camera->getName());
    // The name may now belong to a different camera, so the pointer must match too.
    if (entry == m_cameras.end() || entry->data() != camera)
        return;
    m_cameras.remove(entry);
    delete camera;
}

void kCameraSystem::releaseAllCameras()
{
    for (tCameraMap::iterator entry = m_cameras.begin(); entry != m_cameras.end(); ++entry)
        delete entry->data();
    m_cameras.clear();
}

kCamera* kCameraSystem::getCamera(const kToken& name) const
{
    const auto entry = m_cameras.find(name);
    return entry == m_cameras.end() ? nullptr : entry->data();
}
