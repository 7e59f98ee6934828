// demoplan: makes and reads the demo disc's recorded sessions (the input
// logs in data/replays) by playing the game in this process exactly as
// `quorvel --headless` plays it: the host backend without a window, the
// stepped 60 Hz clock, the host's fixed seed, and the Remote on port 0 fed
// through the host's own mapping from a log's frames.
//
//   demoplan play OUT.qvil [host options]   plays the demo through and writes
//                                           what it pressed as an input log
//   demoplan coins OUT.qvil [host options]  as "play", but Bolt takes the
//                                           placed coin before the checkpoint
//                                           and looks at the in-game menu's
//                                           Level information there and after
//                                           the restart; ends on the results
//   demoplan load OUT.qvil [host options]   boots to the main menu through the
//                                           load screen (which loads the save
//                                           in QUORVEL_SAVE_DIR) and writes it
//   demoplan save OUT.qvil [host options]   as "play", on the level's shortest
//                                           way to its end (past the grunt,
//                                           no fight), then saves
//   demoplan decline OUT.qvil [host options]
//                                           as "save", answering the save
//                                           screen's questions so that it
//                                           saves nothing (savescreens.h)
//   demoplan keep OUT.qvil [host options]   as "decline", first answering No
//                                           to overwriting a saved file
//   demoplan retry OUT.qvil [host options]  as "save", answering Yes to
//                                           overwriting and twice to trying
//                                           a save that could not be made
//                                           again, then No (saveretry.h)
//   demoplan padplay OUT.qvil [host options]
//                                           to the level through the menus,
//                                           then takes the Remote away and
//                                           answers the prompts (padplan.h)
//                                           to the main menu
//   demoplan trace LOG [host options]       replays LOG as --replay-input does
//                                           and prints what happened
//   demoplan story|story-ask OUT.qvil [host options]
//                                           goes the route of that name
//                                           through the story's menus with
//                                           the Remotes on ports 0 and 1
//                                           ("story" also runs Bolt into the
//                                           grunt's blows in the story act)
//                                           (storyroute.cpp) and writes it
//   demoplan extras|battle|battle4|heroes OUT.qvil
//                                           the front end's sessions
//                                           (tools/demoplan/frontend.h)
//   demoplan credits OUT.qvil [...]         the attract movie, the developers'
//                                           cheat, the credits, the level
//                                           select it opened and a complete
//                                           act's character join, then Quit
//                                           (tools/demoplan/creditsroute.h)
//   demoplan press OUT.qvil FRAMES PRESS... writes a log of presses at fixed
//                                           frames (frontpress.h)
//   demoplan dialog OUT.qvil [host options] turns the subtitles on (the extras
//                                           screen's options), then through
//                                           the story's menus to the
//                                           animation gallery (galleryroute.h)
//                                           and into its dialog zone; waits
//                                           there until the lines have been
//                                           said; then one swing, the music
//                                           turned off in the in-game menu
//                                           and the act left by its Quit
//                                           (storyroute.h)
//   demoplan gallery OUT.qvil --act=REF [host options]
//                                           goes through the story's menus
//                                           and the level select to the
//                                           gallery act REF and walks its
//                                           route there (galleryroute.h);
//                                           for an act whose route says so,
//                                           the cheat screen's four codes
//                                           for the hero first
//                                           (frontend.h's cheatsRoute), and
//                                           for one that goes on, its next
//                                           act after the walk
//
// "play", "load", "save", "decline", "keep" and "retry" take "--file N" (1 to 3) before the host
// options: the file the load screen picks (the first when not given).
//
// "play" steers Bolt in a closed loop: after each frame it reads where he,
// the grunt and the camera are, and chooses the next frame's stick and
// buttons (the stick moves him relative to the camera, and the fight
// throws him and the grunt about, so a fixed script would drift off its
// route). The route:
// title, load screen, main menu's Play; in the level a run with a jump
// between the crates, round the coin and the grunt on their east side to the
// checkpoint, into the grunt's reach until it has killed him; after the act
// starts again at the checkpoint, three swings at the grunt from just
// outside its reach (following it as each blow throws it back south), to
// the coin it leaves as it falls, to the placed coin unless it was taken on
// the way, west and north into the act's
// end zone; A on the results and the save screen (the save goes to the file
// picked on the load screen), back to the main menu.
//
// What the game read is what the log holds: the log the host replays while
// planning numbers its frames in port 3's stick (a port that is never
// attached), and the planner's pad answers each read with the choice it made
// for the frame the host is on, so a replay of the written log feeds the
// game the same records at the same frames.
//
// "trace" prints one line per event ("FRAME what values..."): the state on
// top of the game-state stack, the campaign's saved-state hash (what a save
// would carry), the hero appearing in a level, his health and
// death, the second player's record, place and health (where the act has
// one), his power level and points as they change, a jump's peak, his
// swing's start, the coins in the bank, the
// checkpoint reached (and the power and coins the act keeps there), the grunt's health and its leaving the
// level, the kill-reward coins lying in the level, the front end's events (storyroute.h), the load screen's
// highlighted file and the load and save screens' messages and questions
// (savescreens.h), the level's controller and quit prompts (padplan.h), a
// level's cloth's geometry (clothtrace.h), the character dialog's lines,
// subtitles and subtitle option (dialogtrace.h), the act's music and, with
// --audio-wav, the sound itself (audiotrace.h), the HUD (hudtrace.h), the
// developer disc's hub, profiler and previewer (devtrace.h), the paths
// gallery's hero (pathstrace.h), the Grix and Ruko gallery's charges, spin
// cues and slams (chargetrace.h), the tutorial hero's prompts and the
// tutorial gallery's enemy (tutortrace.h), the program's end and what its release
// left (exittrace.h); at exit the
// saved-state hash
// ("saved-state HASH") and, with --state-hash, the state hash as quorvel
// prints it. FRAME is the frame the game saw the event in, as the host
// counts frames for --screenshot-at and the input logs; "FRAME waited N"
// says that N frames passed without the game's heartbeat before the one in
// FRAME (traceclock.h). The demo's replay tests read these lines.
//
// Limitations:
// [ ] levels other than the demo level: its route and the grunt's and Bolt's reach are
//     written here
// [ ] trying another way when a run does not go as planned: it stops with a message
// [ ] traced events of players past the first: the trace
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/External/kExternal_System.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/GameEngine/aGameEngine_StateHash.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/MenuStates/aMenuStates_MainMenuState.h"
#include "game/MenuStates/aMenuStates_PostGameState.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "platform/Host/host/plHost_Backend.h"
#include "platform/Host/plHost_InputLog.h"
#include "platform/Host/plHost_Options.h"
#include "platform/Host/plHost_Session.h"
#include "platform/Input/plInput_ForwardingSource.h"
#include "platform/Video/plVideo_Interface.h"
#include "tools/demoplan/audiotrace.h"
#include "tools/demoplan/camerastick.h"
#include "tools/demoplan/camtrace.h"
#include "tools/demoplan/clothtrace.h"
#include "tools/demoplan/devtrace.h"
#include "tools/demoplan/dialogtrace.h"
#include "tools/demoplan/dueltrace.h"
#include "tools/demoplan/exittrace.h"
#include "tools/demoplan/galleryroute.h"
#include "tools/demoplan/armstrace.h"
#include "tools/demoplan/storyroute.h"
#include "tools/demoplan/padplan.h"
#include "tools/demoplan/saveretry.h"
#include "tools/demoplan/savescreens.h"
#include "tools/demoplan/frontpress.h"
#include "tools/demoplan/foestrace.h"
#include "tools/demoplan/tutortrace.h"
#include "tools/demoplan/hudtrace.h"
#include "tools/demoplan/bosstrace.h"
#include "tools/demoplan/propstrace.h"
#include "tools/demoplan/ridetrace.h"
#include "tools/demoplan/herotrace.h"
#include "tools/demoplan/chargetrace.h"
#include "tools/demoplan/pathstrace.h"
#include "tools/demoplan/traceclock.h"

