/*
 * Runs the players of an act from their first spawn to the pop of the play state. initialise
 * stores the pointers that later steps depend on, setupPlayers makes one object per listed
 * character, and initialisePlayerPresense then gives controllers to those who play and turns the
 * rest into mementos in m_stored. From then on tick drives things through shared flags and timers:
 * the death step may raise a swap or a pop request, the swap step trades the live object for a
 * memento, and controllers taken away meanwhile wait in m_pendingControllers until their delay is
 * over.
 */
#include "game/PlayStates/aPlayStates_PlayerManager.h"

#include "engine/Math/kMath.h"
#include "engine/StandardLibrary/kStandardLibrary_StringConverter.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/PlayStates/aPlayStates_BankComponent.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"

const kToken aPlayerManager::FUNCNAME_MESSAGE_TELEPORT("message_teleport");
// In the character's own axes, where forward is -y and up is z: 1.5 behind and 3 above.
// swapWaitingPlayerIn turns it with the outgoing character, so for one facing +x the offset
// becomes (-1.5, 0, 3).
const kVectorF3 aPlayerManager::SWAP_IN_POSITION_ADJUSTMENT(0.0f, 1.5f, 3.0f);
const kToken aPlayerManager::FADE_STRING("FadeState");
const kToken aPlayerManager::DEATHMATCH_PLAYER_PREFIX("Deathmatch");
const kToken aPlayerManager::INVISIBLE_CHEAT_NAME("Invisibility");
const kToken aPlayerManager::INVINCIBLE_CHEAT_NAME("Invincibility");
const kToken aPlayerManager::UNLIMITED_AMMO_CHEAT_NAME("UnlimitedAmmo");
const kToken aPlayerManager::UNLIMITED_POWER_UP_CHEAT_NAME("UnlimitedPowerUp");
const kToken aPlayerManager::CONTROLLER_SWAP_BUTTON("SWAP_CHARACTER");

namespace
{
// The suffix of player object names: counts over the whole run, so no two
// player objects of a run share a name.
std::int32_t playerNumHack = 0;

const kVectorF3 APSPM_FORWARD(0.0f, -1.0f, 0.0f);
} // namespace

aPlayerManager::~aPlayerManager()
{
    m_pendingControllers.clear();
    m_stored.clear();
}

bool aPlayerManager::initialise(aPlayOptions& options, aPlayWorkingData& workingData, aGameState& owner,
                                bool constrainPlayers)
{
    return initialise(options, workingData, workingData.m_level, owner, constrainPlayers);
}

bool aPlayerManager::initialise(aPlayOptions& options, aPlayWorkingData& workingData, kiGameLevel& level,
                                aGameState& owner, bool constrainPlayers)
{
    m_options = &options;
    m_workingData = &workingData;
    m_level = &level;
    m_owner = &owner;
    m_constrainPlayers = constrainPlayers;
    computeSwapEnabled();
    return true;
}

std::int32_t aPlayerManager::getGameMode() const
{
    return m_options ? m_options->getLevelOptions().m_gameMode : aLevelOptions::GAME_MODE_STORY;
}

// Works from the state of the moment, at initialise and at checkpoints, so a change in the logical
// player count between those goes unnoticed. The flag gates the swap after a death and the healing
// of dead stored characters.
void aPlayerManager::computeSwapEnabled()
{
    m_swapEnabled = m_level && m_options && m_level->getLogicalPlayerCount() == 1 &&
                    m_options->getLevelOptions().m_players.getPlayerCount() > 1 &&
                    getGameMode() == aLevelOptions::GAME_MODE_STORY;
}

