// Bolt fights the demo level's grunt, played from the menus with the
// stepped clock (see aGameEngine_DemoGame.h). Lifted above the open ground,
// Bolt falls under gravity and comes to rest at his hover height (0.5)
// above the floor's top (z = 0); B on the Remote swings his attack, which
// takes the attack file's damage (10) off the grunt, and the grunt, with
// 60 x 0.5 = 30 health on the tutorial's difficulty (the act plays easy:
// the grunt's archetype halves its health there), falls to three swings,
// plays its death and leaves the level, leaving one gold coin, the level's
// loot for it, whatever the game's random numbers (its kill rewards give
// nothing); the grunt's own swing takes 10 off
// Bolt, who flinches; a blow that takes his last health puts him in his
// death states and the play state starts its death handling (the 3 s death
// timer of its player manager). The beaten grunt fades out before it
// goes: its body (OBJECTS/GRUNT.NIF's box centred (0, 0, 0.1) with
// half-size (0.5, 0.4, 0.55)) is drawn less and less opaque.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/PlayStates/aPlayStates_PlayerManager.h"
#include "tests/game/Demo/aGameEngine_DemoGame.h"

namespace
{
using DemoFightTest = DemoGame;

aAvatar* gruntIn(aGameEngine& engine)
{
    aPlayState* play = findPlayState(engine);
    if (!play || !play->getWorkingData())
        return nullptr;
    return tessan_cast<aAvatar>(
        play->getWorkingData()->m_level.getGameObjectManager().getGameObject(kToken("Grunt")));
}

// The ids of the coins thrown out in the level so far (spawned objects of
// the beaten enemies' coin kinds), added to seen.
void rewardCoins(aGameEngine& engine, std::set<std::int32_t>& seen)
{
    aPlayState* play = findPlayState(engine);
    if (!play || !play->getWorkingData())
        return;
    const kGameObjectManager& objects = play->getWorkingData()->m_level.getGameObjectManager();
    for (std::int32_t id = 0, found = 0; id < 4096 && found < static_cast<std::int32_t>(objects.getObjectCount());
         ++id)
        if (const kGameObject* object = objects.getGameObject(id))
        {
            ++found;
            const kToken& kind = object->getArchetype()->getDDFName();
            if (kind == kToken("GoldCoinSpawned") || kind == kToken("SilverCoinSpawned"))
                seen.insert(id);
        }
}

void teleport(kGameObject& object, const kVectorF3& to)
{
    kMessageVariantArray args;
    args.add(to);
    object.processMessage(kToken("message_teleport"), args);
}

TEST_F(DemoFightTest, BoltFallsBeatsTheGruntIsHurtByItAndDies)
{
    enum ePhase
    {
        BOOTING,
        FALLING,
        CLOSING_IN,
        TAKING_A_BLOW,
        STEPPING_UP,
        SWINGING,
        RECOVERING,
        FINISHING,
        DONE
    };
    ePhase phase = BOOTING;
    int phaseFrames = 0;
    tMenuDrive drive(*this);
    auto next = [&](ePhase p)
    {
        phase = p;
        phaseFrames = 0;
    };
    // The fall: the heights seen, and whether he came down in steps.
    float highest = 0.0f, restZ = -1.0f;
    int fallingFrames = 0;
    bool restingContact = false;
    // The grunt's health before each swing and after it; the swings that
    // landed; Bolt's health before and after the grunt's blow.
    float gruntHealthAtStart = -1.0f, gruntBefore = 0.0f;
    std::vector<float> blows;
    int swings = 0;
    bool gruntGone = false, sawGruntDying = false;
    std::set<std::int32_t> coinsThrown;
    float boltBefore = -1.0f, boltAfter = -1.0f;
    bool sawHurt = false;
    // Bolt's death.
    std::string afterDeath;
    bool sawDying = false, boltDead = false;
    float deathTimer = -1.0f;
    // The opacities the grunt's body was drawn with in the frames after
    // its death.
    const float gruntBody[3] = {0.0f, 0.0f, 0.1f}, gruntBodyHalf[3] = {0.5f, 0.4f, 0.55f};
    std::vector<int> fadingOpacities;

    constexpr double TIME_LIMIT = 120.0;
    game->script = [&](tDemoGame& g)
    {
        ++phaseFrames;
        aGameEngine& engine = g.getGameEngine();
        aAvatar* bolt = phase == BOOTING ? nullptr : tessan_cast<aAvatar>(findHero(engine));
        aAvatar* grunt = gruntIn(engine);
        rewardCoins(engine, coinsThrown);
        if (grunt && grunt->isDead())
            for (int opacity : demo::drawnOpacities(gruntBody, gruntBodyHalf))
                fadingOpacities.push_back(opacity);
        pl::gxClearDraws();
        if (phase != BOOTING && phase != DONE && !bolt)
            return true;
        // Where the grunt is from Bolt, along the ground.
        kVectorF3 toGrunt = grunt && bolt ? grunt->getPosition() - bolt->getPosition() : kVectorF3();
        toGrunt.z = 0.0f;
        const float gap = toGrunt.length();
        // The stick towards the grunt (the fixed camera looks along +y, so
        // the stick's axes are the level's x and y), slowing as he nears
        // the given distance.
        auto steer = [&](float distance)
        {
            if (gap <= distance)
            {
                send(0);
                return;
            }
            const float push = std::min(1.0f, std::max(0.5f, gap - distance));
            send(0, push * toGrunt.x / gap, push * toGrunt.y / gap);
        };
        switch (phase)
        {
        case BOOTING:
            if (drive.step(g))
            {
                kGameObject* hero = findHero(engine);
                if (!grunt)
                    return true;
                // Well above the open ground in front of the grunt (at
                // (0, 16)), clear of the platforms.
                teleport(*hero, kVectorF3(0.0f, 12.0f, 6.0f));
                gruntHealthAtStart = grunt->getLife().getHealth();
                next(FALLING);
            }
            break;
        case FALLING:
            send(0);
            highest = std::max(highest, bolt->getPosition().z);
            if (bolt->getPosition().z > 0.5f + 1e-3f && bolt->getPosition().z < 6.0f - 1e-3f)
                ++fallingFrames;
            if (phaseFrames == 90)
            {
                restZ = bolt->getPosition().z;
                restingContact = bolt->getBody() && bolt->getBody()->hasGroundContact();
                next(CLOSING_IN);
            }
            break;
        case CLOSING_IN:
            // Up to the grunt, within its reach (2 units), until its first
            // blow lands.
            if (boltBefore < 0.0f)
                boltBefore = bolt->getLife().getHealth();
            steer(1.9f);
            sawHurt = sawHurt || stateOf(bolt) == "Hurt";
            if (boltAfter < 0.0f && bolt->getLife().getHealth() != boltBefore)
                boltAfter = bolt->getLife().getHealth();
            if (boltAfter >= 0.0f)
                next(TAKING_A_BLOW);
            if (phaseFrames > 600)
                next(DONE);
            break;
        case TAKING_A_BLOW:
            // The blow's flinch plays out.
            send(0);
            sawHurt = sawHurt || stateOf(bolt) == "Hurt";
            if (stateOf(bolt) == "Ground" && phaseFrames > 5)
                next(STEPPING_UP);
            if (phaseFrames > 300)
                next(DONE);
            break;
        case STEPPING_UP:
            // Within his swing's reach (2.5 units: the damage node half a
            // unit ahead, the swing's range 1.5 and its sphere 1 reaching
            // the grunt's body sphere), facing it, still.
            if (!grunt || grunt->isDead())
            {
                send(0);
                next(FINISHING);
                break;
            }
            steer(2.4f);
            if (gap <= 2.6f && phaseFrames > 10 && stateOf(bolt) == "Ground")
            {
                gruntBefore = grunt->getLife().getHealth();
                next(SWINGING);
            }
            if (phaseFrames > 600)
                next(DONE);
            break;
        case SWINGING:
            // B, the front attack, pressed for a few frames.
            send(phaseFrames <= 3 ? static_cast<std::uint32_t>(pl::PAD_BUTTON_B) : 0u);
            if (phaseFrames > 3 && stateOf(bolt) != "Attack")
            {
                ++swings;
                if (grunt && grunt->getLife().getHealth() != gruntBefore)
                    blows.push_back(gruntBefore - grunt->getLife().getHealth());
                next(RECOVERING);
            }
            if (phaseFrames > 120)
                next(DONE);
            break;
        case RECOVERING:
            // Past the grunt's half second of invincibility after a blow.
            send(0);
            sawGruntDying = sawGruntDying || stateOf(grunt) == "Dying";
            if (phaseFrames >= 40)
                next(swings < 12 ? STEPPING_UP : FINISHING);
            break;
        case FINISHING:
            send(0);
            if (grunt)
                sawGruntDying = sawGruntDying || stateOf(grunt) == "Dying";
            gruntGone = gruntGone || !grunt;
            if (phaseFrames == 300)
            {
                // A blunt blow of all the health he has left.
                kMessageVariantArray hit;
                hit.add(static_cast<std::int32_t>(-1));
                hit.add(static_cast<std::int32_t>(aDamageMask::fromName(kToken("Blunt")).toMask()));
                hit.add(kVectorF3(0.0f, 1.0f, 0.0f));
                hit.add(bolt->getLife().getHealth());
                hit.add(kToken());
                bolt->processMessage(kToken("message_hit"), hit);
            }
            if (phaseFrames > 300)
            {
                sawDying = sawDying || stateOf(bolt) == "Dying";
                if (phaseFrames == 301)
                    deathTimer = findPlayState(engine)->getPlayerManager().getDeathTimer();
            }
            if (phaseFrames == 400)
            {
                boltDead = bolt->isDead();
                afterDeath = stateOf(bolt);
                next(DONE);
            }
            break;
        case DONE:
            return true;
        }
        return g.seconds >= TIME_LIMIT;
    };

    ASSERT_NO_FATAL_FAILURE(play());

    ASSERT_GE(drive.levelFrame, 0) << "Play did not bring up the level with a hero";
    // The fall: from 6 down to his hover height 0.5 above the ground's top,
    // through frames in between, then resting there on the ground.
    EXPECT_NEAR(highest, 6.0f, 1e-3f);
    EXPECT_GT(fallingFrames, 5);
    EXPECT_NEAR(restZ, 0.5f, 1e-3f);
    EXPECT_TRUE(restingContact);
    // The grunt's blow: 10 of Bolt's health (his 100 halved on the act's
    // difficulty: 50), and he flinched.
    EXPECT_FLOAT_EQ(boltBefore, 50.0f);
    EXPECT_FLOAT_EQ(boltAfter, 40.0f);
    EXPECT_TRUE(sawHurt);
    // Bolt's swings: each that landed took 10; three killed the grunt,
    // which died and went away.
    EXPECT_FLOAT_EQ(gruntHealthAtStart, 30.0f);
    EXPECT_EQ(swings, 3);
    ASSERT_EQ(blows.size(), 3u);
    for (float blow : blows)
        EXPECT_FLOAT_EQ(blow, 10.0f);
    EXPECT_TRUE(sawGruntDying);
    EXPECT_TRUE(gruntGone);
    EXPECT_EQ(coinsThrown.size(), 1u);
    // Its fade: drawn whole at first, then less opaque frame by frame, for
    // many frames part way.
    ASSERT_FALSE(fadingOpacities.empty());
    EXPECT_TRUE(std::is_sorted(fadingOpacities.rbegin(), fadingOpacities.rend()));
    EXPECT_GT(std::count_if(fadingOpacities.begin(), fadingOpacities.end(),
                            [](int opacity) { return opacity > 0 && opacity < 255; }),
              30);
    // Bolt's death: his death states, and the play state's 3 s death timer
    // running from the level's death message.
    EXPECT_TRUE(sawDying);
    EXPECT_TRUE(boltDead);
    EXPECT_EQ(afterDeath, "Dead");
    EXPECT_GT(deathTimer, 2.9f);
    EXPECT_LE(deathTimer, 3.0f);
    EXPECT_EQ(phase, DONE);
}
} // namespace
