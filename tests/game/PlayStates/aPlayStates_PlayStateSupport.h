#pragma once
// For the play-state tests: a real level (a level file with two player
// objects, "P1" and "P2" of archetype "Hero", any "Thing" objects a fixture
// asks for, and a light component in its world, and a sky world, written
// into a temporary folder), a HUD file with every HUD element kind, the
// world, GUI, camera, sound, video, dialog and controller systems, a
// renderer that logs its passes, a statistics recorder that logs the play
// time it is told, and an act handler that keeps what it is told.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aPlayStates_HudTestFiles.h"
#include "aPlayStates_TestSupport.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Registry.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "game/PlayStates/aPlayStates_LevelState.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "support/kTestSupport_RecordingRenderer.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Input/plInput_Wpad.h"
#include "support/kTestSupport_TempFolder.h"

namespace playstatetest
{
// A player character with a HUD view the test sets.
class tHudPlayer : public playtest::tPlayerThing, public aiPlayerHud
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == "aiPlayerHud" ? interfaceOffset<aiPlayerHud>(this)
                                                  : playtest::tPlayerThing::getThunk(name);
    }
    const kToken& getName() const override { return kGameObject::getName(); }
    bool hasGameActiveState() const override { return true; }
    bool hasHealth() const override { return true; }
    void getHealthData(float& h, float& maximum) const override
    {
        h = health;
        maximum = 100.0f;
    }
    bool hasPowerLevels() const override { return false; }
    void getPowerUpData(std::int32_t&, std::int32_t&, std::int32_t&, float&) const override {}
    bool hasRangeWeapon() const override { return !weapon.isEmpty(); }
    void getRangeWeaponData(std::int32_t& ammunition, kToken& name) const override
    {
        ammunition = ammo;
        name = weapon;
    }
    kVectorF3 getPlayerLocation() const override { return getPosition(); }

    kToken weapon;
    std::int32_t ammo = 0;
};

class tHudPlayerArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tHudPlayer>(record, err);
    }
};
void registerFactory_tHudPlayerArchetype();

// A renderer that logs each pass: "start <clear> <flags hex> <fov degrees>",
// "end", "bloom", and the debug drawing of a view: "debug <fov degrees>".
class PassRenderer : public rendertest::RecordingRenderer
{
public:
    void renderDebug(const kCameraParams& camera) override
    {
        char text[48];
        std::snprintf(text, sizeof text, "debug %.2f",
                      static_cast<double>(camera.m_fieldOfView / kMath::K_DEG_TO_RAD));
        passes.push_back(text);
    }
    void startRender(const kCameraParams& camera, unsigned long clear, unsigned long flags) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "start %lu 0x%lx %.2f", clear, flags,
                      static_cast<double>(camera.m_fieldOfView / kMath::K_DEG_TO_RAD));
        passes.push_back(text);
    }
    void endRender() override { passes.push_back("end"); }
    void renderBloomed(const kBloomParams&) override { passes.push_back("bloom"); }
    std::vector<std::string> passes;
};

class tRecorder : public aGamePlayStatistics
{
public:
    void incrementPlayTime(float seconds) override { reports.push_back(seconds); }
    std::vector<float> reports;
};

class tActHandler final : public aiActHandler
{
public:
    void setActComplete(const tActCompleteData& data) override
    {
        names.push_back(data.name.c_str());
        completed = data.completed;
    }
    std::vector<std::string> names;
    bool completed = false;
};

// A port's controller whose mapping is never chosen (so the controller
// system reports it wrongly connected) and that triggers what the test
// lists.
class tBadPad : public aLocalController
{
public:
    explicit tBadPad(long port) : aLocalController(port) {}
    bool isInputTriggered(kToken action) const override { return pressed.count(action.str()) != 0; }
    std::set<std::string> pressed;
};

// The controller system's own pads: an input system over scripted
// Remotes, each port with a mapping of the menu actions that needs the
// Nunchuk. A Remote with a Nunchuk is on one port only (1 unless asked),
// a pad that belongs to no player; port 0, a lone player's, has lost its
// Remote.
class tOtherPad
{
public:
    static constexpr std::int32_t PORT = 1;
    explicit tOtherPad(std::int32_t at = PORT) : port(at) {}
    ~tOtherPad() { stop(); }
    // After the controller system exists.
    void start()
    {
        static const char* const mapping = R"(<Base><Mappings>
<Controller name="Menus" priority="1" devices="WiiRemote WiiNunchuk">
  <Action name="MENU_SELECT" input="WiiRemote_A"/>
  <Action name="MENUSKIP" input="WiiRemote_A"/>
  <Action name="MENU_LEFT_DPAD" input="WiiRemote_DpadLeft"/>
  <Action name="MENU_RIGHT_DPAD" input="WiiRemote_DpadRight"/>
</Controller>
</Mappings></Base>)";
        pl::padSetSource(&source);
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), heap));
        ASSERT_TRUE(kInputSystem::get()->initialise());
        source.attach(port, pl::PAD_DEVICE_REMOTE_NUNCHUK);
        inputFrame();
        kXmlDocument document;
        ASSERT_TRUE(document.LoadMemory(static_cast<unsigned long>(std::strlen(mapping)), mapping));
        // A local controller for each port; the mapping comes from memory
        // (the file named here is none, which the system reports).
        aControllerSystem& controllers = *aControllerSystem::get();
        controllers.initialize(kString());
        for (std::int32_t slot = 0; slot < kInputSystem::get()->getNumControllerSlots(); ++slot)
        {
            aLocalController* pad = controllers.getLocalController(slot);
            ASSERT_NE(pad, nullptr);
            pad->loadControllerMappings(&document);
            pad->selectControllerMapping();
        }
        started = true;
    }
    // After the controller system is gone.
    void stop()
    {
        if (!started)
            return;
        kInputSystem::destroy();
        pl::padSetSource(nullptr);
        pl::padShutdown();
        started = false;
    }
    // The pad holds these buttons (pl::PAD_BUTTON_...) for a frame: the
    // input and controller systems read them.
    void hold(std::uint32_t buttons, float seconds)
    {
        source.pushRecord(port, pl::ScriptedPadSource::restingRecord(buttons));
        inputFrame();
        aControllerSystem::get()->tick(seconds);
    }

    pl::ScriptedPadSource source;
    const std::int32_t port;

