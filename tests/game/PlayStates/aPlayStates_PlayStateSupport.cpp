/*
 * Sets up a play state with a real level, sky and HUD read from files. SetUp creates the engine's
 * systems and writes the files through the same record and scribe classes the game uses; makeState
 * then builds a state on them, and loadAndPrime drives its HUD and level until both are ready and
 * puts a camera on each stack. The calls have to come in that order, as each uses what the one
 * before left in the fixture's members. TearDown takes the state away first and the systems after
 * it.
 */
#include "aPlayStates_PlayStateSupport.h"

#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"

namespace playstatetest
{
TESSAN_DEFINE_TYPEINFO(tHudPlayerArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tHudPlayerArchetype, objtest::kTestThingArchetype)

void PlayStateFixture::SetUp()
{
    // Comes first, as the heap and the object system used below belong to the base fixture.
    ObjectFixture::SetUp();
    registerFactory_tHudPlayerArchetype();
    ddftest::tFiles files = hudfiles::hudDDFs("aHudIcon");
    files.emplace_back("Hero", objtest::ddfText("tHudPlayer"));
    files.emplace_back("Thing", objtest::ddfText("kTestThing"));
    files.emplace_back("LayoutWeapon", hudfiles::layoutDDF(6, {{"aHudIcon", "(0, 0, -0.1)"}}));
    setDDFs(files);
    registerFactory_kWorld();
    registerFactory_kLightComponent();
    registerBrevindoClasses();
    hudfiles::registerHudKinds();
    ASSERT_TRUE(kWorldSystem::create("kWorldSystem", heap()));
    ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap()));
    ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), heap()));
    ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), heap()));
    ASSERT_TRUE(kSoundSystem::get()->initialise());
    ASSERT_TRUE(kVideoSystem::create(kString("kVideoSystem"), heap()));
    ASSERT_TRUE(aDialogSystem::create(kString("aDialogSystem"), heap()));
    ASSERT_TRUE(aControllerSystem::create(kString("aControllerSystem"), heap()));
    // The renderer in place before is kept, so that TearDown can put it back.
    previousRenderer = kRenderer::exchange(&renderer);
    ASSERT_TRUE(temp.made());

    // The level: an empty world and the player object.
    {
        // The record lives only in this block and is gone before a test loads the file, so what
        // the level holds comes from the file alone.
        kGameLevelRecord written;
        kWorld* world = new (heap()) kWorld();
        ASSERT_TRUE(kWorldSystem::get()->addWorld(world));
        world->addWorldComponent(new (heap()) kLightComponent(*world));
        written.setWorld(world);
        kRecordManager* writtenRecords = new (heap()) kRecordManager();
        writtenRecords->setDDFOwner(&system());
        written.setRecordManager(writtenRecords);
        kString err;
        kArchetypeRecord* archetype = writtenRecords->loadArchetype(kToken("Hero"), err);
        ASSERT_NE(archetype, nullptr) << err.c_str();
        kTransform second;
        second.setTranslate(kVectorF3(5.0f, 0.0f, 0.0f));
        ASSERT_TRUE(writtenRecords->backwardsCompatibilityAdd(
            new (heap()) kGameObjectRecord(*archetype, kTransform(), kToken("P1"), 1)));
        ASSERT_TRUE(writtenRecords->backwardsCompatibilityAdd(
            new (heap()) kGameObjectRecord(*archetype, second, kToken("P2"), 2)));
        // Ids 1 and 2 belong to the players, so placed things count from 3. Their names must be in
        // placedThings before SetUp runs, since the file is written here.
        std::int32_t id = 3;
        for (const std::string& name : placedThings)
        {
            kArchetypeRecord* thing = writtenRecords->loadArchetype(kToken("Thing"), err);
            ASSERT_NE(thing, nullptr) << err.c_str();
            ASSERT_TRUE(writtenRecords->backwardsCompatibilityAdd(
                new (heap()) kGameObjectRecord(*thing, kTransform(), kToken(name.c_str()), id++)));
        }
        kString message;
        ASSERT_TRUE(written.transcribeSelf(file("LEVEL.TBW"), kScribe::BINARY_WRITE, message, &system(), false))
            << message.c_str();
    }
    {
        kWorld sky;
        kScribe scribe(file("SKY.TBW"), kScribe::BINARY_WRITE);
        ASSERT_TRUE(kWorldSystem::get()->saveWorld(sky, scribe));
        scribe.close();
        ASSERT_FALSE(scribe.failed());
    }
    hudfiles::tRecords elements = hudfiles::FULL_HUD;
    elements.emplace_back("weapon", "LayoutWeapon");
    kString message;
    ASSERT_TRUE(hudfiles::writeHudFile(file("HUD.TXT"), false, elements, &system(), message)) << message.c_str();
    levelOptions.m_worldFile = file("LEVEL.TBW");
    levelOptions.m_skyFile = file("SKY.TBW");
}

