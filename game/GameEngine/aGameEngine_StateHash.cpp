/*
 * Reduces the running game to one 64-bit number by feeding chosen parts of it, in a fixed order,
 * into a running byte hash. The full hash takes the random state, then walks the state stack from
 * bottom to top, adding levels and campaigns where a state has them; the saved-state hash takes a
 * campaign record alone. Two file-level variables keep the number noted when the game is released,
 * and the query for the running game prefers that note to a fresh computation. The order and width
 * of what is added are part of the result, so changing either changes each hash that includes it.
 */
#include "game/GameEngine/aGameEngine_StateHash.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/External/kExternal_System.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/MenuStates/aMenuStates_GameMediator.h"
#include "game/MenuStates/aMenuStates_MenuState.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"

// Xor first, then multiply, with the product wrapping at 64 bits. Each step depends on the value
// so far, so the order of the bytes counts; a size of 0 leaves the hash as it was.
void aStateHash::addBytes(const void* data, std::uint64_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::uint64_t i = 0; i < size; ++i)
        m_value = (m_value ^ p[i]) * PRIME;
}

// The closing zero marks where a text ends: without it "ab" then "c" would hash like "a" then
// "bc". The text must not be null.
void aStateHash::addText(const char* text)
{
    addBytes(text, std::strlen(text) + 1);
}

// Shifting the bytes out makes the order independent of the machine: 0x01020304 is added as 04,
// 03, 02, 01.
void aStateHash::addWord(std::uint32_t value)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 24)};
    addBytes(bytes, 4);
}

void aStateHash::addFloat(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    addWord(bits);
}

namespace
{

// Each object gets a fresh hash of its own, so that addLevel can sort the results before mixing
// them into the level's hash.
std::uint64_t objectHash(const kGameObject& object)
{
    aStateHash h;
    h.addWord(static_cast<std::uint32_t>(object.getID()));
    h.addText(object.getName().str());
    h.addText(object.typeinfo()->getName());
    const kVectorF3 position = object.getPosition();
    h.addFloat(position.x);
    h.addFloat(position.y);
    h.addFloat(position.z);
    if (const aAvatar* avatar = tessan_cast<aAvatar>(&object))
    {
        const aLifeComponent& life = avatar->getLife();
        h.addFloat(life.getHealth());
        h.addFloat(life.getMaxHealth());
    }
    return h.value();
}

void addLevel(aStateHash& hash, const kGameLevel& level)
{
    const kGameObjectManager& manager = level.getGameObjectManager();
    // Id order, whatever list an object is on.
    std::vector<std::pair<std::int32_t, std::uint64_t>> objects;
    const auto collect = [&objects](const kGameObjectManager::tObjectList& list)
    {
        for (const kGameObject& object : list)
            objects.emplace_back(object.getID(), objectHash(object));
    };
    for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
        collect(manager.getActiveList(order));
    collect(manager.getInactiveList());
    // Pairs compare by id first and by hash second, so even objects sharing an id end up in an
    // order that does not depend on their lists.
    std::sort(objects.begin(), objects.end());
    hash.addWord(static_cast<std::uint32_t>(objects.size()));
    for (const auto& o : objects)
        hash.addBytes(&o.second, sizeof o.second);
    if (const kInventory* inventory = level.getInventory())
    {
        hash.addWord(static_cast<std::uint32_t>(inventory->getItemCount()));
        for (std::int32_t i = 0; i < inventory->getItemCount(); ++i)
        {
            hash.addText(inventory->getItemName(i).str());
            hash.addWord(static_cast<std::uint32_t>(inventory->getItemInfo(i).count));
            hash.addWord(inventory->getItemInfo(i).levelOnly ? 1u : 0u);
        }
    }
}

// The campaign as its save record holds it: the record's bytes, so what a
// save carries and a load restores is exactly what is hashed.
void addCampaign(aStateHash& hash, const aGameMediator& campaign)
{
    kSink sink;
    char* bytes = nullptr;
    std::int32_t count = 0;
    // If the record cannot be written, count stays 0 and only that zero is added.
    if (campaign.writeSaveRecord(sink, aSaveGameData::SAVE_FILE_SIZE))
        sink.getBuffer(&bytes, count);
    hash.addWord(static_cast<std::uint32_t>(count));
    if (bytes && count > 0)
        hash.addBytes(bytes, static_cast<std::uint64_t>(count));
}

} // namespace

std::uint64_t aSavedStateHashOf(const aGameEngine& engine)
{
    aStateHash hash;
    // Searches from the top of the stack down and stops at the first menu state, so one campaign
    // at most is hashed.
    for (const aGameState* state = engine.getTop(); state; state = engine.getParentState(*state))
        if (const auto* menus = dynamic_cast<const aMenuState*>(state))
        {
            addCampaign(hash, menus->getMediator());
            break;
        }
    return hash.value();
}

std::uint64_t aStateHashOf(const aGameEngine& engine)
{
    aStateHash hash;
    hash.addWord(kSystem::randomState());
    // The stack from the bottom: each state's parent is the one below it.
    std::vector<const aGameState*> stack;
    // Parents can only be followed downwards, so the states are gathered top first and then read
    // backwards below.
    for (const aGameState* state = engine.getTop(); state; state = engine.getParentState(*state))
        stack.push_back(state);
    hash.addWord(static_cast<std::uint32_t>(stack.size()));
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    {
        const aGameState& state = **it;
        hash.addText(state.typeinfo()->getName());
        hash.addText(state.getName().str());
        if (const aPlayState* play = tessan_cast<aPlayState>(&state); play && play->getWorkingData())
            addLevel(hash, play->getWorkingData()->m_level);
        if (const auto* menus = dynamic_cast<const aMenuState*>(&state))
            addCampaign(hash, menus->getMediator());
    }
    return hash.value();
}

namespace
{
// s_atRelease has a meaning only while s_released is true.
bool s_released = false;
std::uint64_t s_atRelease = 0;
} // namespace

void aNoteStateHashAtRelease(const aGameEngine& engine)
{
    s_atRelease = aStateHashOf(engine);
    s_released = true;
}

void aForgetStateHashAtRelease()
{
    s_released = false;
}

std::uint64_t aStateHashOfRunningGame()
{
    // The note must win over a live computation, because by then the engine's states may already
    // be released.
    if (s_released)
        return s_atRelease;
    // The program's application is the game's own (kApplicationCreate).
    if (kApplication* app = ktSingleton<kApplication>::get())
        return aStateHashOf(static_cast<aQuorvel*>(app)->getGameEngine());
    // Adds the same words as aStateHashOf does for an empty stack: the random state, then a depth
    // of 0.
    aStateHash hash;
    hash.addWord(kSystem::randomState());
    hash.addWord(0);
    return hash.value();
}