// The unit vector midway between forward and direction makes half the wanted angle with forward,
// so the cross product gives the axis times the sine of that half angle and the dot product its
// cosine, as a quaternion needs. The direction must have unit length, or the sum is not midway.
// For (1, 0, 0) the half vector is about (0.707, -0.707, 0) and the result (0, 0, 0.707, 0.707), a
// quarter turn about z.
kQuatF4 aPlayerManager::faceRotation(const kVectorF3& direction)
{
    const kVectorF3 sum = APSPM_FORWARD + direction;
    // A direction of (0, 1, 0) cancels forward. The zero sum cannot be normalised and no single
    // shortest arc exists, so the up axis is chosen.
    if (sum.dot(sum) < kMath::K_ZERO_MARGIN)
        return kQuatF4(0.0f, 0.0f, 1.0f, 0.0f); // half a turn about up
    const kVectorF3 half = sum.normalized();
    const kVectorF3 axis = APSPM_FORWARD.cross(half);
    return kQuatF4(axis.x, axis.y, axis.z, APSPM_FORWARD.dot(half));
}

kGameObject* aPlayerManager::getPlayerAsGameObject(bool logical, std::int32_t n) const
{
    if (!m_level)
        return nullptr;
    return logical ? m_level->getLogicalPlayer(n) : m_level->getActualPlayerObject(n);
}

aiPlayer* aPlayerManager::getPlayer(bool logical, std::int32_t n) const
{
    return aiPlayer::fromObject(getPlayerAsGameObject(logical, n));
}

kVectorF3 aPlayerManager::getPlayerPos(bool logical, std::int32_t n) const
{
    const kGameObject* object = getPlayerAsGameObject(logical, n);
    return object ? object->getPosition() : kVectorF3(0.0f, 0.0f, 0.0f);
}

std::int32_t aPlayerManager::getLogicalPlayerNumberFromGameObjectId(std::int32_t id) const
{
    if (!m_level)
        return -1;
    const kGameObject* object = m_level->getGameObjectManager().getGameObject(id);
    return object ? m_level->getLogicalPlayerNumberFromGameObject(*object) : -1;
}

aiPlayerHud* aPlayerManager::getPlayerHud(std::int32_t n) const
{
    if (!m_level || n < 0)
        return nullptr;
    const std::int32_t logical = m_level->getLogicalPlayerCount();
    if (n < logical)
        return aiPlayerHud::fromObject(m_level->getLogicalPlayer(n));
    // The waiting characters follow the logical players, so that the HUD
    // keeps showing them while they are out of the level.
    n -= logical;
    if (n >= m_stored.getCount())
        return nullptr;
    // The address points into m_stored, so it is good only until the entry goes, as it does when
    // the character is swapped in. The cast is needed because this method is const and the HUD
    // interface is handed out non-const.
    const aPlayerMemento& memento = (m_stored.begin() + n)->data();
    return const_cast<aPlayerMemento*>(&memento);
}

std::int32_t aPlayerManager::getPlayerHudCount() const
{
    return m_options ? m_options->getLevelOptions().m_players.getPlayerCount() : 0;
}

void aPlayerManager::setupPlayers(aCheckpoint* checkpoint)
{
    ktArray<aCheckpoint*> checkpoints;
    if (checkpoint)
        checkpoints.add(checkpoint);
    setupPlayers(checkpoints);
}

void aPlayerManager::setupPlayers(const ktArray<aCheckpoint*>& checkpoints)
{
    if (!m_options || !m_workingData || !m_level)
        return;
    while (m_level->getActualPlayerObjectCount() > 0)
    {
        kGameObject* object = m_level->getActualPlayerObject(0);
        if (!object)
            break;
        m_level->getGameObjectManager().destroyGameObject(*object);
        m_level->deregisterPlayerObject(*object);
    }
    ktArray<kToken> names;
    m_options->getLevelOptions().m_players.getPlayerNames(names);
    for (std::int32_t i = 0; i < names.getCount(); ++i)
    {
        kTransform transform;
        // Battles use archetypes of their own: a character listed as Foo is made from
        // DeathmatchFoo, and as the fourth object of the run it is named DeathmatchFoo4.
        const kToken archetype =
            getGameMode() == aLevelOptions::GAME_MODE_BATTLE ? DEATHMATCH_PLAYER_PREFIX + names[i] : names[i];
        const aCheckpoint* checkpoint = nullptr;
        // With fewer checkpoints than characters the last one serves the rest: of three characters
        // and two checkpoints, the third shares the second. getSpawnPosition still gets the
        // character's own index. Without a checkpoint the default transform stays.
        if (i < checkpoints.getCount())
            checkpoint = checkpoints[i];
        else if (checkpoints.getCount() > 0)
            checkpoint = checkpoints[checkpoints.getCount() - 1];
        if (checkpoint)
        {
            transform.setTranslate(checkpoint->getSpawnPosition(i));
            transform.setRotate(faceRotation(checkpoint->getPlayerFaceDirection()));
        }
        const kString suffix = kStringConverter::toString<std::int32_t>(++playerNumHack);
        createPlayerGameObject(archetype, transform, archetype + suffix.c_str());
    }
}

