/*
 * Players are found by their position in one vector of borrowed pointers, so an object must
 * deregister before it dies, and removing one moves the later ones down an index.
 */
#pragma once
// A test level, on any base level, that keeps its player objects in
// registration order; the first `logical` of them are the logical players.
#include <cstdint>
#include <vector>

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

template <class BASE> class atPlayerLevel : public BASE
{
public:
    void registerPlayerObject(kGameObject& object) override { objects.push_back(&object); }
    void deregisterPlayerObject(kGameObject& object) override
    {
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (*it == &object)
            {
                // erase invalidates the iterator, so the loop has to end here; an object
                // registered twice loses only its first entry.
                objects.erase(it);
                return;
            }
    }
    kGameObject* getLogicalPlayer(std::int32_t i) const override
    {
        // logical may exceed the number registered: with logical 2 and one object, index 1 passes
        // this test and the inner lookup still returns null.
        return i >= 0 && i < logical ? getActualPlayerObject(i) : nullptr;
    }
    kGameObject* getActualPlayerObject(std::int32_t i) const override
    {
        return i >= 0 && i < static_cast<std::int32_t>(objects.size()) ? objects[i] : nullptr;
    }
    std::int32_t getLogicalPlayerCount() const override { return logical; }
    std::int32_t getActualPlayerObjectCount() const override { return static_cast<std::int32_t>(objects.size()); }
    std::int32_t getLogicalPlayerNumberFromGameObject(const kGameObject& object) const override
    {
        for (std::int32_t i = 0; i < logical && i < static_cast<std::int32_t>(objects.size()); ++i)
            if (objects[i] == &object)
                return i;
        return -1;
    }

    std::vector<kGameObject*> objects;
    std::int32_t logical = 1;
};
