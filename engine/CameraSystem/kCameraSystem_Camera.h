#pragma once
// kCamera: one named view. Its owner writes the base parameters; every tick
// rebuilds the effective parameters from them and applies the camera's
// effects in ascending priority, so effects never accumulate from frame to
// frame. The camera keeps only pointers to its effects: whoever made them
// removes and destroys them.
// Limitations: no camera controllers yet.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// Changes the effective parameters of a camera, once per tick.
class kABCCameraEffect
{
public:
    virtual ~kABCCameraEffect() = default;
    virtual void tick(float seconds, kCameraParams& params) = 0;
};

struct kCameraEffectState
{
    kABCCameraEffect* effect = nullptr;
    bool enabled = true;
    std::int32_t priority = 0;
};

class kCamera : public kPooledObject
{
public:
    // The priority that asks for the camera's next number.
    static constexpr std::int32_t NEXT_PRIORITY = -1;

    kCamera() = default;
    kCamera(const kCamera&) = delete;
    kCamera& operator=(const kCamera&) = delete;

    // Both parameter copies become params.
    bool initialise(const kToken& name, const kCameraParams& params);
    void tick(float seconds);

    // Keeps the list ascending; equal priorities stay in the order added.
    void addCameraEffect(kABCCameraEffect* effect, std::int32_t priority = NEXT_PRIORITY);
    // Removes every entry of the effect (the effect is not destroyed).
    void removeCameraEffect(kABCCameraEffect* effect);

    const kToken& getName() const { return m_name; }
    kCameraParams& getBaseParams() { return m_base; }
    const kCameraParams& getBaseParams() const { return m_base; }
    const kCameraParams& getEffectiveParams() const { return m_effective; }
    const ktArray<kCameraEffectState>& getEffects() const { return m_effects; }

private:
    kToken m_name;
    kCameraParams m_base;
    kCameraParams m_effective;
    ktArray<kCameraEffectState> m_effects;
    std::int32_t m_nextPriority = 0;
};
