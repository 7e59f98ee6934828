/*
 * Keeps the character markers of a presentation in step with the names its callers hold, and
 * builds and walks the list of characters to choose from. The functions have no state of their
 * own: the current names belong to the caller and are changed in place, and the markers are
 * written straight to the GUI system by handle.
 */
#include "game/MenuStates/aMenuStates_CharJoinUtility.h"

#include "game/MenuStates/aMenuStates_MenuServices.h"

void aCharJoinUtility::onPlayerSet(kUiFacePresentationHandle handle, const kToken& newName,
                                   kToken& currentName, const kString& prefix, const kToken& contract)
{
    if (currentName == newName)
        return;
    kGuiSystem* gui = kGuiSystem::get();
    // An empty current name means no marker has been set yet, so there is nothing to clear.
    if (!currentName.isEmpty() && gui)
        gui->setProperty(handle, contract, kToken(prefix + currentName.str()), false);
    // The caller's name changes even without a GUI system, so the choice holds when nothing can be
    // shown.
    currentName = newName;
    if (gui)
        gui->setProperty(handle, contract, kToken(prefix + newName.str()), true);
}

void aCharJoinUtility::showDefaultCharacters(kUiFacePresentationHandle handle,
                                             const ktArray<kToken>& defaults, kToken* characters,
                                             std::int32_t players, const kToken& contract)
{
    if (kGuiSystem* gui = kGuiSystem::get())
        for (std::int32_t i = 0; i < defaults.getCount(); ++i)
            gui->setProperty(handle, contract, playerProperty(i + 1, "character"),
                             kString(defaults[i].str()));
    for (std::int32_t i = 0; i < players && i < defaults.getCount(); ++i)
        onPlayerSet(handle, defaults[i], characters[i], playerPrefix(i + 1), contract);
}

void aCharJoinUtility::storyPlayerNameListGet(aiMenuServices& services, ktArray<kToken>& list)
{
    kToken level;
    services.lastLevelSelected(level);
    ktArray<kToken> defaults;
    services.getDefaultCharacterNames(level, defaults);
    for (const kToken& name : defaults)
        list.add(name);
    services.getUnlockedCanonCharacters(list);
    services.getPurchasedCharacters(list);
}

kToken aCharJoinUtility::findNewPlayerName(const ktArray<kToken>& all, const kToken& current,
                                           const ktArray<kToken>& taken, std::int32_t step)
{
    const std::int32_t count = all.getCount();
    if (count == 0)
        return kToken();
    std::int32_t index = all.indexOf(current);
    // An unlisted current name counts as the first entry, so a step of 1 tries the second entry
    // first.
    if (index < 0)
        index = 0;
    // The remainder is negative for a negative index, hence the added count: from 0 with step -1
    // in a list of 5, (-1 + 5) % 5 gives 4. A free name more than MAX_STEPS steps away is not
    // found.
    for (std::int32_t tries = 0; tries < MAX_STEPS; ++tries)
    {
        // Steps of any size stay inside the list.
        index = ((index + step) % count + count) % count;
        if (!taken.exists(all[index]))
            return all[index];
    }
    return current;
}

kString aCharJoinUtility::playerPrefix(long number)
{
    kString prefix;
    prefix.printf("p%d", static_cast<int>(number));
    return prefix;
}

kToken aCharJoinUtility::playerProperty(long number, const char* field)
{
    return kToken(playerPrefix(number) + field);
}
