#pragma once
// kCameraStack: one player's cameras, the top one in use. The cameras belong
// to whoever pushed them.
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kCamera;

class kCameraStack : public kPooledObject
{
public:
    kCameraStack() = default;
    virtual ~kCameraStack() = default;

    // The same camera may be pushed twice.
    bool pushCamera(kCamera& camera) { return m_cameras.add(&camera); }
    // Every occurrence.
    void removeCamera(kCamera& camera) { m_cameras.del(&camera); }
    kCamera* getCamera() const { return m_cameras.getCount() ? m_cameras.tail() : nullptr; }

private:
    ktArray<kCamera*> m_cameras;
};