void PlayStateFixture::TearDown()
{
    // When the engine owns the state, deleting it here as well would free it twice.
    if (!engineOwnsState)
        delete state;
    state = nullptr;
    playtest::g_playerLevel = nullptr;
    engine.release();
    // Cameras go after the state whose level had them on its stacks, and before the camera system
    // that made them.
    for (kCamera* camera : cameras)
        kCameraSystem::get()->releaseCamera(camera);
    kRenderer::exchange(previousRenderer);
    // The systems go in the reverse of the order in which SetUp made them.
    aControllerSystem::destroy();
    aDialogSystem::destroy();
    kVideoSystem::destroy();
    kSoundSystem::destroy();
    kCameraSystem::destroy();
    kGuiSystem::destroy();
    kWorldSystem::destroy();
    ObjectFixture::TearDown();
}

aPlayState* PlayStateFixture::makeState(std::int32_t players, std::int32_t mode, bool withHud)
{
    // Cleared first, so that a second call doesn't add its players to those of the first.
    levelOptions.m_players.clear();
    for (std::int32_t i = 0; i < players; ++i)
        levelOptions.m_players.addPlayer(kToken("Hero"), true);
    levelOptions.m_gameMode = mode;
    // An empty path stands for no HUD; loadAndPrime looks at this same option to leave out the
    // HUD's steps.
    levelOptions.m_hudFile = withHud ? file("HUD.TXT") : kTokenPath();
    state = new (heap()) tPlayState();
    if (!state->initialise(levelData, playOptions, engine, acts))
        return nullptr;
    playtest::g_playerLevel = &level();
    return state;
}

void PlayStateFixture::dropState()
{
    delete state;
    state = nullptr;
    for (kCamera* camera : cameras)
        kCameraSystem::get()->releaseCamera(camera);
    // Emptied because TearDown walks the same list and would release the cameras a second time.
    cameras.clear();
}

void PlayStateFixture::loadAndPrime()
{
    keResult result = K_RESULT_FAILED;
    float progress = 0.0f;
    aHudComponent& hud = state->getHud();
    if (!levelOptions.m_hudFile.isEmpty())
    {
        hud.startLoadHud();
        bool done = false;
        // At most 20 steps, here and in the loops below: a load that never finishes fails the test
        // instead of hanging it.
        for (int i = 0; i < 20 && !done; ++i)
            done = hud.updateLoad(result, progress);
        ASSERT_TRUE(done);
        ASSERT_NE(result, K_RESULT_FAILED);
        hud.startPrimeHud();
        done = false;
        for (int i = 0; i < 20 && !done; ++i)
            done = hud.updatePrimeHud(0.0f, progress);
        ASSERT_TRUE(done);
    }
    level().startLoad(levelOptions.m_worldFile, ktArray<kToken>(), levelOptions.m_skyFile, ktArray<kTokenPath>());
    bool loaded = false;
    for (int i = 0; i < 20 && !loaded; ++i)
        loaded = level().updateLoad(result, progress);
    ASSERT_TRUE(loaded);
    ASSERT_NE(result, K_RESULT_FAILED) << "step " << level().getCurrentStep() << ": " << level().getLastError().c_str();
    // The fixture calls the state's callbacks itself, one between loading and priming the level
    // and one after priming.
    state->getPostLevelLoadCallback()();
    if (!levelOptions.m_hudFile.isEmpty())
        hud.levelLoadComplete();
    level().startPrime();
    bool primed = false;
    for (int i = 0; i < 20 && !primed; ++i)
        primed = level().updatePrime(0.0f, progress);
    ASSERT_TRUE(primed);
    state->getPostLevelPrimeCallback()();
    for (std::int32_t i = 0; i < level().getCameraStackCount(); ++i)
    {
        kCamera* camera = kCameraSystem::get()->createCamera(kToken(("Player" + std::to_string(i)).c_str()),
                                                             kCameraParams());
        ASSERT_NE(camera, nullptr);
        cameras.push_back(camera);
        // Pushed last, so cameras[i] is on top of stack i, above any camera the level placed there
        // itself.
        level().pushCamera(*camera, i);
    }
}
} // namespace playstatetest
