/*
 * Runs the menu's life cycle over one shared state: create, init, then steps and draws, then
 * delete. The record keeps what the program passed in and counts the calls made in a wrong state,
 * most of which do nothing else. A step takes its answer from an earlier selection, then from a
 * script, and only then from the backend; drawing goes to the backend.
 */
#include "platform/HomeMenu/plHomeMenu_Library.h"

#include "platform/HomeMenu/plHomeMenu_Backend.h"
#include "platform/HomeMenu/plHomeMenu_LibraryState.h"

namespace pl
{

// Built on the first call, so it is ready however early another file asks for it.
HomeMenuState& homeMenuState()
{
    static HomeMenuState s;
    return s;
}

namespace
{
HomeMenuRecord& menuRecord() { return homeMenuState().record; }
} // namespace

void homeMenuCreate(const HBMDataInfo* info)
{
    // A second create counts as an error and leaves the open menu's record as it was.
    if (menuRecord().created || !info)
    {
        ++menuRecord().errors;
        return;
    }
    menuRecord().created = true;
    menuRecord().initialised = false;
    menuRecord().adjustFlag = false;
    menuRecord().info = info;
    // The pointer follows later changes to the program's block; this copy keeps the contents as
    // they were at create.
    menuRecord().infoAtCreate = *info;
    menuRecord().calcs = 0;
    menuRecord().draws = 0;
    menuRecord().soundUpdates = 0;
    menuRecord().selected = HOME_MENU_SELECT_NULL;
    ++menuRecord().creates;
}

void homeMenuInit()
{
    if (!menuRecord().created)
    {
        ++menuRecord().errors;
        return;
    }
    menuRecord().initialised = true;
}

void homeMenuSetAdjustFlag(bool on)
{
    // Without a menu the error is counted and the flag still stored; the next create clears it.
    if (!menuRecord().created)
        ++menuRecord().errors;
    menuRecord().adjustFlag = on;
}

void homeMenuCreateMemorySound(const void* soundArchive, void* memory, std::uint32_t size)
{
    if (!menuRecord().created || menuRecord().soundCreated)
    {
        ++menuRecord().errors;
        return;
    }
    menuRecord().soundCreated = true;
    menuRecord().soundArchive = soundArchive;
    menuRecord().soundMemory = memory;
    menuRecord().soundMemorySize = size;
}

void homeMenuDeleteSound()
{
    if (!menuRecord().soundCreated)
    {
        ++menuRecord().errors;
        return;
    }
    menuRecord().soundCreated = false;
    menuRecord().soundArchive = nullptr;
    menuRecord().soundMemory = nullptr;
    menuRecord().soundMemorySize = 0;
}

std::int32_t homeMenuCalc(const HBMControllerData* controllers)
{
    // Checking initialised is enough: init needs a created menu, and delete clears both flags.
    if (!menuRecord().initialised || !controllers)
    {
        ++menuRecord().errors;
        return HOME_MENU_SELECT_NULL;
    }
    // Counted before the backend is asked, so the first step after create reaches it as 1.
    ++menuRecord().calcs;
    menuRecord().lastControllers = *controllers;
    // The kpad pointers lead to the caller's records, which may change after this step, so the
    // samples are copied by value.
    for (std::int32_t c = 0; c < PAD_PORT_COUNT; ++c)
    {
        const KPADStatus* sample = controllers->wiiCon[c].kpad;
        menuRecord().lastSampleValid[c] = sample != nullptr;
        menuRecord().lastSamples[c] = sample ? *sample : KPADStatus();
    }
    // Once made, a selection is repeated by later steps, without using up a script or asking the
    // backend.
    if (menuRecord().selected >= 0)
        return menuRecord().selected;
    // With button 2 and steps 2, two calls answer HOME_MENU_SELECT_NULL while steps falls to 0,
    // and the third answers 2.
    if (homeMenuState().script.button >= 0)
    {
        if (homeMenuState().script.steps == 0)
        {
            menuRecord().selected = homeMenuState().script.button;
            // Cleared once used, so that it does not also end the next menu.
            homeMenuState().script = HomeMenuScripted();
            return menuRecord().selected;
        }
        --homeMenuState().script.steps;
        return HOME_MENU_SELECT_NULL;
    }
    const std::int32_t chosen = homeMenuBackendChoose(*controllers, menuRecord().calcs);
    if (chosen >= 0)
        menuRecord().selected = chosen;
    return chosen >= 0 ? chosen : HOME_MENU_SELECT_NULL;
}

// The selection outlives homeMenuDelete and is cleared by the next create.
std::int32_t homeMenuGetSelectBtnNum()
{
    return menuRecord().selected;
}

void homeMenuUpdateSound()
{
    if (!menuRecord().initialised)
    {
        ++menuRecord().errors;
        return;
    }
    ++menuRecord().soundUpdates;
}

void homeMenuDraw()
{
    if (!menuRecord().initialised)
    {
        ++menuRecord().errors;
        return;
    }
    ++menuRecord().draws;
    homeMenuBackendDraw();
}

void homeMenuDelete()
{
    if (!menuRecord().created)
    {
        ++menuRecord().errors;
        return;
    }
    // The library lets go of its sound with itself.
    menuRecord().created = false;
    menuRecord().initialised = false;
    menuRecord().soundCreated = false;
    menuRecord().soundArchive = nullptr;
    menuRecord().soundMemory = nullptr;
    menuRecord().soundMemorySize = 0;
    menuRecord().info = nullptr;
    ++menuRecord().deletes;
}

void homeMenuStartBlackOut()
{
    ++homeMenuState().blackOuts;
}

std::uint32_t homeMenuPadRead(std::int32_t port, KPADStatus* buffer, std::uint32_t maxCount)
{
    if (!homeMenuValidPort(port) || !buffer)
        return 0;
    PadStatus records[PAD_HELD_RECORDS];
    // Keeps padRead within the local array; a larger request just gets fewer records.
    if (maxCount > PAD_HELD_RECORDS)
        maxCount = PAD_HELD_RECORDS;
    const std::uint32_t count = padRead(port, records, maxCount);
    // The port has one set of extras, so all records of a read carry the same pointer and Classic
    // Controller values.
    const HomeMenuPortExtras& extras = homeMenuState().ports[port];
    for (std::uint32_t i = 0; i < count; ++i)
    {
        KPADStatus& out = buffer[i];
        out.remote = records[i];
        out.pointerValid = extras.pointerValid;
        out.pointer = extras.pointer;
        out.classicHeld = extras.classicHeld;
        out.classicStickX = extras.classicStickX;
        out.classicStickY = extras.classicStickY;
    }
    return count;
}

} // namespace pl