namespace
{

// Frames a session may take before the planner gives up.
constexpr int FRAME_LIMIT = 6000;

// ------------------------------------------------------------ what is seen

aPlayState* findPlayState(aGameEngine& engine)
{
    for (const aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
        if (auto* play = dynamic_cast<const aPlayState*>(s))
            return const_cast<aPlayState*>(play);
    return nullptr;
}

// The working data of the level being played, when its play state is on top.
aPlayWorkingData* playing(aGameEngine& engine)
{
    aPlayState* play = findPlayState(engine);
    if (!play || engine.getTop() != play || !play->getWorkingData())
        return nullptr;
    return play->getWorkingData();
}

// A hero's power level and power points ({0, 0} for an avatar that is no
// hero).
std::pair<int, int> powerOf(aAvatar* avatar)
{
    std::int32_t level = 0, points = 0, next = 0;
    float ratio = 0.0f;
    if (const aHeroBase* hero = tessan_cast<aHeroBase>(avatar))
        hero->getPowerUpData(level, points, next, ratio);
    return {level, points};
}

aAvatar* boltIn(aPlayWorkingData* data)
{
    return data ? tessan_cast<aAvatar>(data->m_level.getLogicalPlayer(0)) : nullptr;
}

aAvatar* gruntIn(aPlayWorkingData* data)
{
    return data ? tessan_cast<aAvatar>(data->m_level.getGameObjectManager().getGameObject(kToken("Grunt")))
                : nullptr;
}

// The first player's coins: those of this play of the act, those the act
// banked at its checkpoints, and the game's (what the HUD shows).
std::int32_t coinsOf(const aPlayWorkingData* data)
{
    const aLevelWorkingData& act = *data->getLevelData();
    return data->getBankBalance(0) + act.getBankBalance(0) + act.getGameData().getBankBalance(0);
}

bool coinIn(aPlayWorkingData* data)
{
    return data->m_level.getGameObjectManager().getGameObject(kToken("Coin")) != nullptr;
}

// The coins the level threw out (kill rewards and loot) that are still
// there; the first one's place goes to at.
std::int32_t rewardCoinsIn(aPlayWorkingData* data, kVectorF3* at = nullptr)
{
    const kGameObjectManager& objects = data->m_level.getGameObjectManager();
    std::int32_t count = 0;
    // Spawned objects are numbered on from the level's records.
    for (std::int32_t id = 0, seen = 0;
         id < 4096 && seen < static_cast<std::int32_t>(objects.getObjectCount()); ++id)
        if (const kGameObject* object = objects.getGameObject(id))
        {
            ++seen;
            const kToken& kind = object->getArchetype()->getDDFName();
            if (kind == "GoldCoinSpawned" || kind == "SilverCoinSpawned")
            {
                if (at && count == 0)
                    *at = object->getPosition();
                ++count;
            }
        }
    return count;
}

std::string stateOf(const aAvatar* a)
{
    if (!a || !a->getStateEngine() || !a->getStateEngine()->getWorkingData() ||
        !a->getStateEngine()->getWorkingData()->getCurrentState())
        return "";
    return a->getStateEngine()->getWorkingData()->getCurrentState()->getName().str();
}

// Prints the events of a run, one line each, as they happen.
class tTracer
{
public:
    explicit tTracer(std::FILE* out) : m_out(out), m_front(out) {}

    void see(aGameEngine& engine, int frame)
    {
        m_screens.see(m_out, engine, frame);
        m_prompts.see(m_out, engine, frame);
        m_front.see(engine, frame);
        m_hud.see(findPlayState(engine), frame, m_out);
        m_dev.see(engine, frame, m_out);
        const aGameState* top = engine.getTop();
        const std::string topName = top ? top->typeinfo()->getName() : "none";
        if (topName != m_top)
        {
            m_top = topName;
            std::fprintf(m_out, "%d top %s\n", frame, topName.c_str());
        }
        const std::uint64_t campaign = aSavedStateHashOf(engine);
        if (campaign != m_campaign)
        {
            m_campaign = campaign;
            std::fprintf(m_out, "%d campaign %016llx\n", frame, static_cast<unsigned long long>(campaign));
        }
        aPlayWorkingData* data = playing(engine);
        m_dancers.see(data, frame, m_out);
        m_town.see(data, engine, frame, m_out);
        m_bosses.see(data, frame, m_out);
        m_duel.see(data, frame, m_out);
        demoduel::tDuelTracer::mark(findPlayState(engine), frame);
        m_props.see(data, dynamic_cast<const aStoryPlayState*>(engine.getTop()), frame, m_out);
        m_foes.see(data, frame, m_out);
        m_tutor.see(data, frame, m_out);
        m_arms.see(data, frame, m_out);
        m_cloth.see(data, frame, m_out);
        m_dialog.see(frame, m_out);
        m_ride.see(data, frame, m_out);
        m_heroes.see(findPlayState(engine), frame, m_out);
        m_charges.see(data, frame, m_out);
        aAvatar* bolt = boltIn(data);
        democams::see(data, bolt, frame, m_out);
        if (!data || !bolt)
        {
            m_left = m_left || m_data;
            return;
        }
        if (data != m_data || m_left)
        {
            // A level shown anew: the act's first frame, or its restart.
            m_data = data;
            m_left = false;
            m_coins = coinsOf(data);
            m_coin = coinIn(data);
            m_checkpoint = data->getLevelData()->m_currentCheckpoint;
            m_health = bolt->getLife().getHealth();
            m_power = powerOf(bolt);
            m_dead = bolt->isDead();
            const kVectorF3 p = bolt->getPosition();
            std::fprintf(m_out, "%d level %.4f %.4f %.4f health %g %g coins %d checkpoint %d coin %s\n",
                         frame, p.x, p.y, p.z, bolt->getLife().getHealth(), bolt->getLife().getMaxHealth(),
                         m_coins, m_checkpoint, m_coin ? "placed" : "taken");
            // The second player, where the act has one: his record's name,
            // place and health.
            aAvatar* partner = tessan_cast<aAvatar>(data->m_level.getLogicalPlayer(1));
            m_partnerHealth = partner ? partner->getLife().getHealth() : -1.0f;
            if (partner)
            {
                const kVectorF3 q = partner->getPosition();
                std::fprintf(m_out, "%d partner %s %.4f %.4f %.4f health %g %g\n", frame,
                             partner->getArchetype().getDDFName().str(), q.x, q.y, q.z, m_partnerHealth,
                             partner->getLife().getMaxHealth());
            }
            aAvatar* grunt = gruntIn(data);
            m_gruntHealth = grunt ? grunt->getLife().getHealth() : -1.0f;
            m_gruntThere = grunt != nullptr;
            if (grunt)
                std::fprintf(m_out, "%d grunt-health %g\n", frame, m_gruntHealth);
            m_rewards = rewardCoinsIn(data);
            m_airborne = false;
            m_state = stateOf(bolt);
            return;
        }
        if (coinsOf(data) != m_coins)
        {
            m_coins = coinsOf(data);
            const kVectorF3 p = bolt->getPosition();
            std::fprintf(m_out, "%d coins %d at %.2f %.2f\n", frame, m_coins, p.x, p.y);
        }
        if (m_coin && !coinIn(data))
            std::fprintf(m_out, "%d coin-taken\n", frame);
        m_coin = coinIn(data);
        if (data->getLevelData()->m_currentCheckpoint != m_checkpoint)
        {
            m_checkpoint = data->getLevelData()->m_currentCheckpoint;
            std::fprintf(m_out, "%d checkpoint %d\n", frame, m_checkpoint);
            // What the act keeps from there: the first player's power
            // (points, level) and the coins banked in the act.
            const aLevelWorkingData& act = *data->getLevelData();
            std::fprintf(m_out, "%d checkpoint-kept power %d %d banked %d\n", frame,
                         act.getSavedHappySuperPowerPoints(0), act.getSavedHappySuperPowerLevel(0),
                         act.getBankBalance(0));
        }
        if (bolt->getLife().getHealth() != m_health)
        {
            m_health = bolt->getLife().getHealth();
            std::fprintf(m_out, "%d bolt-health %g\n", frame, m_health);
        }
        if (powerOf(bolt) != m_power)
        {
            m_power = powerOf(bolt);
            const kVectorF3 p = bolt->getPosition();
            std::fprintf(m_out, "%d bolt-power %d %d at %.2f %.2f\n", frame, m_power.first, m_power.second,
                         p.x, p.y);
        }
        if (aAvatar* partner = tessan_cast<aAvatar>(data->m_level.getLogicalPlayer(1));
            partner && partner->getLife().getHealth() != m_partnerHealth)
        {
            m_partnerHealth = partner->getLife().getHealth();
            std::fprintf(m_out, "%d partner-health %g\n", frame, m_partnerHealth);
        }
        if (bolt->isDead() && !m_dead)
            std::fprintf(m_out, "%d bolt-dead\n", frame);
        m_dead = bolt->isDead();
        // A jump: off the ground (his hover height is half a unit above it)
        // by more than a quarter unit, and back.
        const float z = bolt->getPosition().z;
        if (!m_airborne && z > 0.75f)
        {
            m_airborne = true;
            m_peak = z;
        }
        else if (m_airborne)
        {
            m_peak = std::max(m_peak, z);
            if (z < 0.51f)
            {
                m_airborne = false;
                std::fprintf(m_out, "%d jump %.3f\n", frame, m_peak);
            }
        }
        // A swing: his state machine entering its attack state.
        const std::string state = stateOf(bolt);
        m_paths.see(data, bolt, state, frame, m_out);
        if (state == "Attack" && m_state != state)
            std::fprintf(m_out, "%d swing\n", frame);
        m_state = state;
        aAvatar* grunt = gruntIn(data);
        if (grunt && grunt->getLife().getHealth() != m_gruntHealth)
        {
            m_gruntHealth = grunt->getLife().getHealth();
            const kVectorF3 g = grunt->getPosition(), b = bolt->getPosition();
            std::fprintf(m_out, "%d grunt-health %g at %.2f %.2f bolt at %.2f %.2f\n", frame, m_gruntHealth,
                         g.x, g.y, b.x, b.y);
        }
        if (!grunt && m_gruntThere)
            std::fprintf(m_out, "%d grunt-gone\n", frame);
        m_gruntThere = grunt != nullptr;
        if (const std::int32_t rewards = rewardCoinsIn(data); rewards != m_rewards)
        {
            m_rewards = rewards;
            std::fprintf(m_out, "%d reward-coins %d\n", frame, m_rewards);
        }
    }

private:
    std::FILE* m_out;
    demosaves::tScreenTracer m_screens;
    demopads::tPromptTracer m_prompts;
    demofront::tFrontTracer m_front;
    demogallery::tDancerTracer m_dancers;
    demogallery::tTownTracer m_town;
    demoboss::tBossTracer m_bosses;
    demoduel::tDuelTracer m_duel;
    demoprops::tPropsTracer m_props;
    demofoes::tFoesTracer m_foes;
    demotutor::tTutorTracer m_tutor;
    demoarms::tArmsTracer m_arms;
    democloth::tClothTracer m_cloth{"Cloth"};
    demodialog::tDialogTracer m_dialog;
    demohud::tHudTracer m_hud;
    demodev::tDevTracer m_dev;
    demopaths::tPathsTracer m_paths;
    demoride::tRideTracer m_ride;
    demohero::tHeroTracer m_heroes;
    democharge::tChargeTracer m_charges;
    std::string m_top, m_state;
    std::uint64_t m_campaign = 0;
    const aPlayWorkingData* m_data = nullptr;
    bool m_left = false, m_dead = false, m_coin = false, m_airborne = false, m_gruntThere = false;
    std::int32_t m_coins = 0, m_checkpoint = 0, m_rewards = 0;
    float m_health = 0.0f, m_gruntHealth = 0.0f, m_peak = 0.0f, m_partnerHealth = -1.0f;
    std::pair<int, int> m_power;
};

// -------------------------------------------------------------- the pads

// Port 3's stick carries the frame number of the log replayed while
// planning.
std::uint32_t frameNumberOf(const pl::HostInputFrame& f)
{
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(f.stickX[3])) |
           static_cast<std::uint32_t>(f.stickY[3]) << 15;
}

void numberFrame(pl::HostInputFrame& f, std::uint32_t n)
{
    f.stickX[3] = static_cast<std::int16_t>(n & 0x7fffu);
    f.stickY[3] = static_cast<std::int16_t>(n >> 15);
}

// The host's Remotes on port 0 (and port 1 when attached), holding what the
// planner chose for the frame the host is on; the choice for a frame is
// fixed at its first read.
class tPlanPads : public pl::ForwardingPadSource
{
public:
    tPlanPads(pl::PadSource& host, std::uint8_t attached)
        : pl::ForwardingPadSource(host), m_attached(attached)
    {
        m_choice.attached = attached;
    }
    std::uint32_t read(std::int32_t port, pl::PadStatus* buffer, std::uint32_t maxCount) override
    {
        if (port == 0 && !current().isAttached(0))
            return 0;
        const std::uint32_t n = pl::ForwardingPadSource::read(port, buffer, maxCount);
        // Port 3 numbers the frames; the planning log attaches the others
        // a session plays with.
        if (port >= 3 || n == 0)
            return n;
        const pl::HostInputFrame& f = current();
        // The keyboard is the first Remote's.
        for (std::uint32_t i = 0; i < n; ++i)
            buffer[i] = pl::padMapHostInput(port == 0 ? f.keys : 0u, f.pad(port));
        return n;
    }

