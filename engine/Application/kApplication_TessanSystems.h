#pragma once
// The engine-systems container: creates the engine's singleton systems in
// one fixed order, ticks the temporal ones once per frame with a clamped
// frame time, and destroys them again in a fixed order.
#include <cstdint>

#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kTessanSystems : public kPooledObject
{
public:
    static constexpr float MAXIMUM_DELTA = 0.1f;
    // The game's name as its save files show it, and the value the save
    // system keeps with it.
    static constexpr const char* SAVE_TITLE = "Quorvel";
    static constexpr unsigned long SAVE_TITLE_VALUE = 0;

    struct kRegisteredTemporalSystem
    {
        kABCTemporalSystem* system;
        std::int32_t tickOrder;
    };

    kTessanSystems() = default;
    virtual ~kTessanSystems() = default;

    bool initialise(bool withInput, ktArray<kString>& args);
    void kill();
    void startFrame();
    void endFrame();
    void heartBeat();

    void registerTemporalSystem(kABCTemporalSystem* system, long tickOrder);
    void unregisterTemporalSystem(kABCTemporalSystem* system);
    static bool sortRegisteredSystem(const kRegisteredTemporalSystem& a, const kRegisteredTemporalSystem& b)
    {
        return a.tickOrder < b.tickOrder;
    }
    void registerTessanClasses();

    float getCurrentTime() const { return m_currentTime; }
    float getDeltaTime() const { return m_deltaTime; }
    const ktArray<kRegisteredTemporalSystem>& getTickList() const { return m_tickList; }

    void updateStats() {}
    // Empties the statistician (between levels), when there is one.
    void flushStats();
    // The statistician the renderer records each frame's draws into, for
    // the level profiler; made when the systems have started, gone with
    // them.
    void createStats();
    void destroyStats();
    void addDebugHandlers() {}
    void removeDebugHandlers() {}

private:
    bool initialiseTessan(bool withInput, ktArray<kString>& args);
    void killTessan();

    float m_currentTime = 0.0f;
    float m_deltaTime = 0.0f;
    float m_maximumDelta = MAXIMUM_DELTA;
    ktArray<kRegisteredTemporalSystem> m_tickList;
    // The statistician is this container's to destroy.
    bool m_madeStats = false;

    // The program-wide counter of automatic tick orders; never reset.
    static std::int32_t s_nextTickOrder;
};
