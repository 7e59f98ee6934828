#pragma once
// A game object that answers "aiTrackedObject" for tests of the game
// cameras and of what makes them: each answer is a field the test sets;
// offered camera parameters are counted, and the names in `floats` are
// rewritten in the offered table, as a hero changes its camera's values.
// BASE is the game-object class the test places.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_TrackedObject.h"

template <class BASE> class atTrackedObject : public BASE, public aiTrackedObject
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::strcmp(name, "aiTrackedObject") == 0 ? BASE::template interfaceOffset<aiTrackedObject>(this)
                                                          : BASE::getThunk(name);
    }
    const kVectorF3& getLastMovementImpulse() const override { return impulse; }
    bool trackGroundNotObject() const override { return trackGround; }
    bool maintainObjectHeight() const override { return keepHeight; }
    bool freezeCameraTrack() const override { return freeze; }
    bool shouldUpdateGameCameraParams() const override { return updateParams; }
    bool shouldResetCamera() const override { return resetCamera; }
    void setGameCameraParams(aGameCameraParams& params) override
    {
        offered = params.getCount();
        // The table's variants are the object's to change.
        auto& map = const_cast<aGameCameraParams&>(params);
        for (const auto& [name, value] : floats)
            map[kToken(name.c_str())] = kMessageVariant(value);
    }
    float getHeightFallen() const override { return 0.0f; }
    kVectorF3 getAccumulatedAttachmentMovement() override { return kVectorF3(); }
    const kToken& getTypeOfDefaultGameCamera() const override { return cameraType; }

    kVectorF3 impulse;
    bool trackGround = false;
    bool keepHeight = false;
    bool freeze = false;
    bool resetCamera = false;
    bool updateParams = false;
    std::uint32_t offered = 0;
    std::vector<std::pair<std::string, float>> floats;
    kToken cameraType{"aStrafeCamera"};
};