    // The Remote as the planner chose it for the frame: attached or not.
    std::int32_t probe(std::int32_t port, std::uint32_t& type) override
    {
        if (port == 0 && !current().isAttached(0))
            return pl::PAD_NO_CONTROLLER;
        return pl::ForwardingPadSource::probe(port, type);
    }
    std::int32_t startInfoQuery(std::int32_t port) override
    {
        if (port == 0 && !current().isAttached(0))
            return pl::PAD_NO_CONTROLLER;
        return pl::ForwardingPadSource::startInfoQuery(port);
    }

    // The following frames without the Remote, until the next choice.
    void detach()
    {
        m_choice = pl::HostInputFrame();
        m_choice.attached = 0;
    }

    // What the following frames hold until the next choice.
    void choose(std::uint32_t buttons, float stickX = 0.0f, float stickY = 0.0f,
                std::uint32_t port1Buttons = 0)
    {
        pl::HostPad pad;
        pad.buttons = buttons;
        pad.stickX = stickX;
        pad.stickY = stickY;
        m_choice = pl::HostInputFrame();
        m_choice.attached = m_attached;
        m_choice.setPad(0, pad);
        m_choice.setPad(1, pl::HostPad{port1Buttons, 0.0f, 0.0f});
    }

    // The following frames hold these buttons on one port, nothing on the
    // others; release() lets go of everything.
    void choosePort(int port, std::uint32_t buttons)
    {
        pl::HostPad pad;
        pad.buttons = buttons;
        release();
        m_choice.setPad(port, pad);
    }
    // The following frames hold these pads on the first two ports.
    void chooseTwo(const pl::HostPad& first, const pl::HostPad& second)
    {
        release();
        m_choice.setPad(0, first);
        m_choice.setPad(1, second);
    }
    void release()
    {
        m_choice = pl::HostInputFrame();
        m_choice.attached = m_attached;
    }
    // The ports attached from now on (bit p: port p).
    void setAttached(std::uint8_t ports)
    {
        m_attached = ports;
        m_choice.attached = ports;
    }