// Used by the first spawn and by swaps alike, so a character who comes in later gets the same
// cheats as one made at the start.
kGameObject* aPlayerManager::createPlayerGameObject(const kToken& archetype, const kTransform& transform,
                                                    const kToken& name)
{
    kGameObject* object =
        m_level->getGameObjectManager().createGameObjectWithName(archetype, transform, name);
    if (!object)
        return nullptr;
    aiPlayer* player = aiPlayer::fromObject(object);
    if (!player)
        return object;
    if (getGameMode() == aLevelOptions::GAME_MODE_STORY)
    {
        struct tCheat
        {
            const kToken& name;
            void (*apply)(aiPlayer&);
        };
        const tCheat cheats[] = {
            {INVISIBLE_CHEAT_NAME, &aPlayerCheatApplier::applyInvisibleCheat},
            {INVINCIBLE_CHEAT_NAME, &aPlayerCheatApplier::applyInvincibleCheat},
            {UNLIMITED_AMMO_CHEAT_NAME, &aPlayerCheatApplier::applyUnlimitedAmmoCheat},
            {UNLIMITED_POWER_UP_CHEAT_NAME, &aPlayerCheatApplier::applyUnlimitedPowerUpCheat},
        };
        for (const kToken& active : m_options->getLevelOptions().m_cheats)
            for (const tCheat& cheat : cheats)
                if (cheat.name == active)
                    cheat.apply(*player);
    }
    else if (getGameMode() == aLevelOptions::GAME_MODE_NETWORK)
        player->setOnlineOptions();
    return object;
}

// Relies on the objects that setupPlayers made and on their order. In a story with one logical
// player and two characters, object 0 gets controller 0 and object 1 goes into m_stored as a
// memento.
void aPlayerManager::initialisePlayerPresense()
{
    if (!m_options || !m_workingData || !m_level)
        return;
    const bool friendlyFire = m_options->getLevelOptions().m_friendlyFire;
    // Objects swapped out below stay registered until they are destroyed,
    // so the list is taken first.
    ktArray<kGameObject*> objects;
    for (std::int32_t n = 0; n < m_level->getActualPlayerObjectCount(); ++n)
        objects.add(m_level->getActualPlayerObject(n));
    for (kGameObject* object : objects)
        if (aiPlayer* player = aiPlayer::fromObject(object))
            player->setVulnerableToFriendlyFire(friendlyFire);
    // In a network game the first two objects stay, whatever the logical count is at this point.
    const std::int32_t present =
        getGameMode() == aLevelOptions::GAME_MODE_NETWORK ? 2 : m_level->getLogicalPlayerCount();
    for (std::int32_t n = 0; n < objects.getCount(); ++n)
    {
        aiPlayer* player = aiPlayer::fromObject(objects[n]);
        if (!player)
            continue;
        if (n < present)
        {
            if (!player->isPlayerHumanControlled())
            {
                player->assignController(m_workingData->m_controllerComponent.getController(n));
                player->spawnTeleportEffect();
            }
        }
        else
            swapActivePlayerOut(*player, *objects[n]);
    }
}

void aPlayerManager::initialiseCamera()
{
    if (!m_workingData || !m_level)
        return;
    for (std::int32_t n = 0; n < m_level->getLogicalPlayerCount(); ++n)
        if (kGameObject* object = m_level->getLogicalPlayer(n))
        {
            m_workingData->m_cameraZoneSystem.constructDefaultCamera(*object, n);
            m_workingData->m_cameraZoneSystem.setToFollow(*object, n);
        }
}

