#pragma once
// aProfilePlayState: the developer run that measures how expensive a level
// is to draw from everywhere a player can stand. The level loads and primes
// as usual; then, instead of play, the state walks the profile data's grid:
// per cell it moves players 0 and 1 to the cell's first floor, primes the
// level around it, and renders it from each floor position looking along the
// four horizontal axes, keeping the worst figures per direction. When the
// grid is exhausted the results file is written (by the profile data) and a
// text says how long it took; the developer-menu button then ends the act.
//
// States: 0 loaded, 1 between cells, 2 priming, 3 primed, 4 measuring,
// 5 finished.
//
// The vertex, triangle and object counts and the frame time without the
// buffer swap are the statistician's, which the renderer fills at the end
// of each frame; without a statistician the counts stay 0 and the frame
// time runs from the start of the measuring render to finalise.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "game/PlayStates/aPlayStates_LevelProfileData.h"
#include "game/PlayStates/aPlayStates_PlayState.h"

class kGuiText;

class aProfilePlayState : public aPlayState
{
    TESSAN_DECLARE_TYPEINFO()

public:
    static constexpr std::uint32_t GRID_SIZE = 64;
    // Frames rendered at one position before its time is taken.
    static constexpr std::uint32_t FRAMES_PER_POSITION = 4;
    enum eState : std::int32_t
    {
        STATE_LOADED = 0,
        STATE_BETWEEN_CELLS = 1,
        STATE_PRIMING = 2,
        STATE_PRIMED = 3,
        STATE_MEASURING = 4,
        STATE_FINISHED = 5,
    };

    aProfilePlayState() = default;
    ~aProfilePlayState() override;

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void finalise(const aGameEngine& engine) override;
    // No fade and no controller registration: nobody plays.
    void onFocus(aGameEngine&) override {}
    void onDefocus(const aGameEngine&) override {}
    bool initialise(aLevelWorkingData& levelData, aPlayOptions& options, aGameEngine& engine,
                    aiActHandler& actHandler) override;

    std::int32_t getState() const { return m_state; }
    std::int32_t getViewDirection() const { return m_viewDirection; }
    const aLevelProfileData& getProfileData() const { return m_profile; }
    const kTokenPath& getOutputPath() const { return m_outputPath; }
    const kGuiText* getStatusText() const { return m_statusText; }
    const kVectorF3& getCurrentPosition() const { return m_positions[m_positionIndex]; }
    std::uint32_t getPositionCount() const { return m_positionCount; }

    // "%d hour, %d min, %.2f sec", "%d min, %.0f sec" or "%.2f sec".
    static kString formatDuration(float seconds);

protected:
    // Where the results go and how fine the grid is, for a test that wants
    // the file elsewhere and a walk it can follow.
    void setOutputPath(const kTokenPath& path) { m_outputPath = path; }
    void setGridSize(std::uint32_t size) { m_gridSize = size; }

private:
    void startProfile();
    void nextCell();
    void updatePriming(float seconds);
    void refreshShadows();
    void updateStatusText();
    double freeMegabytes() const;

    std::uint32_t m_gridSize = GRID_SIZE;
    aLevelProfileData m_profile;
    kTokenPath m_outputPath;
    kGuiText* m_statusText = nullptr;
    float m_totalTime = 0.0f;
    kVectorF3 m_positions[aLevelProfileData::MAX_FLOORS];
    std::uint32_t m_positionCount = 0;
    std::uint32_t m_positionIndex = 0;
    std::uint32_t m_frameCounter = 0;
    float m_primingTime = 0.0f;
    std::int32_t m_state = STATE_LOADED;
    std::int32_t m_viewDirection = -1;
    std::uint64_t m_maxVertices = 0;
    std::uint64_t m_maxTriangles = 0;
    std::uint64_t m_maxObjects = 0;
    double m_maxFrameTime = 0.0;
    float m_minFree = 3.402823466e+38f;
    float m_maxFree = -3.402823466e+38f;
    // When the measuring render began (the engine's timer counter).
    std::uint64_t m_renderStart = 0;
    bool m_asked = false;
};