    // The frames chosen so far, with one at rest to end on.
    pl::HostInputLog log() const
    {
        pl::HostInputLog out;
        for (const pl::HostInputFrame& f : m_frames)
            out.append(f);
        pl::HostInputFrame rest;
        rest.attached = m_attached;
        out.append(rest);
        return out;
    }

private:
    const pl::HostInputFrame& current() { return frameFor(frameNumberOf(pl::hostCurrentInput())); }
    const pl::HostInputFrame& frameFor(std::uint32_t n)
    {
        while (m_frames.size() <= n)
            m_frames.push_back(m_choice);
        return m_frames[n];
    }
    std::uint8_t m_attached;
    pl::HostInputFrame m_choice;
    std::vector<pl::HostInputFrame> m_frames;
};

// ------------------------------------------------------------ the planner

// The game with a script after each heartbeat; the script answers whether
// the run is over.
class tGame : public aQuorvel
{
public:
    bool onHeartBeat() override
    {
        const bool quit = aQuorvel::onHeartBeat();
        demoframes::heartbeat();
        if (demoframes::framesWaited() > 0)
            std::fprintf(traceOut, "%d waited %d\n", frame(), demoframes::framesWaited());
        return quit || (script && script(*this));
    }
    // The end of the run, traced (exittrace.h) in its last frame.
    void onKill() override
    {
        demoexit::traceExit(traceOut, demoframes::lastFrame());
        demoexit::traceGameSystems(traceOut, demoframes::lastFrame(), getGameEngine());
        aQuorvel::onKill();
        demoexit::traceGameSystems(traceOut, demoframes::lastFrame(), getGameEngine());
    }
    // The frame the game is in (traceclock.h): the retraces so far, counted
    // on across a restart (a game run again in the same process), so the
    // trace numbers one session as the host numbers its pictures and its
    // input log.
    static int frame() { return demoframes::now(); }
    std::function<bool(tGame&)> script;
    static inline std::FILE* traceOut = stdout;
};

class tPlanner
{
public:
    tPlanner(tPlanPads& pads, bool wholeDemo, bool shortest, long file)
        : m_pads(pads), m_wholeDemo(wholeDemo), m_shortest(shortest), m_file(file)
    {
    }

