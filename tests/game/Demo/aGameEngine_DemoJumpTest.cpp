// Bolt's jump in the demo level, played from the menus as a person plays
// it: he is put on the floor a little short of each of the level's three
// platforms (their tops 1.5, 2.0 and 3.0 units above the floor) and jumps
// with the stick pushed towards it; the clip lifts him past the platform's
// top and he comes down onto it, standing at his hover height (0.5) above
// it. A jump on open floor brings him back down onto the floor. The stick
// moves him relative to the camera, so each frame turns the wanted level
// direction into the stick through the camera's axes.
#include <algorithm>
#include <cstdint>

#include "tests/game/Demo/aGameEngine_DemoGame.h"
#include "tools/demoplan/camerastick.h"

namespace
{
using DemoJumpTest = DemoGame;

struct tJumpCase
{
    const char* what;
    kVectorF3 start; // on the floor, at his hover height
    float dx, dy;    // the level direction the stick pushes while he rises
    float landedZ;   // where he stands afterwards
};

// The platforms (4 by 4 units): top 1.5 centred at (6, 4), top 3.0 at
// (10, -3), top 2.0 at (-6, 8); each start is a unit south of its south
// edge.
const tJumpCase CASES[] = {
    {"open floor", kVectorF3(0.0f, -4.0f, 0.5f), 0.0f, 0.0f, 0.5f},
    {"platform 1.5", kVectorF3(6.0f, 1.0f, 0.5f), 0.0f, 1.0f, 2.0f},
    {"platform 2.0", kVectorF3(-6.0f, 5.0f, 0.5f), 0.0f, 1.0f, 2.5f},
    {"platform 3.0", kVectorF3(10.0f, -6.0f, 0.5f), 0.0f, 1.0f, 3.5f},
};
constexpr int CASE_COUNT = static_cast<int>(sizeof(CASES) / sizeof(CASES[0]));

TEST_F(DemoJumpTest, BoltJumpsOntoEachPlatformHePushesTowardsAndBackOntoOpenFloor)
{
    enum ePhase
    {
        BOOTING,
        PLACING,
        JUMPING,
        LANDING,
        DONE
    };
    ePhase phase = BOOTING;
    int phaseFrames = 0, current = 0;
    tMenuDrive drive(*this);
    struct tResult
    {
        kVectorF3 placed, landed;
        float peak = 0.0f;
    } results[CASE_COUNT];
    auto next = [&](ePhase p)
    {
        phase = p;
        phaseFrames = 0;
    };
    // The stick that pushes Bolt along (dx, dy) on the level's floor.
    auto push = [&](tDemoGame& g, std::uint32_t held, float dx, float dy)
    {
        if (dx == 0.0f && dy == 0.0f)
        {
            send(held);
            return;
        }
        aPlayWorkingData* data = demo::playing(g);
        const demostick::tStick stick = demostick::along(data ? data->m_level.getCamera(0) : nullptr, dx, dy);
        send(held, stick.h, stick.v);
    };
    constexpr double TIME_LIMIT = 120.0;
    game->script = [&](tDemoGame& g)
    {
        ++phaseFrames;
        kGameObject* bolt = findHero(g.getGameEngine());
        switch (phase)
        {
        case BOOTING:
            if (drive.step(g))
                next(PLACING);
            break;
        case PLACING:
            // Put where the case starts, then half a second to settle.
            send(0);
            if (phaseFrames == 1)
                bolt->setPosition(CASES[current].start);
            if (phaseFrames == 30)
            {
                results[current].placed = bolt->getPosition();
                next(JUMPING);
            }
            break;
        case JUMPING:
            // A, with the stick pushed for the half second the clip lifts
            // him.
            push(g, pressA(phaseFrames), CASES[current].dx, CASES[current].dy);
            results[current].peak = std::max(results[current].peak, bolt->getPosition().z);
            if (phaseFrames == 30)
                next(LANDING);
            break;
        case LANDING:
            send(0);
            results[current].peak = std::max(results[current].peak, bolt->getPosition().z);
            if (phaseFrames == 90)
            {
                results[current].landed = bolt->getPosition();
                ++current;
                next(current == CASE_COUNT ? DONE : PLACING);
            }
            break;
        case DONE:
            return true;
        }
        return g.seconds >= TIME_LIMIT;
    };

    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_EQ(phase, DONE);
    for (int i = 0; i < CASE_COUNT; ++i)
    {
        const tJumpCase& c = CASES[i];
        const tResult& r = results[i];
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(r.placed.z, 0.5f, 1e-3f) << "he starts on the floor";
        // The clip lifts him 3.5 units; his body drops the last steps of
        // its slowing top (too small to sweep), so he peaks a little lower.
        EXPECT_GT(r.peak, 3.75f);
        EXPECT_LE(r.peak, 4.0f + 1e-3f);
        EXPECT_NEAR(r.landed.z, c.landedZ, 1e-3f) << "he stands at " << r.landed.x << ", " << r.landed.y;
    }
    // Nothing pushed him on open floor: he comes down where he went up.
    EXPECT_NEAR(results[0].landed.x, results[0].placed.x, 1e-3f);
    EXPECT_NEAR(results[0].landed.y, results[0].placed.y, 1e-3f);
}
} // namespace