void aPlayerManager::applyPlayerPreferences()
{
    if (!m_options || !m_workingData || !m_level)
        return;
    const ktArray<aiGameCamera*>& cameras = m_workingData->m_cameraZoneSystem.getGameCameras();
    // Camera n is matched to player n by index alone, so with unequal counts nothing is applied.
    if (cameras.getCount() != m_level->getLogicalPlayerCount())
        return;
    for (std::int32_t n = 0; n < cameras.getCount(); ++n)
    {
        const aPlayerData::tPlayerPreferences& preferences =
            m_options->getLevelOptions().m_players.getPlayerPreferences(n);
        cameras[n]->setControllerRotationInversionXAxis(preferences.invertX);
        cameras[n]->setControllerRotationInversionYAxis(preferences.invertY);
    }
}

// The order matters. A swap that the death step asks for reaches the swap step in the same tick,
// and because the queue comes last, a controller queued by a swap already has dt taken off its
// delay in that tick.
void aPlayerManager::tick(float dt, aGameEngine& engine)
{
    if (!m_level)
        return;
    updatePlayerDeath(dt, engine);
    updatePlayerView(dt);
    if (m_level->getLogicalPlayerCount() == 1)
        updatePlayerSwap(dt);
    else if (m_constrainPlayers)
        updatePlayerConstraint(dt);
    updatePendingControllers(dt);
}

void aPlayerManager::updatePlayerDeath(float dt, aGameEngine& engine)
{
    // The outer test makes the timer fire once: when it has dropped to zero or below, the block is
    // skipped until onPlayerDeath sets it to 3 s again. Another death during the wait starts the 3
    // s afresh.
    if (m_deathTimer > 0.0f)
    {
        m_deathTimer -= dt;
        if (m_deathTimer <= 0.0f)
            onPlayerDeathTimerElapsed();
    }
    // Kept outside the timer block so that resetPlayersOnNextTick works with nobody dead. A
    // request raised by the timer above is met in this same tick.
    if (m_popRequested)
    {
        m_popRequested = false;
        if (m_owner)
            engine.popState(*m_owner);
    }
}

void aPlayerManager::onPlayerDeathTimerElapsed()
{
    bool anyoneAlive = false;
    const std::int32_t count = m_level->getLogicalPlayerCount();
    for (std::int32_t n = 0; n < count; ++n)
    {
        const aiPlayer* player = getPlayer(true, n);
        if (!player)
            continue;
        // A dead player who can be swapped counts as alive, which keeps the state from being
        // popped. The swap uses up m_swapEnabled, so a second death before the next checkpoint
        // does lead to the pop.
        if (player->isPlayerDead() && player->isPlayerHumanControlled() && m_swapEnabled &&
            !player->wasInstiKilled())
        {
            // One death swap until the next checkpoint.
            m_swapRequested = true;
            m_swapEnabled = false;
            anyoneAlive = true;
        }
        else if (!player->isPlayerDead())
            anyoneAlive = true;
    }
    if (!anyoneAlive)
    {
        m_popRequested = true;
        return;
    }
    if (getGameMode() != aLevelOptions::GAME_MODE_NETWORK || !m_workingData)
        return;
    kGameObject* living = nullptr;
    for (std::int32_t n = 0; n < count && !living; ++n)
        if (const aiPlayer* player = getPlayer(true, n); player && !player->isPlayerDead())
            living = m_level->getLogicalPlayer(n);
    if (!living)
        return;
    // The cameras of dead players watch the first living one; checkpointReached points each back
    // at its own player.
    for (std::int32_t n = 0; n < count; ++n)
        if (const aiPlayer* player = getPlayer(true, n); player && player->isPlayerDead())
            m_workingData->m_cameraZoneSystem.setToFollow(*living, n);
}