    // Chooses the next frame's input; true once the session is over.
    bool step(tGame& g)
    {
        ++m_phaseFrames;
        aGameEngine& engine = g.getGameEngine();
        if (g.frame() > FRAME_LIMIT)
            return fail("the frame limit was reached");
        aPlayWorkingData* data = playing(engine);
        aAvatar* bolt = boltIn(data);
        aAvatar* grunt = gruntIn(data);
        switch (m_phase)
        {
        case MENUS:
            // A on the title, the load screen and its message, and the main
            // menu's Play; the level when its play state shows Bolt.
            if (bolt && m_wholeDemo)
            {
                next(m_dialogRoute  ? TO_DIALOG
                     : m_padRoute   ? PADS
                     : m_coinsRoute ? COIN_FIRST
                     : m_shortest   ? SHORTEST
                                    : RUN);
                break;
            }
            if (pressOnScreens(engine) && !m_wholeDemo)
                next(SCREENS_DONE);
            break;
        case RUN:
            // North between the crates, jumping once on the way.
            if (!bolt)
                return fail("the level left the screen");
            if (!m_jumped && bolt->getPosition().y > 1.0f)
            {
                m_jumped = true;
                m_jumpFrames = 8;
            }
            if (steerRoute(data, bolt,
                           {{0.0f, 5.0f}, {1.6f, 7.5f}, {4.5f, 10.5f}, {4.5f, 17.0f}, {3.0f, 18.5f}}))
                next(TO_CHECKPOINT);
            break;
        case PADS:
        {
            // The Remote away and back, the prompts answered (padplan.h);
            // then the screens to the main menu.
            demopads::eAct act = demopads::REST;
            if (!demopads::padStepAt(m_phaseFrames - 1, act))
            {
                m_pads.choose(0);
                next(SCREENS);
            }
            else if (act == demopads::GONE)
                m_pads.detach();
            else
                m_pads.choose(demopads::buttonsOf(act));
            break;
        }
        case SHORTEST:
            // North between the crates and past the grunt on its east
            // side, then west along the north wall to the end.
            if (!bolt)
                return fail("the level left the screen");
            if (steerRoute(data, bolt, {{0.0f, 5.0f}, {1.6f, 7.5f}, {4.5f, 10.5f}, {4.5f, 17.0f}}))
                next(TO_END);
            break;
        case TO_CHECKPOINT:
            if (!bolt)
                return fail("the level left the screen");
            steer(data, bolt, 3.0f, 18.5f, 0.25f);
            if (data->getLevelData()->m_currentCheckpoint != aCheckpoint::INVALID_CHECKPOINT_NUMBER)
                next(INTO_REACH);
            break;
        case INTO_REACH:
            // Within the grunt's reach, not striking back, until it has
            // killed him.
            if (!bolt || !grunt)
                return fail("the level left the screen before Bolt died");
            if (bolt->isDead())
            {
                m_died = data;
                m_left = false;
                m_pads.choose(0);
                next(DEAD);
                break;
            }
            steerTo(data, bolt, grunt->getPosition(), 1.2f);
            if (m_phaseFrames > 2400)
                return fail("the grunt did not kill Bolt");
            break;
        case DEAD:
            // Until the act has started again (its play state left the top
            // once).
            m_pads.choose(0);
            m_left = m_left || !data;
            if (data && bolt && (data != m_died || m_left))
            {
                if (m_coinsRoute)
                    levelInformationThen(FIGHT_STEP);
                else
                    next(FIGHT_STEP);
            }
            if (m_phaseFrames > 1200)
                return fail("the act did not start again");
            break;
        case FIGHT_STEP:
            // Just outside the grunt's reach (2) and inside his swing's
            // (2.5), facing it, still.
            if (!bolt)
                return fail("the level left the screen in the fight");
            if (!grunt || grunt->isDead())
            {
                m_pads.choose(0);
                next(GRUNT_FALLING);
                break;
            }
            {
                kVectorF3 gap = grunt->getPosition() - bolt->getPosition();
                gap.z = 0.0f;
                steerTo(data, bolt, grunt->getPosition(), 2.35f);
                if (gap.length() <= 2.55f && m_phaseFrames > 10 && stateOf(bolt) == "Ground")
                    next(SWING);
            }
            if (m_phaseFrames > 900)
                return fail("Bolt did not come within his swing's reach");
            break;
        case SWING:
            // B, the front attack, held for three frames.
            m_pads.choose(m_phaseFrames <= 3 ? static_cast<std::uint32_t>(pl::HOST_PAD_B) : 0u);
            if (m_phaseFrames > 3 && stateOf(bolt) != "Attack")
                next(RECOVER);
            if (m_phaseFrames > 240)
                return fail("the swing did not end");
            break;
        case RECOVER:
            // Past the grunt's half second without harm after a blow.
            m_pads.choose(0);
            if (m_phaseFrames >= 40)
                next(++m_swings < 12 ? FIGHT_STEP : GRUNT_FALLING);
            break;
        case GRUNT_FALLING:
            m_pads.choose(0);
            if (data && rewardCoinsIn(data) > 0)
            {
                m_rewardCoinsBefore = coinsOf(data);
                next(TO_REWARD);
                break;
            }
            if (!grunt)
                next(TO_COIN);
            if (m_phaseFrames > 900)
                return fail("the grunt did not leave the level");
            break;
        case TO_REWARD:
        {
            // The coin the grunt leaves, wherever it bounced to, before it
            // goes (it lies for ten seconds).
            if (!bolt)
                return fail("the level left the screen");
            kVectorF3 coin;
            if (rewardCoinsIn(data, &coin) == 0)
            {
                if (coinsOf(data) <= m_rewardCoinsBefore)
                    return fail("the grunt's coin was not taken");
                next(GRUNT_FALLING);
                break;
            }
            steer(data, bolt, coin.x, coin.y, 0.1f);
            break;
        }
        case TO_COIN:
            if (!bolt)
                return fail("the level left the screen");
            steer(data, bolt, 0.0f, 9.5f, 0.3f);
            if (!coinIn(data))
                next(TO_END);
            if (m_phaseFrames > 900)
                return fail("the coin was not taken");
            break;
        case TO_DIALOG:
            // West, south of the statue and the grunt, north and into the
            // corner's dialog zone; then still until its lines have been
            // said.
            if (!bolt)
                return fail("the level left the screen");
            if (steerRoute(data, bolt, {{-11.0f, -0.5f}, {-11.0f, 10.0f}, {-17.5f, 13.5f}}))
                next(LISTEN);
            if (m_phaseFrames > 900)
                return fail("Bolt did not reach the dialog zone");
            break;
        case LISTEN:
            m_pads.choose(0);
            if (m_phaseFrames > 60 && dialogSaid())
                next(SCREENS_DONE);
            if (m_phaseFrames > 3600)
                return fail("the dialog did not end");
            break;
        case TO_END:
            // The end zone lies along the north wall in the north-west.
            if (!data)
            {
                m_pads.choose(0);
                next(m_coinsRoute ? RESULTS : SCREENS);
                break;
            }
            steerRoute(data, bolt, {{-14.0f, 17.0f}, {-14.0f, 19.9f}});
            if (m_phaseFrames > 1500)
                return fail("the act did not end");
            break;
        case COIN_FIRST:
            // North between the crates onto the coin.
            if (!bolt)
                return fail("the level left the screen");
            steer(data, bolt, 0.0f, 10.0f, 0.3f);
            if (!coinIn(data))
            {
                m_pads.choose(0);
                levelInformationThen(EAST_OF_THE_GRUNT);
            }
            if (m_phaseFrames > 900)
                return fail("the coin was not taken");
            break;
        case EAST_OF_THE_GRUNT:
            // Round the grunt on its east side, then to the checkpoint.
            if (!bolt)
                return fail("the level left the screen");
            if (steerRoute(data, bolt, {{4.5f, 10.5f}, {4.5f, 17.0f}}))
                next(TO_CHECKPOINT);
            if (m_phaseFrames > 900)
                return fail("Bolt did not get past the grunt");
            break;
        case INFORMATION:
        {
            // The in-game menu's Level information and back (storyroute.h).
            std::uint32_t buttons[2] = {0, 0};
            const bool over = m_information->step(engine, buttons);
            m_pads.choose(buttons[0]);
            if (over && !m_information->error.empty())
                return fail(m_information->error.c_str());
            if (over)
                next(m_afterInformation);
            break;
        }
        case RESULTS:
            // The results on screen for a second, and the session ends.
            m_pads.choose(0);
            if (auto* results = dynamic_cast<aPostGameState*>(engine.getTop());
                results && results->isPresentationLoaded() && ++m_resultsFrames >= 60)
                return true;
            if (m_phaseFrames > 1200)
                return fail("the results did not show");
            break;
        case SCREENS:
            if (pressOnScreens(engine))
                next(SCREENS_DONE);
            if (m_phaseFrames > 1800)
                return fail("the main menu did not come back");
            break;
        case SCREENS_DONE:
            m_pads.choose(0);
            return m_phaseFrames >= 30;
        }
        if (m_jumpFrames > 0)
        {
            // The jump, A, over whatever the stick does.
            --m_jumpFrames;
            m_pads.choose(pl::HOST_PAD_A, m_stickX, m_stickY);
        }
        return false;
    }

