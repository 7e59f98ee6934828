#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

const kToken aGamePlayStatistics::STAT_PICKUPS_COIN("COINS");
const kToken aGamePlayStatistics::STAT_PICKUPS_VELTRIUM("VELTRIUM");
const kToken aGamePlayStatistics::STAT_PICKUPS_HEALTH("HEALTH_PICKUPS");
const kToken aGamePlayStatistics::STAT_PLAY_TIME("TIME");
const kToken aGamePlayStatistics::STAT_PLAYER_SHOT("PLAYER_SHOTS");
const kToken aGamePlayStatistics::STAT_PLAYER_SHOT_CONNECTED("PLAYER_SHOTS_CONNECTED");
const kToken aGamePlayStatistics::STAT_ACCURACY("ACCURACY");
const kToken aGamePlayStatistics::STAT_COMBO("COMBO");
const kToken aGamePlayStatistics::STAT_DEATH("DEATHS");
const kToken aGamePlayStatistics::STAT_KILLS("KILLS");
const kToken aGamePlayStatistics::STAT_ATOMIC_COMBO("ATOMIC_COMBO");
const kToken aGamePlayStatistics::STAT_COMPONENT_KILL_TYPE_PLAYER("PLAYER");
const kToken aGamePlayStatistics::STAT_COMPONENT_KILL_TYPE_ENEMY("ENEMY");
const kToken aGamePlayStatistics::STAT_COMPONENT_KILL_TYPE_OTHER("OTHER");
const kToken aGamePlayStatistics::ALL_LEVELS_TOKEN("ANY");

aGamePlayStatistics::tLevelStats::~tLevelStats()
{
    clearStats(players);
}

aGamePlayStatistics::~aGamePlayStatistics()
{
    delete m_lastLevel;
    delete m_current;
    delete m_sinceCheckpoint;
    clearStats(m_globalStats);
}

void aGamePlayStatistics::clearStats(tStatsMap& map)
{
    for (auto& player : map)
    {
        for (auto& statistic : *player.data())
            delete statistic.data();
        delete player.data();
    }
    map.clear();
}

aGamePlayStatistics::tPlayerStats* aGamePlayStatistics::getPlayer(tStatsMap& map, std::int32_t player)
{
    if (auto* found = map.find(player); found != map.end())
        return found->data();
    auto* stats = new tPlayerStats;
    if (!map.insert(player, stats))
    {
        delete stats;
        return nullptr;
    }
    return stats;
}

aPlayStatistic* aGamePlayStatistics::getStatistic(tStatsMap& map, std::int32_t player, const kToken& name)
{
    tPlayerStats* stats = getPlayer(map, player);
    return stats ? declare(*stats, m_tokens.getId(name), name) : nullptr;
}

aPlayStatistic* aGamePlayStatistics::declare(tPlayerStats& stats, std::int32_t id, const kToken& name)
{
    if (auto* found = stats.find(id); found != stats.end())
        return found->data();
    auto* statistic = new aPlayStatistic(name, m_tokens);
    if (!stats.insert(id, statistic))
    {
        delete statistic;
        return nullptr;
    }
    return statistic;
}

aPlayStatistic* aGamePlayStatistics::getGlobalStatistic(std::int32_t player, const kToken& name)
{
    return getStatistic(m_globalStats, player, name);
}

aPlayStatistic* aGamePlayStatistics::getRecordStatistic(tLevelStats* record, std::int32_t player,
                                                        const kToken& name)
{
    if (!record || player == -1)
        return nullptr;
    return getStatistic(record->players, player, name);
}

const aPlayStatistic* aGamePlayStatistics::findStatistic(const tStatsMap& map, std::int32_t player,
                                                         const kToken& name) const
{
    const auto* stats = map.find(player);
    if (stats == map.end())
        return nullptr;
    const auto* statistic = stats->data()->find(m_tokens.getId(name));
    return statistic == stats->data()->end() ? nullptr : statistic->data();
}

