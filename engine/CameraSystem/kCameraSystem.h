#pragma once
// The camera system: the engine's registry of named cameras, ticked once per
// frame in creation order, and the owner of the default aspect ratio of new
// camera parameters.
#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class kCameraSystem : public ktBaseSingletonSystem<kCameraSystem>, public kABCTemporalSystem
{
public:
    using tCameraMap = ktHashMap<kToken, kCamera*, 1, 31, 32>;

    kCameraSystem() = default;
    ~kCameraSystem() override;

    // Takes the renderer's aspect ratio as the default of new cameras.
    bool initialise();
    // Ticks every camera in the order the cameras were created.
    void tick(float seconds) override;

    // Null when a camera of that name exists or the camera cannot be made.
    kCamera* createCamera(const kToken& name, const kCameraParams& params);
    // A camera whose name is not registered (or null) is left alone.
    void releaseCamera(kCamera* camera);
    void releaseAllCameras();
    kCamera* getCamera(const kToken& name) const;
    std::uint32_t getCameraCount() const { return m_cameras.getCount(); }

    static void setDefaultAspectRatio(float aspect) { g_aspectRatio = aspect; }
    static float getDefaultAspectRatio() { return g_aspectRatio; }

private:
    tCameraMap m_cameras;
};