    std::string error;
    // The "padplay" route in the level instead of a run.
    bool m_padRoute = false;
    // "dialog": into the dialog zone instead of a run.
    bool m_dialogRoute = false;
    // "decline": the save screen declined; "keep": its overwrite question
    // answered No, then declined (savescreens.h).
    bool m_decline = false, m_keep = false;
    // "retry": the save screen's answers read from what it asks
    // (saveretry.h).
    bool m_retry = false;
    // "coins": the placed coin first, Level information looked at, past
    // the grunt to the checkpoint, and again after the restart.
    bool m_coinsRoute = false;

private:
    enum ePhase
    {
        MENUS,
        RUN,
        SHORTEST,
        PADS,
        TO_CHECKPOINT,
        INTO_REACH,
        DEAD,
        FIGHT_STEP,
        SWING,
        RECOVER,
        GRUNT_FALLING,
        TO_REWARD,
        TO_COIN,
        TO_END,
        TO_DIALOG,
        LISTEN,
        SCREENS,
        SCREENS_DONE,
        COIN_FIRST,
        EAST_OF_THE_GRUNT,
        INFORMATION,
        RESULTS
    };

    void next(ePhase p)
    {
        m_phase = p;
        m_phaseFrames = 0;
        m_waypoint = 0;
    }

    // The in-game menu's Level information, then the phase given.
    void levelInformationThen(ePhase after)
    {
        m_information = std::make_unique<demostory::tRoute>(demostory::levelInformation());
        m_afterInformation = after;
        next(INFORMATION);
    }

    bool fail(const char* why)
    {
        error = why;
        return true;
    }

    // Nothing queued and no voice held: the last line has been said (its
    // subtitles still fading).
    static bool dialogSaid()
    {
        const aDialogSystem* dialog = aDialogSystem::get();
        return !dialog || (dialog->getQueueCount() == 0 && dialog->isDialogStreamFree());
    }

    // A held for six frames of every forty on a presentation that has
    // shown for half a second; answers true once the main menu has shown
    // (after a screen before it).
    bool pressOnScreens(aGameEngine& engine)
    {
        aGameState* top = engine.getTop();
        if (top != m_lastTop)
        {
            m_lastTop = top;
            m_topFrames = 0;
        }
        ++m_topFrames;
        auto* screen = dynamic_cast<aBaseUiFaceState*>(top);
        const bool shown = screen && screen->isPresentationLoaded() && m_topFrames > 30;
        if (shown && dynamic_cast<aMainMenuState*>(screen) && (m_phase == SCREENS || !m_wholeDemo))
        {
            m_pads.choose(0);
            return true;
        }
        // On the load screen, Down to the file to pick before A.
        const aLoadState* load = demosaves::loadScreenOn(engine);
        const bool down = load && demosaves::highlightedFile(*load) < m_file;
        std::uint32_t press =
            down ? static_cast<std::uint32_t>(pl::HOST_PAD_DOWN) : static_cast<std::uint32_t>(pl::HOST_PAD_A);
        // "decline" and "keep": the save screen's answers in turn
        // (savescreens.h).
        if ((m_decline || m_keep) && dynamic_cast<aSaveState*>(screen))
        {
            const int step = (m_topFrames - 31) / 40;
            const std::uint32_t* steps = m_keep ? demosaves::KEEP_STEPS : demosaves::DECLINE_STEPS;
            const int count = static_cast<int>(m_keep ? std::size(demosaves::KEEP_STEPS)
                                                      : std::size(demosaves::DECLINE_STEPS));
            press = step >= 0 && step < count ? steps[step] : 0u;
        }
        if (m_retry)
            if (const auto* save = dynamic_cast<const aSaveState*>(screen))
                press = m_retryAnswers.answer(*save);
        m_pads.choose(shown && m_topFrames % 40 < 6 ? press : 0u);
        return false;
    }

    // The stick that runs Bolt towards (x, y) at full speed: the level's
    // direction through the camera's forward and right axes.
    void steerDirection(aPlayWorkingData* data, float dx, float dy, float push)
    {
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < 1e-6f)
        {
            m_pads.choose(0);
            return;
        }
        const demostick::tStick stick = demostick::along(data->m_level.getCamera(0), dx, dy);
        m_stickX = push * stick.h;
        m_stickY = push * stick.v;
        m_pads.choose(0, m_stickX, m_stickY);
    }