void aGamePlayStatistics::predeclare(tPlayerStats& stats)
{
    const kToken* plain[] = {
        &STAT_PICKUPS_COIN, &STAT_PICKUPS_VELTRIUM,      &STAT_PICKUPS_HEALTH, &STAT_PLAY_TIME,
        &STAT_PLAYER_SHOT,  &STAT_PLAYER_SHOT_CONNECTED, &STAT_ACCURACY,       &STAT_COMBO};
    for (const kToken* name : plain)
        declare(stats, m_tokens.getId(*name), *name);
    if (aPlayStatistic* deaths = declare(stats, m_tokens.getId(STAT_DEATH), STAT_DEATH))
    {
        deaths->getComponent(STAT_COMPONENT_KILL_TYPE_PLAYER, true);
        deaths->getComponent(STAT_COMPONENT_KILL_TYPE_ENEMY, true);
        deaths->getComponent(STAT_COMPONENT_KILL_TYPE_OTHER, true);
    }
    if (aPlayStatistic* kills = declare(stats, m_tokens.getId(STAT_KILLS), STAT_KILLS))
    {
        kills->getComponent(STAT_COMPONENT_KILL_TYPE_PLAYER, true);
        kills->getComponent(STAT_COMPONENT_KILL_TYPE_ENEMY, true);
    }
}

void aGamePlayStatistics::initialiseAchievementData(const kXmlElement& element)
{
    // Each list runs from its first named child through every later sibling,
    // whatever the siblings are called.
    for (const kXmlElement* token = element.FirstChildElement("Token"); token;
         token = token->NextSiblingElement())
    {
        const char* name = token->Attribute("name");
        m_tokens.addToken(name ? kToken(name) : kToken());
    }
    aAchievementParser parser;
    for (const kXmlElement* achievement = element.FirstChildElement("Achievement"); achievement;
         achievement = achievement->NextSiblingElement())
        parser.parseAchievement(*achievement, m_global, m_level);
}

void aGamePlayStatistics::levelStarted(const kToken& level, std::int32_t playerCount, bool online,
                                       bool deathmatch)
{
    const std::int32_t levelId = m_tokens.getId(level);
    delete m_current;
    delete m_sinceCheckpoint;
    m_current = new tLevelStats(levelId);
    m_sinceCheckpoint = new tLevelStats(levelId);
    for (std::int32_t player = 0; player < playerCount; ++player)
    {
        tPlayerStats* maps[] = {getPlayer(m_globalStats, player), getPlayer(m_current->players, player),
                                getPlayer(m_sinceCheckpoint->players, player)};
        for (tPlayerStats* stats : maps)
            if (stats)
                predeclare(*stats);
    }
    if (deathmatch)
        m_gameMode = aAchievementParser::GAME_MODE_DEATHMATCH;
    else if (online)
        m_gameMode = aAchievementParser::GAME_MODE_ONLINE;
    else if (playerCount <= 1)
        m_gameMode = aAchievementParser::GAME_MODE_SINGLE;
    else
        m_gameMode = aAchievementParser::GAME_MODE_SPLITSCREEN;
}

void aGamePlayStatistics::checkpointReached()
{
    if (!m_current || !m_sinceCheckpoint)
        return;
    // The kinds are carried with the totals, so that the level's figures can
    // be read by kind (kills of enemies, say) as the lifetime ones can.
    for (auto& player : m_sinceCheckpoint->players)
        for (auto& statistic : *player.data())
        {
            tPlayerStats* target = getPlayer(m_current->players, player.key());
            aPlayStatistic* same =
                target ? declare(*target, statistic.key(), m_tokens.getToken(statistic.key())) : nullptr;
            if (same)
                same->addFrom(*statistic.data());
        }
    for (auto& player : m_sinceCheckpoint->players)
        for (auto& statistic : *player.data())
            statistic.data()->zero();
}

void aGamePlayStatistics::levelCompleted(const ktArray<kToken>&)
{
    if (!m_current)
        return;
    checkpointReached();
    delete m_lastLevel;
    m_lastLevel = m_current;
    m_current = nullptr;
    for (auto& player : m_lastLevel->players)
    {
        const aPlayStatistic* shots = findStatistic(m_lastLevel->players, player.key(), STAT_PLAYER_SHOT);
        const aPlayStatistic* hits =
            findStatistic(m_lastLevel->players, player.key(), STAT_PLAYER_SHOT_CONNECTED);
        if (shots && shots->getValue() >= 1.0f)
            if (aPlayStatistic* accuracy = getStatistic(m_lastLevel->players, player.key(), STAT_ACCURACY))
                accuracy->setValue(100.0f * (hits ? hits->getValue() : 0.0f) / shots->getValue());
    }
    processEndOfLevelAchievements();
}

