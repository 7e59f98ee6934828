#pragma once
// aiSpawnedChild: an effect or projectile object that remembers which
// object spawned it. Objects answer it from getThunk by its name.
#include <cstdint>

class aiSpawnedChild
{
public:
    static constexpr const char* INTERFACE_NAME = "aiSpawnedChild";

    virtual void setCreator(std::int32_t creatorId) = 0;

protected:
    ~aiSpawnedChild() = default;
};