    // Towards (x, y); true (the stick at rest) once within `within`.
    bool steer(aPlayWorkingData* data, aAvatar* bolt, float x, float y, float within)
    {
        const kVectorF3 p = bolt->getPosition();
        const float dx = x - p.x, dy = y - p.y;
        if (std::sqrt(dx * dx + dy * dy) < within)
        {
            m_stickX = m_stickY = 0.0f;
            m_pads.choose(0);
            return true;
        }
        steerDirection(data, dx, dy, 1.0f);
        return false;
    }

    // Towards a point until `distance` from it, slowing on the last unit.
    void steerTo(aPlayWorkingData* data, aAvatar* bolt, const kVectorF3& to, float distance)
    {
        kVectorF3 gap = to - bolt->getPosition();
        gap.z = 0.0f;
        const float d = gap.length();
        if (d <= distance)
        {
            m_stickX = m_stickY = 0.0f;
            m_pads.choose(0);
            return;
        }
        steerDirection(data, gap.x, gap.y, std::min(1.0f, std::max(0.5f, d - distance)));
    }

    // Through the points in turn, passing each within half a unit; true at
    // the last.
    bool steerRoute(aPlayWorkingData* data, aAvatar* bolt,
                    std::initializer_list<std::pair<float, float>> route)
    {
        const auto* points = route.begin();
        const int last = static_cast<int>(route.size()) - 1;
        while (m_waypoint < last &&
               steer(data, bolt, points[m_waypoint].first, points[m_waypoint].second, 0.5f))
            ++m_waypoint;
        return steer(data, bolt, points[m_waypoint].first, points[m_waypoint].second, 0.25f);
    }

    tPlanPads& m_pads;
    bool m_wholeDemo, m_shortest;
    long m_file;
    ePhase m_phase = MENUS;
    int m_phaseFrames = 0, m_waypoint = 0, m_topFrames = 0, m_jumpFrames = 0, m_swings = 0;
    std::int32_t m_rewardCoinsBefore = 0;
    bool m_jumped = false, m_left = false;
    const aGameState* m_lastTop = nullptr;
    const aPlayWorkingData* m_died = nullptr;
    demosaves::tRetryAnswers m_retryAnswers;
    std::unique_ptr<demostory::tRoute> m_information;
    ePhase m_afterInformation = MENUS;
    int m_resultsFrames = 0;
    float m_stickX = 0.0f, m_stickY = 0.0f;
};

} // namespace

#include "tools/demoplan/frontend.h"
#include "tools/demoplan/creditsroute.h"

