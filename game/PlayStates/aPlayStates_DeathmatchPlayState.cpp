/*
 * Runs a battle match on top of the base play state. Avatar deaths arrive as gameplay events,
 * which queue a respawn and count a kill; tick then works off the queue and the match clock. Both
 * the score limit and the clock end in startFinish, which only starts a countdown; tick runs that
 * down and calls endMatch, which names the winner and completes the level. initialise has to
 * succeed first, because it registers the listener and sets the act handler, spawn points and time
 * limit.
 */
#include "game/PlayStates/aPlayStates_DeathmatchPlayState.h"

#include <cmath>
#include <cstdio>

#include "engine/External/kExternal_System.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"

TESSAN_DEFINE_TYPEINFO(aDeathmatchPlayState, aPlayState)

namespace
{
// Index floor(count * r / 32767) of a random r, limited to the last index.
std::int32_t ADPS_randomIndex(std::int32_t count)
{
    // An r of 32767 gives count itself, one past the end: with 5 entries it yields 5 and is pulled
    // back to 4. The count must be at least 1, since 0 would return -1; findSpawnPoint tests for
    // an empty list first.
    std::int32_t index =
        static_cast<std::int32_t>(std::floor(static_cast<double>(count) * kSystem::rand() / 32767.0));
    return index >= count ? count - 1 : (index < 0 ? 0 : index);
}
} // namespace

const kToken aDeathmatchPlayState::GAMEPLAY_EVENT_AVATAR_DEATH("event_avatarDeath");
const kToken aDeathmatchPlayState::FUNCNAME_MESSAGE_RESPAWN("message_respawn");
const kToken aDeathmatchPlayState::FUNCNAME_MESSAGE_PLAYER_STRAFING("message_playerStrafing");
const kToken aDeathmatchPlayState::FUNCNAME_CLOCK_ACTIVATE("message_clockActivate");
const kToken aDeathmatchPlayState::FUNCNAME_CLOCK_TEXT_SET("message_clockTextSet");
const kToken aDeathmatchPlayState::SOUND_CUE_CLOCK_BLEEP("CLOCK_BLEEP");
const kTokenPath aDeathmatchPlayState::END_GAME_MUSIC("MUSIC\\STINGS\\STING1");

aCheckpoint* aDeathmatchCheckpointManager::findSpawnPoint()
{
    if (!m_system)
        return nullptr;
    // The checkpoint numbers are read on the first call, not in initialise, and only once;
    // checkpoints added later are not picked up.
    if (!m_filled)
    {
        m_filled = true;
        for (std::int32_t i = 0; i < m_system->getCheckpointCount(); ++i)
            m_free.add(i);
    }
    if (m_free.isEmpty())
        return nullptr;
    const std::int32_t index = ADPS_randomIndex(m_free.getCount());
    const std::int32_t number = m_free[index];
    m_free.remove(m_free.begin() + index);
    m_used.add(number);
    // Refilling as soon as the last number is taken keeps m_free from being empty between calls,
    // unless there are no checkpoints at all. With 3 checkpoints the third call starts the new
    // round, so the fourth may return the same point as the third.
    if (m_free.isEmpty())
    {
        m_free = m_used;
        m_used.clear();
    }
    return m_system->getCheckpoint(number);
}

aDeathmatchPlayState::aDeathmatchPlayState()
{
    kABCHeap& heap = getHeap();
    registerMessage(FUNCNAME_MESSAGE_PLAYER_STRAFING,
                    ktMessageFunc(this, &aDeathmatchPlayState::message_playerStrafing, heap));
}

aDeathmatchPlayState::~aDeathmatchPlayState()
{
    // m_listening is set only after the registration, so a state whose initialise failed does not
    // unregister itself. Likewise m_handler is then still null and nothing is reported below.
    if (m_listening && getWorkingData())
        level().unregisterGameplayEventListener(*this);
    // Once, with the real outcome: a match that never ended (a quit, a
    // failed load) was not completed.
    if (m_handler && !m_reported)
    {
        aiActHandler::tActCompleteData record;
        record.name = kString(getName().str());
        record.completed = false;
        m_reported = true;
        m_handler->setActComplete(record);
    }
    tearDown();
}

bool aDeathmatchPlayState::initialise(aLevelWorkingData& levelData, aPlayOptions& options, aGameEngine& engine,
                                      aiActHandler& actHandler)
{
    // The base goes first: the lines below use the working data and the level, and a failure must
    // leave m_handler and m_listening unset for the destructor.
    if (!aPlayState::initialise(levelData, options, engine, actHandler))
        return false;
    m_handler = &actHandler;
    level().registerGameplayEventListener(*this);
    m_listening = true;
    m_spawnPoints.initialise(getWorkingData()->m_checkpointSystem);
    m_matchTimeLeft = options.getLevelOptions().m_battleTimeLimit;
    aiGamePlayEventRecorder& recorder = levelData.getGameData().getRecorder();
    recorder.setShouldAwardAchievements(true);
    recorder.setShouldRevertToCheckpointOnDeath(false);
    return true;
}