void aPlayerManager::updatePlayerSwap(float dt)
{
    // Starts out full, so the first swap needs no wait.
    if (m_swapCooldown < SWAP_COOLDOWN)
        m_swapCooldown += dt;
    kGameObject* activeObject = m_level->getActualPlayerObject(0);
    aiPlayer* active = aiPlayer::fromObject(activeObject);
    const bool scripted = m_level->isScriptedSequenceActive();
    bool wanted = false;
    if (active && !active->isPlayerDead() && m_swapCooldown >= SWAP_COOLDOWN)
        if (const aiController* controller = active->getAssignedController())
            wanted = controller->isInputTriggered(CONTROLLER_SWAP_BUTTON);
    // A death request outlasts a scripted sequence, since this path does not clear the flag. A
    // button press is not remembered.
    if ((!m_swapRequested && !wanted) || scripted)
        return;
    // A second object in the level's list, such as a swapped-out one that is still registered,
    // blocks the swap.
    if (active && !m_level->getActualPlayerObject(1) && m_stored.getCount() > 0 &&
        m_stored.begin()->data().m_currentHealth > 0.0f)
    {
        queueController(active->relinquishController(), PLAYER_SWAP_CONTROLLER_DENIAL_PERIOD);
        const kTransform where =
            m_swapRequested ? active->getLastSafePosition() : activeObject->getTransform();
        // A character whose object cannot be made leaves the active one in
        // place (it gets its controller back from the queue).
        if (swapWaitingPlayerIn(where))
            swapActivePlayerOut(*active, *activeObject);
    }
    // Reset whether or not someone came in, so a button press with nobody waiting also starts the
    // 2 s wait.
    m_swapRequested = false;
    m_swapCooldown = 0.0f;
}

// The memento must be written before the object is destroyed. scribeMemento fills it when passed
// true and restores from it when passed false. Object names serve as keys, and being unique within
// a run they keep characters from overwriting each other.
void aPlayerManager::swapActivePlayerOut(aiPlayer& player, kGameObject& object)
{
    aPlayerMemento memento;
    player.scribeMemento(memento, true);
    m_stored.insert(object.getName(), memento);
    m_level->getGameObjectManager().destroyGameObject(object);
}

bool aPlayerManager::swapWaitingPlayerIn(const kTransform& where)
{
    kTransform transform;
    transform.setScale(where.getScale());
    transform.setRotate(where.getRotate());
    transform.setTranslate(where.getTranslate() + where.getRotate().rotate(SWAP_IN_POSITION_ADJUSTMENT));
    auto entry = m_stored.begin();
    while (entry != m_stored.end() && !(entry->data().m_currentHealth > 0.0f))
        ++entry;
    if (entry == m_stored.end())
        return false;
    // The stored key becomes the object's name again, so a character keeps one name through any
    // number of swaps.
    kGameObject* object = createPlayerGameObject(entry->data().m_archetypeName, transform, entry->key());
    if (!object)
        return false; // the character waits on
    if (m_workingData)
        m_workingData->m_cameraZoneSystem.swapToFollow(*object, 0);
    if (aiPlayer* player = aiPlayer::fromObject(object))
    {
        player->scribeMemento(entry->data(), false);
        // The object is new, so what initialisePlayerPresense set on the earlier one has to be set
        // again.
        player->setVulnerableToFriendlyFire(m_options->getLevelOptions().m_friendlyFire);
        player->spawnTeleportEffect();
        if (m_bank)
            player->updateBankBalance(m_bank->calculateBalance(0));
    }
    // Removed last: the memento is read up to here, and a failed creation above leaves the
    // character in the store.
    m_stored.remove(entry);
    return true;
}

void aPlayerManager::queueController(aiController* controller, float delay)
{
    m_pendingControllers.add(ktPair<float, aiController*>(delay, controller));
}