namespace
{

int usage()
{
    std::fprintf(
        stderr,
        "usage: demoplan play|coins|load|save|decline|keep|retry|padplay|dialog OUT.qvil [--file 1|2|3] "
        "[host options]\n"
        "       demoplan story|story-ask|extras|battle|battle4|heroes|credits|cheats OUT.qvil [host options]\n"
        "       demoplan gallery OUT.qvil --act=REF [host options]\n"
        "       demoplan trace LOG.qvil [--audio-wav=OUT.wav] [host options]\n"
        "       demoplan press OUT.qvil FRAMES [--pads N] [FRAME:BUTTON[+BUTTON...] ...]\n");
    return 2;
}

// The saved-state hash after the last frame.
std::uint64_t g_saved = 0;

// At the end of a replay, which powers off from inside the game's loop.
void report(const char* how)
{
    std::printf("saved-state %016llx\n", static_cast<unsigned long long>(g_saved));
    std::printf("demoplan: %s after %u frames; %s.\n", how, pl::viGetRetraceCount(), pl::hostStopReason());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string act = demogallery::takeActOption(argc, argv);
    const std::string wav = demoaudio::takeWavOption(argc, argv);
    if (argc < 3)
        return usage();
    const std::string mode = argv[1], file = argv[2];
    if (mode == "press")
        return demofront::writePressLog(argc, argv);
    const bool galleryRoute = mode == "gallery";
    if (galleryRoute == act.empty())
        return usage();
    demogallery::tGallerySession gallery(act);
    demostory::tRoute story(demostory::route(mode));
    const bool storyRoute = !demostory::route(mode).empty();
    const bool battles = mode == "battle" || mode == "heroes";
    const bool fourPlayers = mode == "battle4";
    const bool route = mode == "extras" || battles || fourPlayers || mode == "credits" || mode == "cheats";
    const bool dialogRoute = mode == "dialog";
    const bool plan = mode == "play" || mode == "coins" || mode == "load" || mode == "save" ||
                      mode == "padplay" || dialogRoute || mode == "decline" || mode == "keep" ||
                      mode == "retry" || storyRoute || route || galleryRoute;
    if (!plan && mode != "trace")
        return usage();
    // The story's routes have a second Remote, on port 1, from the start;
    // the battle plays with three, or four.
    const std::uint8_t attached = storyRoute ? 0x3 : battles ? 0x7 : fourPlayers ? 0xF : 0x1;

    // The log the host replays: the one traced, or, when planning, one that
    // keeps the Remote attached and numbers its frames.
    std::string replayed = file;
    if (plan)
    {
        replayed = file + ".planning";
        pl::HostInputLog numbered;
        for (std::uint32_t i = 0; i < FRAME_LIMIT + 100; ++i)
        {
            pl::HostInputFrame f;
            f.attached = attached;
            numberFrame(f, i);
            numbered.append(f);
        }
        std::string error;
        if (!numbered.writeFile(replayed, error))
        {
            std::fprintf(stderr, "demoplan: %s\n", error.c_str());
            return 1;
        }
    }
    int hostFrom = 3;
    long chosenFile = 1;
    if (plan && argc > 4 && std::string(argv[3]) == "--file")
    {
        chosenFile = std::strtol(argv[4], nullptr, 10);
        if (chosenFile < 1 || chosenFile > 3)
            return usage();
        hostFrom = 5;
    }
    std::vector<std::string> args = {argv[0]};
    for (int i = hostFrom; i < argc; ++i)
        args.push_back(argv[i]);
    args.insert(args.end(), {"--headless", "--replay-input", replayed});
    std::vector<char*> hostArgv;
    for (std::string& a : args)
        hostArgv.push_back(a.data());
    hostArgv.push_back(nullptr);
    std::vector<std::string> rest;
    const int status = pl::hostStart(static_cast<int>(args.size()), hostArgv.data(), nullptr, rest, report);
    if (status >= 0)
        return status;
    kSystem::srand(pl::HOST_FIXED_SEED);
    pl::hostSetStateHash(&aStateHashOfRunningGame);

    tPlanPads pads(pl::padGetSource(), attached);
    if (plan)
        pl::padSetSource(&pads);
    const demoduel::tMotorWatch motors(pl::padGetSource());
    tTracer tracer(plan ? stderr : stdout);
    demoaudio::tAudioTracer audio(wav);
    tGame::traceOut = plan ? stderr : stdout;
    demostory::tTracer frontEnd(plan ? stderr : stdout);
    frontend::tTracer frontTracer(plan ? stderr : stdout);
    const bool saves = mode == "save" || mode == "decline" || mode == "keep" || mode == "retry";
    tPlanner planner(pads, mode != "load", saves, chosenFile);
    planner.m_padRoute = mode == "padplay";
    planner.m_coinsRoute = mode == "coins";
    planner.m_dialogRoute = dialogRoute;
    bool subtitleSet = false, actChosen = false, listened = false, cheatsSet = false;
    demostory::tRoute toAct(demogallery::fromMainMenu("G3ANIM"));
    demostory::tRoute leaveAct(demostory::swingMuteAndQuit());
    planner.m_decline = mode == "decline";
    planner.m_keep = mode == "keep";
    planner.m_retry = mode == "retry";
    frontend::tRoute frontRoute(pads,
                                mode == "battle"        ? frontend::battleRoute()
                                : fourPlayers           ? frontend::fourPlayersRoute()
                                : mode == "heroes"      ? frontend::heroesRoute()
                                : mode == "credits"     ? frontend::creditsRoute()
                                : mode == "cheats"      ? frontend::cheatsRoute(true)
                                : dialogRoute           ? frontend::subtitleRoute()
                                : gallery.cheatsFirst() ? frontend::cheatsRoute()
                                                        : frontend::extrasRoute(),
                                mode == "credits", battles,
                                std::vector<int>{mode == "heroes" ? frontend::HEROES_HUNTER : 0});

    ktArray<kString> gameArgs;
    for (const std::string& a : rest)
        gameArgs.add(kString(a.c_str()));
    // One run of the game, as kApplicationCreate runs it; a restart runs it
    // again (pl::hostRunGame).
    std::function<void()> run = [&]
    {
        kErrorSystem::create();
        ktSingleton<kApplication>::replace<tGame>(*kMemorySystem::get().getDefaultHeap(), 16);
        auto* game = static_cast<tGame*>(ktSingleton<kApplication>::get());
        if (game)
            game->script = [&](tGame& g)
            {
                tracer.see(g.getGameEngine(), g.frame());
                audio.see(findPlayState(g.getGameEngine()), g.frame(), tGame::traceOut);
                frontEnd.see(g.getGameEngine(), g.frame());
                frontTracer.see(g.getGameEngine(), g.frame());
                g_saved = aSavedStateHashOf(g.getGameEngine());
                if (route)
                    return frontRoute.step(g.getGameEngine(), planner.error);
                // "dialog": the subtitle switch first, then to the act and
                // the planner.
                if (dialogRoute && !subtitleSet)
                {
                    subtitleSet = frontRoute.step(g.getGameEngine(), planner.error);
                    return !planner.error.empty();
                }
                if (dialogRoute && !actChosen)
                {
                    std::uint32_t buttons[2] = {0, 0};
                    actChosen = toAct.step(g.getGameEngine(), buttons);
                    pads.choose(buttons[0]);
                    planner.error = toAct.error;
                    return !planner.error.empty();
                }
                // Then into the dialog zone with the planner and, once the
                // lines have been said, a swing, the music off and out of
                // the act.
                if (dialogRoute && !listened)
                {
                    listened = planner.step(g);
                    return !planner.error.empty();
                }
                if (dialogRoute)
                {
                    std::uint32_t buttons[2] = {0, 0};
                    const bool over = leaveAct.step(g.getGameEngine(), buttons);
                    pads.choose(buttons[0]);
                    if (over && !leaveAct.error.empty())
                        planner.error = leaveAct.error;
                    return over;
                }
                // An act that wants cheats: the cheat screen first.
                if (galleryRoute && gallery.cheatsFirst() && !cheatsSet)
                {
                    cheatsSet = frontRoute.step(g.getGameEngine(), planner.error);
                    return !planner.error.empty();
                }
                if (galleryRoute)
                {
                    std::uint32_t buttons = 0;
                    float stickX = 0.0f, stickY = 0.0f;
                    const bool over = gallery.step(g.getGameEngine(), buttons, stickX, stickY);
                    pads.choose(buttons, stickX, stickY);
                    if (over && !gallery.error.empty())
                        planner.error = gallery.error;
                    return over;
                }
                if (storyRoute)
                {
                    std::uint32_t buttons[2] = {0, 0};
                    float stick[2] = {0.0f, 0.0f};
                    const bool over = story.step(g.getGameEngine(), buttons, stick);
                    pads.choose(buttons[0], stick[0], stick[1], buttons[1]);
                    if (over && !story.error.empty())
                        planner.error = story.error;
                    return over;
                }
                return plan && planner.step(g);
            };
        if (game && game->initialise(gameArgs))
        {
            game->mainLoop();
            game->kill();
            demoexit::traceEngineSystems(tGame::traceOut, demoframes::lastFrame());
        }
        // A session the planner ended asks for no way out: it ends here.
        if (std::string(demoexit::exitName()) == "none")
            report("ended");
        kErrorSystem::get()->onApplicationExit();
        ktSingleton<kApplication>::destroy();
        kErrorSystem::destroy();
    };
    pl::hostRunGame([](void* r) { (*static_cast<std::function<void()>*>(r))(); },
                    [](void*) { kApplication::releaseLeftAtExit(); }, &run);
    pl::hostStop();
    std::string wavError;
    if (!audio.write(wavError))
    {
        std::fprintf(stderr, "demoplan: %s\n", wavError.c_str());
        return 1;
    }

    if (!plan)
        return 0;
    std::remove(replayed.c_str());
    std::string error;
    if (!planner.error.empty())
    {
        // What was pressed up to the failure, to replay and look at.
        if (pads.log().writeFile(file + ".failed", error))
            std::fprintf(stderr, "demoplan: the presses so far are in %s.failed\n", file.c_str());
        std::fprintf(stderr, "demoplan: %s (at frame %u)\n", planner.error.c_str(), pl::viGetRetraceCount());
        return 1;
    }
    if (!pads.log().writeFile(file, error))
    {
        std::fprintf(stderr, "demoplan: %s\n", error.c_str());
        return 1;
    }
    std::printf("demoplan: wrote %s\n", file.c_str());
    return 0;
}