void aDeathmatchPlayState::onLevelComplete()
{
    // The base reports the act as completed; nothing is reported after it.
    m_reported = true;
    aPlayState::onLevelComplete();
}

void aDeathmatchPlayState::postLevelLoadCallback()
{
    // One entry per player, drawn from the same pool as later respawns. Points repeat only when
    // there are more players than checkpoints; without checkpoints the entries are null.
    ktArray<aCheckpoint*> points;
    const std::int32_t players = getOptions()->getLevelOptions().m_players.getPlayerCount();
    for (std::int32_t i = 0; i < players; ++i)
        points.add(m_spawnPoints.findSpawnPoint());
    getPlayerManager().setupPlayers(points);
    aPlayState::postLevelLoadCallback();
}

std::int32_t aDeathmatchPlayState::getKills(std::int32_t player) const
{
    const auto* found = m_kills.find(player);
    return found != m_kills.end() ? found->data() : 0;
}

void aDeathmatchPlayState::startFinish()
{
    getMusicManager().playSpecificTrack(END_GAME_MUSIC);
    m_finishTimeLeft = FINISH_SECONDS;
    const std::int32_t players = level().getLogicalPlayerCount();
    for (std::int32_t n = 0; n < players; ++n)
        getHud().putTextInViewport(n, aHudLayoutType::tLocation::MIDDLE_CENTRE, getHud().getBattleCompleteText(),
                                   BATTLE_COMPLETE_TEXT_SECONDS);
}

void aDeathmatchPlayState::receiveGameplayEvent(const kToken& event, std::int32_t first, std::int32_t second)
{
    if (event != GAMEPLAY_EVENT_AVATAR_DEATH || !getWorkingData())
        return;
    const kGameObjectManager& objects = level().getGameObjectManager();
    const kGameObject* killerObject = first == -1 ? nullptr : objects.getGameObject(first);
    const kGameObject* deadObject = second == -1 ? nullptr : objects.getGameObject(second);
    const std::int32_t killer = killerObject ? level().getLogicalPlayerNumberFromGameObject(*killerObject) : -1;
    const std::int32_t dead = deadObject ? level().getLogicalPlayerNumberFromGameObject(*deadObject) : -1;
    if (dead == -1)
        return;
    // Queued before the killer is looked at, so suicides and deaths without a killing player
    // respawn too.
    m_respawns.add(ktPair<std::int32_t, float>(dead, DEFAULT_RESPAWN_TIME));
    if (killer == -1 || killer == dead)
        return;
    auto* entry = m_kills.find(killer);
    if (entry == m_kills.end())
        entry = m_kills.insert(killer, 0);
    const std::int32_t kills = ++entry->data();
    // A limit of 0 or less means no score limit. With a limit of 10 the tenth kill starts the
    // finish.
    const std::int32_t limit = getOptions()->getLevelOptions().m_battleScoreLimit;
    if (limit > 0 && kills >= limit)
        startFinish();
}

void aDeathmatchPlayState::onPlayerDeath(std::int32_t player)
{
    message_putTextInViewportRespawn(player);
    aPlayState::onPlayerDeath(player);
}

void aDeathmatchPlayState::tick(float seconds, aGameEngine& engine)
{
    // The match's time is play time: it stands still with the level, behind
    // the in-game menu and behind the controller and quit prompts too, so
    // that a lost Remote costs nobody seconds or a respawn.
    const bool paused =
        isIngameMenuActive() || (!isNetworkPlay() && (isControllerPromptShowing() || isQuitPromptShowing()));
    if (!paused && m_finishTimeLeft > 0.0f)
    {
        // The finish is counted in unscaled time and only afterwards is the tick slowed. The 3.9 s
        // therefore pass in full, while the level, respawns and clock advance by about 1.17 s.
        m_finishTimeLeft -= seconds;
        if (m_finishTimeLeft <= 0.0f)
            endMatch();
        seconds *= FINISH_SLOW_MOTION;
    }
    aPlayState::tick(seconds, engine);
    // The menu is asked for again because paused was worked out before the base tick, and a menu
    // opened during that tick must stop the timers as well.
    if (!isIngameMenuActive() && !paused && !wasLastTickPaused())
    {
        updatePlayerSpawning(seconds);
        updateGameTimer(seconds);
    }
}

