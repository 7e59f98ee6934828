// Steering in the training act: the camera's view of the demo level keeps
// its heading wherever Bolt runs, so a direction held on the stick keeps
// him on a straight course; and wherever he can stand in the field, his
// camera shows him, in the whole screen and in half of it side by side
// (the battle's split).
// The stick moves him relative to the camera. Held one way for 2.75 s from
// a standing start, each frame's step after the first 1.25 s (time for him
// to turn a quarter turn to the course and come up to speed) points
// within a degree of the level direction the stick names while the view
// looks due north: right is east, forward north, left west and back
// south. Each course crosses from one of the field's camera rows into the
// next on its way.
// Put at each of a set of places he can stand (the field's corners and the
// middles of its edges, either side of the rows' borders, the platforms'
// tops) and left for a second and a half (the camera's 0.8 s blend and the
// target's trailing done), his feet and the top of his head (1.7 above
// them) lie inside the view with a margin, and nothing solid stands
// between the camera and the top of his head.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_ViewportData.h"
#include "game/PlayStates/aPlayStates_ViewportUtility.h"
#include "tests/game/Demo/aGameEngine_DemoGame.h"

namespace
{
using DemoCourseTest = DemoGame;

constexpr float RAD_TO_DEG = 57.2957795f;

struct tCourse
{
    const char* what;
    kVectorF3 start; // on the grass, at his hover height
    float stickX, stickY;
    float headingDeg; // counter-clockwise from east
};

// Each course keeps clear of the platforms, the crates and the grunt.
const tCourse COURSES[] = {
    {"right, from the start across the middle row", kVectorF3(0.0f, 0.0f, 0.5f), 1.0f, 0.0f, 0.0f},
    {"forward, from the southern row into the middle one", kVectorF3(15.0f, -17.0f, 0.5f), 0.0f, 1.0f, 90.0f},
    {"left, along the southern row", kVectorF3(16.0f, -12.0f, 0.5f), -1.0f, 0.0f, 180.0f},
    {"back, from the northern row into the middle one", kVectorF3(-15.0f, 18.0f, 0.5f), 0.0f, -1.0f, -90.0f},
};
constexpr int COURSE_COUNT = static_cast<int>(sizeof(COURSES) / sizeof(COURSES[0]));

// The difference between two headings, in degrees, folded into [0, 180].
float headingGap(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

TEST_F(DemoCourseTest, AStickHeldOneWayRunsBoltStraightAcrossTheField)
{
    enum ePhase
    {
        BOOTING,
        PLACING,
        RUNNING,
        DONE
    };
    ePhase phase = BOOTING;
    int phaseFrames = 0, current = 0;
    tMenuDrive drive(*this);
    struct tResult
    {
        float worstGap = 0.0f;
        float travelled = 0.0f;
        int steps = 0;
    } results[COURSE_COUNT];
    kVectorF3 last;
    float runSeconds = 0.0f;
    auto next = [&](ePhase p)
    {
        phase = p;
        phaseFrames = 0;
    };
    constexpr double TIME_LIMIT = 90.0;
    game->script = [&](tDemoGame& g)
    {
        ++phaseFrames;
        kGameObject* bolt = findHero(g.getGameEngine());
        if (phase != BOOTING && phase != DONE && !demo::playing(g))
            return true; // the act has left the level: a course ran him out of the field's play
        switch (phase)
        {
        case BOOTING:
            if (drive.step(g))
                next(PLACING);
            break;
        case PLACING:
            // Half a second to come to rest from the last course, then put
            // at this one's start, and a second for the view to settle on
            // him there.
            send(0);
            if (phaseFrames == 30)
                bolt->setPosition(COURSES[current].start);
            if (phaseFrames == 90)
            {
                last = bolt->getPosition();
                runSeconds = 0.0f;
                next(RUNNING);
            }
            break;
        case RUNNING:
        {
            const tCourse& c = COURSES[current];
            send(0, c.stickX, c.stickY);
            runSeconds += g.lastSeconds;
            const kVectorF3 now = bolt->getPosition();
            kVectorF3 step = now - last;
            step.z = 0.0f;
            last = now;
            if (runSeconds > 1.25f && step.length() > 1e-4f)
            {
                const float heading = std::atan2(step.y, step.x) * RAD_TO_DEG;
                tResult& r = results[current];
                r.worstGap = std::max(r.worstGap, headingGap(heading, c.headingDeg));
                r.travelled += step.length();
                ++r.steps;
            }
            if (runSeconds >= 2.75f)
            {
                ++current;
                next(current == COURSE_COUNT ? DONE : PLACING);
            }
            break;
        }
        case DONE:
            return true;
        }
        return g.seconds >= TIME_LIMIT;
    };

    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_EQ(phase, DONE) << "ended in course " << current << " of " << COURSE_COUNT;
    for (int i = 0; i < current; ++i)
    {
        SCOPED_TRACE(COURSES[i].what);
        // A second and a half at his drive speed (6 units a second).
        EXPECT_GT(results[i].steps, 80);
        EXPECT_GT(results[i].travelled, 8.0f);
        EXPECT_LT(results[i].worstGap, 1.0f);
    }
}

// Where he can stand: the field's corners and edges (his body keeps him a
// unit from the walls; on the north edge, out of the act's end zone in the
// north-west corner and of the grunt's sight), either side of the rows'
// borders (y = -8 and 6) at the middle and the sides, and the three
// platforms' tops (1.5, 3.0 and 2.0), each at his hover height (0.5) above
// the ground he stands on.
std::vector<kVectorF3> standingPlaces()
{
    std::vector<kVectorF3> places;
    for (float y : {-19.0f, -9.0f, -7.0f, 0.0f, 5.0f, 7.0f})
        for (float x : {-19.0f, 0.0f, 19.0f})
            places.push_back(kVectorF3(x, y, 0.5f));
    for (float x : {-7.0f, 10.0f, 19.0f})
        places.push_back(kVectorF3(x, 19.0f, 0.5f));
    places.push_back(kVectorF3(6.0f, 4.0f, 2.0f));
    places.push_back(kVectorF3(10.0f, -3.0f, 3.5f));
    places.push_back(kVectorF3(-6.0f, 8.0f, 2.5f));
    return places;
}

TEST_F(DemoCourseTest, WhereverBoltStandsInTheFieldHisCameraShowsHim)
{
    const std::vector<kVectorF3> places = standingPlaces();
    enum ePhase
    {
        BOOTING,
        SETTLING,
        DONE
    };
    ePhase phase = BOOTING;
    int phaseFrames = 0;
    std::size_t current = 0;
    tMenuDrive drive(*this);
    struct tSeen
    {
        float fullScreen = 9.0f, sideBySide = 9.0f; // the farthest of feet and head from the middle, 1 = the edge
        bool hidden = true;
    };
    std::vector<tSeen> seen(places.size());
    constexpr double TIME_LIMIT = 120.0;
    game->script = [&](tDemoGame& g)
    {
        ++phaseFrames;
        switch (phase)
        {
        case BOOTING:
            if (drive.step(g))
            {
                phase = SETTLING;
                phaseFrames = 0;
            }
            break;
        case SETTLING:
        {
            send(0);
            aPlayWorkingData* data = demo::playing(g);
            kGameObject* bolt = findHero(g.getGameEngine());
            if (!bolt)
                return true;
            if (phaseFrames == 1)
                bolt->setPosition(places[current]);
            if (phaseFrames < 90 || !data)
                break;
            kGameLevel& level = data->m_level;
            kCameraParams camera;
            if (!level.getLevelCamera(camera, 0))
                return true;
            const kVectorF3 at = bolt->getPosition();
            const kVectorF3 feet(at.x, at.y, at.z - 0.5f), head(at.x, at.y, at.z + 1.2f);
            // The views the play state fits the camera into: the whole
            // screen, and the left half of a side-by-side split, whose field
            // of view the play state sets.
            aViewportData whole, split;
            aViewportUtility::makeSingleViewport(whole);
            aViewportUtility::makeDoubleVerticalViewport(split);
            kCameraParams full = camera, side = camera;
            aViewportUtility::getViewportData(whole, 0, full, 0.0f, 1.0f, camera.m_aspect, camera.m_fieldOfView);
            aViewportUtility::getViewportData(split, 0, side, 0.0f, 1.0f, camera.m_aspect,
                                              aPlayState::SIDE_BY_SIDE_FIELD_OF_VIEW * kMath::K_DEG_TO_RAD);
            auto reach = [&](const kCameraParams& view)
            {
                float most = 0.0f;
                for (const kVectorF3& p : {feet, head})
                {
                    const kVectorF3 s = view.worldToScreen(p);
                    if ((p - view.m_position).dot(view.m_direction) <= 0.0f)
                        return 9.0f;
                    most = std::max(most, std::max(std::fabs(s.x), std::fabs(s.y)));
                }
                return most;
            };
            tSeen& s = seen[current];
            s.fullScreen = reach(full);
            s.sideBySide = reach(side);
            kCollisionComponent* collision =
                level.getWorld() ? findWorldComponent<kCollisionComponent>(*level.getWorld()) : nullptr;
            if (collision)
            {
                kVectorF3 way = head - camera.m_position;
                const float length = way.length();
                way = way / length;
                kRaycastData hit;
                const kMask solid = kObjectMask::getMaskFromToken(kToken("Wall")) |
                                    kObjectMask::getMaskFromToken(kToken("Floor"));
                s.hidden = collision->raycast(camera.m_position, way, length - 0.05f, solid, 0, nullptr, hit) != nullptr;
            }
            ++current;
            phaseFrames = 0;
            if (current == places.size())
                phase = DONE;
            break;
        }
        case DONE:
            return true;
        }
        return g.seconds >= TIME_LIMIT;
    };

    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_EQ(phase, DONE);
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        SCOPED_TRACE(::testing::Message() << "standing at " << places[i].x << ", " << places[i].y << ", "
                                          << places[i].z);
        EXPECT_LT(seen[i].fullScreen, 0.95f);
        EXPECT_LT(seen[i].sideBySide, 0.95f);
        EXPECT_FALSE(seen[i].hidden);
    }
}
} // namespace