float aGamePlayStatistics::getLevelValue(std::int32_t player, const kToken& name) const
{
    if (!m_lastLevel || player == -1)
        return 0.0f;
    const aPlayStatistic* statistic = findStatistic(m_lastLevel->players, player, name);
    return statistic ? statistic->getValue() : 0.0f;
}

std::int32_t aGamePlayStatistics::getLevelKills(std::int32_t player) const
{
    return static_cast<std::int32_t>(getLevelValue(player, STAT_KILLS));
}
std::int32_t aGamePlayStatistics::getLevelDeaths(std::int32_t player) const
{
    return static_cast<std::int32_t>(getLevelValue(player, STAT_DEATH));
}
std::int32_t aGamePlayStatistics::getLevelCoins(std::int32_t player) const
{
    return static_cast<std::int32_t>(getLevelValue(player, STAT_PICKUPS_COIN));
}
std::int32_t aGamePlayStatistics::getLevelVeltrium(std::int32_t player) const
{
    return static_cast<std::int32_t>(getLevelValue(player, STAT_PICKUPS_VELTRIUM));
}
std::int32_t aGamePlayStatistics::getLevelCombo(std::int32_t player) const
{
    return static_cast<std::int32_t>(getLevelValue(player, STAT_COMBO));
}
float aGamePlayStatistics::getLevelAccuracy(std::int32_t player) const
{
    return getLevelValue(player, STAT_ACCURACY);
}
float aGamePlayStatistics::getLevelTime(std::int32_t player) const
{
    return getLevelValue(player, STAT_PLAY_TIME);
}

void aGamePlayStatistics::recordCount(std::int32_t player, const kToken& name, const kToken& component,
                                      tLevelStats* record)
{
    auto bump = [&](aPlayStatistic* statistic)
    {
        if (statistic && !component.isEmpty())
            statistic = statistic->getComponent(component, true);
        if (statistic)
            statistic->increment(1.0f);
    };
    bump(getGlobalStatistic(player, name));
    onGlobalStatUpdated(player, name);
    bump(getRecordStatistic(record, player, name));
}

void aGamePlayStatistics::recordCoinCollected(std::int32_t player)
{
    recordCount(player, STAT_PICKUPS_COIN, kToken(), m_sinceCheckpoint);
}

void aGamePlayStatistics::recordVeltriumCollected(std::int32_t player)
{
    recordCount(player, STAT_PICKUPS_VELTRIUM, kToken(), m_sinceCheckpoint);
}

void aGamePlayStatistics::recordHealthCollected(std::int32_t player)
{
    recordCount(player, STAT_PICKUPS_HEALTH, kToken(), m_current);
}

void aGamePlayStatistics::recordPlayerKill(std::int32_t player, const kToken&, bool victimIsPlayer)
{
    recordCount(player, STAT_KILLS,
                victimIsPlayer ? STAT_COMPONENT_KILL_TYPE_PLAYER : STAT_COMPONENT_KILL_TYPE_ENEMY,
                m_sinceCheckpoint);
}

void aGamePlayStatistics::recordPlayerDeath(std::int32_t player, const kToken& killer, bool killerIsPlayer)
{
    const kToken& kind = killer.isEmpty() ? STAT_COMPONENT_KILL_TYPE_OTHER
                         : killerIsPlayer ? STAT_COMPONENT_KILL_TYPE_PLAYER
                                          : STAT_COMPONENT_KILL_TYPE_ENEMY;
    recordCount(player, STAT_DEATH, kind, m_current);
    if (!m_revertOnDeath || !m_sinceCheckpoint)
        return;
    if (auto* stats = m_sinceCheckpoint->players.find(player); stats != m_sinceCheckpoint->players.end())
        for (auto& statistic : *stats->data())
            statistic.data()->zero();
}

void aGamePlayStatistics::recordPlayerShot(std::int32_t player)
{
    if (aPlayStatistic* shots = getRecordStatistic(m_sinceCheckpoint, player, STAT_PLAYER_SHOT))
        shots->increment(1.0f);
}

void aGamePlayStatistics::recordPlayerShotConnected(std::int32_t player)
{
    if (aPlayStatistic* hits = getRecordStatistic(m_sinceCheckpoint, player, STAT_PLAYER_SHOT_CONNECTED))
        hits->increment(1.0f);
}