void aDeathmatchPlayState::updatePlayerSpawning(float seconds)
{
    // The index moves on only when an entry stays; after a removal the next entry has slid into
    // the same place.
    for (std::int32_t i = 0; i < m_respawns.getCount();)
    {
        ktPair<std::int32_t, float>& entry = m_respawns[i];
        entry.second -= seconds;
        if (entry.second > 0.0f)
        {
            ++i;
            continue;
        }
        // Copied out before the removal, after which the reference no longer names this entry. The
        // entry is gone even if the player or its object turns out to be missing, so a respawn is
        // not retried.
        const std::int32_t player = entry.first;
        m_respawns.remove(m_respawns.begin() + i);
        aCheckpoint* point = m_spawnPoints.findSpawnPoint();
        aiPlayer* asPlayer = getPlayerManager().getPlayer(true, player);
        kGameObject* object = getPlayerManager().getPlayerAsGameObject(true, player);
        if (!asPlayer || !object)
            continue;
        kMessageVariantArray args;
        if (point)
        {
            asPlayer->spawnTeleportEffect();
            args.add(point->getSpawnPosition(0));
            args.add(point->getPlayerFaceDirection());
        }
        else
        {
            // Without a spawn point the player comes back where the object is, facing along
            // negative z. The arguments keep the same order in both cases: position, then facing.
            args.add(object->getPosition());
            args.add(kVectorF3(0.0f, 0.0f, -1.0f));
        }
        object->processMessage(FUNCNAME_MESSAGE_RESPAWN, args);
        asPlayer->spawnTeleportEffect();
    }
}

kString aDeathmatchPlayState::clockText(float secondsLeft)
{
    // The factor is a sixtieth and both casts drop the fraction: 125.7 s gives 2 minutes and 125 %
    // 60 = 5 seconds, shown as "2:05".
    const int minutes = static_cast<int>(secondsLeft * 0.016666668f);
    const int seconds = static_cast<int>(secondsLeft) % 60;
    char text[32];
    if (seconds < 10)
        std::snprintf(text, sizeof text, "%d:0%1d", minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%d:%2d", minutes, seconds);
    return kString(text);
}

void aDeathmatchPlayState::updateGameTimer(float seconds)
{
    // Zero or less means a match without a time limit or a clock that has run out. Either way no
    // clock events are sent, and the clock cannot start the finish a second time.
    if (m_matchTimeLeft <= 0.0f)
        return;
    const float previous = std::floor(m_matchTimeLeft);
    m_matchTimeLeft -= seconds;
    // Taken before the time is limited to 0, so the last tick still bleeps: from 0.02 s, a tick of
    // 0.05 s goes from whole second 0 to -1. After the limit both would be 0.
    const float now = std::floor(m_matchTimeLeft);
    if (m_matchTimeLeft <= 0.0f)
    {
        m_matchTimeLeft = 0.0f;
        startFinish();
    }
    kMessageVariantArray activate;
    activate.add(std::int32_t(0));
    level().broadcastLevelEvent(FUNCNAME_CLOCK_ACTIVATE, activate);
    kMessageVariantArray text;
    text.add(std::int32_t(0));
    text.add(kToken(clockText(m_matchTimeLeft).c_str()));
    level().broadcastLevelEvent(FUNCNAME_CLOCK_TEXT_SET, text);
    if (bleeps(previous, now, m_matchTimeLeft))
        if (kSoundSystem* sound = kSoundSystem::get())
            sound->playSound(SOUND_CUE_CLOCK_BLEEP);
}

bool aDeathmatchPlayState::bleeps(float wholeBefore, float wholeAfter, float secondsLeft)
{
    // Going from 10.02 to 9.97 bleeps (10 to 9), but 11.02 to 10.97 does not, as more than 10 s
    // are left.
    return secondsLeft <= CLOCK_BLEEP_FROM && wholeBefore != wholeAfter;
}

std::int32_t aDeathmatchPlayState::winner(const ktArrayMap<std::int32_t, std::int32_t>& kills)
{
    // The pairs are in ascending player order, so the first best is the
    // lowest-numbered one.
    std::int32_t best = -1;
    std::int32_t most = 0;
    for (const auto& entry : kills)
        if (entry.data() > most)
        {
            most = entry.data();
            best = entry.key();
        }
    return best;
}

void aDeathmatchPlayState::endMatch()
{
    // The win is recorded before the level completes. When nobody scored, no winner is recorded,
    // but the act still counts as completed.
    const std::int32_t best = winner(m_kills);
    if (best != -1)
        getWorkingData()->getLevelData()->getGameData().getRecorder().recordPlayerWonDeathmatch(best);
    onLevelComplete();
}
