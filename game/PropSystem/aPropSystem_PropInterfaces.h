#pragma once
// The small interfaces around prop behaviour:
// - aiStackableProp (asked for by the name "aiStackableProp"): a prop that
//   others can stand on; props tell each other when one lands on another
//   and when the one below goes, so a stack falls apart from the bottom up.
// - aiEnvironmentalCueTriggerListener: told when a prop's environmental
//   cues go on (a player came near) and off.
// - aiPropCounter: how many breakable props the level counted at load,
//   which shares the coins of breaking them out.
#include <cstddef>
#include <cstdint>

class aiStackableProp
{
public:
    static constexpr const char* INTERFACE_NAME = "aiStackableProp";

    // The owning game object's offsets (kGameObject::getThunk), so that the
    // object behind a prop told of another can be found and held by handle.
    virtual std::ptrdiff_t getThunk(const char* name) const = 0;

    virtual bool isFalling() const = 0;
    virtual void supportedPropAdded(aiStackableProp& prop) = 0;
    virtual void supportedPropRemoved(aiStackableProp& prop) = 0;
    virtual void supportingPropRemoved() = 0;

protected:
    ~aiStackableProp() = default;
};

class aiEnvironmentalCueTriggerListener
{
public:
    virtual void onEnvironmentalCuesEnabled() = 0;
    virtual void onEnvironmentalCuesDisabled() = 0;

protected:
    ~aiEnvironmentalCueTriggerListener() = default;
};

class aiPropCounter
{
public:
    virtual std::int32_t getPropCount() const = 0;

protected:
    ~aiPropCounter() = default;
};