void aGamePlayStatistics::incrementPlayTime(float seconds)
{
    if (!m_current)
        return;
    for (auto& player : m_current->players)
    {
        if (aPlayStatistic* total = getGlobalStatistic(player.key(), STAT_PLAY_TIME))
            total->increment(seconds);
        onGlobalStatUpdated(player.key(), STAT_PLAY_TIME);
        if (aPlayStatistic* level = getStatistic(m_current->players, player.key(), STAT_PLAY_TIME))
            level->increment(seconds);
    }
}

void aGamePlayStatistics::recordComboCompleted(std::int32_t player, std::int32_t count)
{
    ktArray<std::int32_t> players;
    players.add(player);
    recordCombo(players, count, STAT_COMBO);
}

void aGamePlayStatistics::recordAtomicComboCompleted(ktArray<std::int32_t> players, std::int32_t count)
{
    recordCombo(players, count, STAT_ATOMIC_COMBO);
}

void aGamePlayStatistics::recordCombo(const ktArray<std::int32_t>& players, std::int32_t count,
                                      const kToken& keyword)
{
    if (!m_current)
        return;
    for (std::int32_t player : players)
        if (aPlayStatistic* best = getRecordStatistic(m_current, player, STAT_COMBO))
            if (static_cast<float>(count) > best->getValue())
                best->setValue(static_cast<float>(count));
    checkComboConditions(keyword, players, count);
}

void aGamePlayStatistics::checkComboConditions(const kToken& keyword, const ktArray<std::int32_t>& players,
                                               std::int32_t count)
{
    // Combos are judged on the count itself, whether or not awarding is on.
    for (const auto& condition : m_global)
        if (!condition.path.isEmpty() && condition.path[0] == keyword &&
            checkAchievementCondition(condition, static_cast<float>(count)))
            for (std::int32_t player : players)
                processAchievement(player, condition.id);
}

bool aGamePlayStatistics::checkAchievementCondition(
    const aAchievementParser::tAchievementCondition& condition, float value) const
{
    const bool modeFits = condition.mode == aAchievementParser::GAME_MODE_ALL ||
                          condition.mode == m_gameMode ||
                          (condition.mode == aAchievementParser::GAME_MODE_STORY &&
                           m_gameMode != aAchievementParser::GAME_MODE_DEATHMATCH);
    if (!modeFits)
        return false;
    switch (condition.comparison)
    {
    case aAchievementParser::COMPARE_LESS_EQUAL:
        return value <= condition.threshold;
    case aAchievementParser::COMPARE_EQUAL:
        return value == condition.threshold;
    case aAchievementParser::COMPARE_GREATER_EQUAL:
        return value >= condition.threshold;
    default:
        return false;
    }
}

void aGamePlayStatistics::processAchievement(std::int32_t, std::int32_t) {}

float aGamePlayStatistics::pathValue(const aPlayStatistic& statistic,
                                     const aAchievementParser::tAchievementCondition& condition)
{
    return condition.path.getCount() == 1 ? statistic.getValue()
                                          : statistic.getComponentValue(condition.path.tail());
}

void aGamePlayStatistics::onGlobalStatUpdated(std::int32_t player, const kToken& name)
{
    if (!m_award)
        return;
    getPlayer(m_globalStats, player);
    for (const auto& condition : m_global)
    {
        if (condition.path.isEmpty() || !(condition.path[0] == name))
            continue;
        const aPlayStatistic* statistic = findStatistic(m_globalStats, player, name);
        if (statistic && checkAchievementCondition(condition, pathValue(*statistic, condition)))
            processAchievement(player, condition.id);
    }
}

void aGamePlayStatistics::processEndOfLevelAchievements()
{
    if (!m_lastLevel)
        return;
    const kToken& levelName = m_tokens.getToken(m_lastLevel->levelId);
    for (const auto& player : m_lastLevel->players)
        for (const auto& condition : m_level)
        {
            if (condition.path.isEmpty() ||
                !(condition.level == ALL_LEVELS_TOKEN || condition.level == levelName))
                continue;
            const aPlayStatistic* statistic =
                findStatistic(m_lastLevel->players, player.key(), condition.path[0]);
            if (statistic && checkAchievementCondition(condition, pathValue(*statistic, condition)))
                processAchievement(player.key(), condition.id);
        }
}