private:
    static void inputFrame() { static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(1.0f / 60.0f); }
    bool started = false;
};

// A shadow manager that counts what the play state asks of it; the cube has
// `faces` faces waiting.
class tShadows final : public kABCLightShadows, public kABCRegistryView, public kPooledObject
{
public:
    kABCRegistryView& getRegistryView() override { return *this; }
    void tick(float) override {}
    std::int32_t update(const kCameraParams&) override { return ++updates; }
    bool updateNextFace() override { return ++faceCalls < faces; }
    void redistributeShadows() override {}
    void clearAllShadows() override { ++clears; }
    void stopShadows() override {}
    void onLightAddition(kLightInstance&) override {}
    void onLightRemoval(kLightInstance&) override {}
    void onInstanceActivation(kRenderableInstance&) override {}
    void onInstanceRemoval(kRenderableInstance&) override {}
    void onInstanceUpdate(kRenderableInstance&) override {}
    std::int32_t updates = 0;
    std::int32_t faceCalls = 0;
    std::int32_t faces = 4;
    std::int32_t clears = 0;
};

// The play state with the DDFs the fixture holds in memory: the real owners
// would load their paks from a disc.
class tPlayState : public aPlayState
{
protected:
    void registerPakOwners(kGameLevel&) override {}
};

// A level state whose play states are tPlayStates (the fixture's data has
// no pak owners to load); it notes the kinds it was asked for.
class tTestLevelState : public aLevelState
{
protected:
    aPlayState* createPlayState(ePlayStateKind kind) override
    {
        made.push_back(kind);
        return new (getHeap()) tPlayState();
    }

public:
    std::vector<ePlayStateKind> made;
};

class PlayStateFixture : public objtest::ObjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Objects of archetype "Thing" the level places besides the players, by
    // name (ids from 3 on); a fixture sets them before SetUp.
    std::vector<std::string> placedThings;
    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }
    kTokenPath file(const char* name) const { return kTokenPath((temp / name).c_str()); }

    // A play state for the act with that many logical players ("Hero"
    // each), initialised; null when initialise failed.
    aPlayState* makeState(std::int32_t players = 1, std::int32_t mode = aLevelOptions::GAME_MODE_STORY,
                          bool withHud = true);
    // What the load state does: the HUD and the level loaded and primed,
    // with the callbacks; then one camera per player on the level.
    void loadAndPrime();
    // Deletes the state and gives the players' cameras back.
    void dropState();
    kGameLevel& level() { return state->getWorkingData()->m_level; }
    tHudPlayer* hero() { return dynamic_cast<tHudPlayer*>(level().getLogicalPlayer(0)); }
    void frame(float seconds = 1.0f / 60.0f) { state->tick(seconds, engine); }
    // A loaded play state for that many players whose level's light
    // component has the counting shadow manager.
    void withShadows(std::int32_t players, tShadows*& shadows)
    {
        ASSERT_NE(makeState(players), nullptr);
        ASSERT_NO_FATAL_FAILURE(loadAndPrime());
        auto* lights = static_cast<kLightComponent*>(level().getLightComponent());
        ASSERT_NE(lights, nullptr);
        shadows = new (heap()) tShadows();
        lights->setShadowManager(shadows);
    }

    kTestTempFolder temp{"quorvel_playstate"};
    tRecorder recorder;
    aGameWorkingData game{recorder};
    aLevelWorkingData levelData{game};
    aLevelOptions levelOptions{kToken("ACT_1"), kTokenPath(), 1, 1, 1, 0};
    aPlayOptions playOptions{levelOptions};
    tActHandler acts;
    aGameEngine engine;
    PassRenderer renderer;
    kABCRenderer* previousRenderer = nullptr;
    aPlayState* state = nullptr;
    // Set once the state is pushed: the engine deletes it.
    bool engineOwnsState = false;
    std::vector<kCamera*> cameras;
    // Checkpoints made by hand: the checkpoint system only lists them.
    std::vector<std::unique_ptr<aCheckpoint>> handMadeCheckpoints;
    aCheckpoint* handMadeCheckpoint(std::int32_t number, const kVectorF3& face)
    {
        handMadeCheckpoints.emplace_back(new aCheckpoint(number, face));
        return handMadeCheckpoints.back().get();
    }
};
} // namespace playstatetest