// Hands each controller whose delay has run out to the first logical player without human control,
// who need not be the one it was taken from. That is how a swap passes it on to the new character.
void aPlayerManager::updatePendingControllers(float dt)
{
    std::int32_t i = 0;
    while (i < m_pendingControllers.getCount())
    {
        ktPair<float, aiController*>& entry = m_pendingControllers[i];
        entry.first -= dt;
        if (entry.first > 0.0f)
        {
            ++i;
            continue;
        }
        aiPlayer* receiver = nullptr;
        for (std::int32_t n = 0; n < m_level->getLogicalPlayerCount() && !receiver; ++n)
            if (aiPlayer* player = getPlayer(true, n); player && !player->isPlayerHumanControlled())
                receiver = player;
        // The delay goes on falling below zero, so delivery follows as soon as somebody is free.
        if (!receiver)
        {
            ++i; // tried again next frame
            continue;
        }
        receiver->assignController(entry.second);
        // The index stays, because another entry moves into this slot. The entry reference must
        // not be used after this.
        m_pendingControllers.remove(&entry);
    }
}

void aPlayerManager::checkpointReached(const aCheckpoint& checkpoint, std::int32_t playerNumber)
{
    if (!m_level)
        return;
    // Makes a death swap possible again, and must run before the healing of stored characters
    // below, which reads the flag.
    computeSwapEnabled();
    for (std::int32_t n = 0; n < m_level->getLogicalPlayerCount(); ++n)
        if (aiPlayer* player = getPlayer(true, n))
        {
            if (player->isPlayerDead())
                player->revive();
            else
                player->recordCurrentPlaceAsSafe();
        }
    if (m_swapEnabled)
        for (auto& entry : m_stored)
            if (entry.data().m_currentHealth <= 0.0f)
                entry.data().m_currentHealth = entry.data().m_maxHealth;
    if (kGameObject* object = m_level->getLogicalPlayer(playerNumber))
    {
        teleportPlayer(*object, playerNumber, checkpoint);
        if (aiPlayer* player = aiPlayer::fromObject(object))
        {
            player->spawnTeleportEffect();
            queueController(player->relinquishController(), TETHER_TELEPORT_CONTROLLER_DENIAL_PERIOD);
        }
    }
    if (getGameMode() == aLevelOptions::GAME_MODE_NETWORK && m_workingData)
        for (std::int32_t n = 0; n < m_level->getLogicalPlayerCount(); ++n)
            if (kGameObject* object = m_level->getLogicalPlayer(n))
                m_workingData->m_cameraZoneSystem.setToFollow(*object, n);
}

void aPlayerManager::sendTeleport(kGameObject& object, const kVectorF3& destination)
{
    kMessageVariantArray args;
    args.add(destination);
    object.processMessage(FUNCNAME_MESSAGE_TELEPORT, args);
}

// The message carries a position only, so the facing is set on the object itself.
void aPlayerManager::teleportPlayer(kGameObject& object, std::int32_t n, const aCheckpoint& checkpoint)
{
    sendTeleport(object, checkpoint.getSpawnPosition(n));
    object.setRotation(faceRotation(checkpoint.getPlayerFaceDirection()));
}

void aPlayerManager::updatePlayerConstraint(float)
{
    const std::int32_t count = m_level->getLogicalPlayerCount();
    kGameObject* leader = m_level->getLogicalPlayer(0);
    const aiPlayer* leaderPlayer = aiPlayer::fromObject(leader);
    if (count <= 1 || !leaderPlayer || leaderPlayer->isPlayerDead())
        return;
    const kVectorF3 target = leader->getPosition();
    for (std::int32_t n = 1; n < count; ++n)
    {
        kGameObject* object = m_level->getLogicalPlayer(n);
        aiPlayer* player = aiPlayer::fromObject(object);
        if (!player || player->isPlayerDead())
            continue;
        // Players are fetched 10 units before the edge of their activation radius. With a radius
        // of 50 the reach is 40, and at 41 apart 1681 exceeds 1600, so the player is sent to the
        // leader's position. Comparing squares saves the root.
        const float reach = object->getActivationRadius() - CONSTRAINT_MARGIN;
        const kVectorF3 apart = object->getPosition() - target;
        if (apart.dot(apart) > reach * reach)
        {
            player->spawnTeleportEffect();
            sendTeleport(*object, target);
            player->spawnTeleportEffect();
        }
    }
}
