#include "platform/HomeMenu/plHomeMenu_Library.h"

#include "platform/HomeMenu/plHomeMenu_Backend.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"

namespace pl
{

namespace
{
std::uint32_t g_blackOuts = 0;
HomeMenuRecord g_record;

struct Scripted
{
    std::int32_t button = HOME_MENU_SELECT_NULL;
    std::uint32_t steps = 0;
};
Scripted g_script;

struct PortExtras
{
    std::int8_t pointerValid = 0;
    Vec2 pointer;
    std::uint32_t classicHeld = 0;
    float classicStickX = 0.0f;
    float classicStickY = 0.0f;
};
PortExtras g_ports[PAD_PORT_COUNT];

bool validPort(std::int32_t port)
{
    return port >= 0 && port < PAD_PORT_COUNT;
}
} // namespace

void homeMenuCreate(const HBMDataInfo* info)
{
    if (g_record.created || !info)
    {
        ++g_record.errors;
        return;
    }
    g_record.created = true;
    g_record.initialised = false;
    g_record.adjustFlag = false;
    g_record.info = info;
    g_record.infoAtCreate = *info;
    g_record.calcs = 0;
    g_record.draws = 0;
    g_record.soundUpdates = 0;
    g_record.selected = HOME_MENU_SELECT_NULL;
    ++g_record.creates;
}

void homeMenuInit()
{
    if (!g_record.created)
    {
        ++g_record.errors;
        return;
    }
    g_record.initialised = true;
}

void homeMenuSetAdjustFlag(bool on)
{
    if (!g_record.created)
        ++g_record.errors;
    g_record.adjustFlag = on;
}

void homeMenuCreateMemorySound(const void* soundArchive, void* memory, std::uint32_t size)
{
    if (!g_record.created || g_record.soundCreated)
    {
        ++g_record.errors;
        return;
    }
    g_record.soundCreated = true;
    g_record.soundArchive = soundArchive;
    g_record.soundMemory = memory;
    g_record.soundMemorySize = size;
}

void homeMenuDeleteSound()
{
    if (!g_record.soundCreated)
    {
        ++g_record.errors;
        return;
    }
    g_record.soundCreated = false;
    g_record.soundArchive = nullptr;
    g_record.soundMemory = nullptr;
    g_record.soundMemorySize = 0;
}

std::int32_t homeMenuCalc(const HBMControllerData* controllers)
{
    if (!g_record.initialised || !controllers)
    {
        ++g_record.errors;
        return HOME_MENU_SELECT_NULL;
    }
    ++g_record.calcs;
    g_record.lastControllers = *controllers;
    for (std::int32_t c = 0; c < PAD_PORT_COUNT; ++c)
    {
        const KPADStatus* sample = controllers->wiiCon[c].kpad;
        g_record.lastSampleValid[c] = sample != nullptr;
        g_record.lastSamples[c] = sample ? *sample : KPADStatus();
    }
    if (g_record.selected >= 0)
        return g_record.selected;
    if (g_script.button >= 0)
    {
        if (g_script.steps == 0)
        {
            g_record.selected = g_script.button;
            g_script = Scripted();
            return g_record.selected;
        }
        --g_script.steps;
        return HOME_MENU_SELECT_NULL;
    }
    const std::int32_t chosen = homeMenuBackendChoose(*controllers, g_record.calcs);
    if (chosen >= 0)
        g_record.selected = chosen;
    return chosen >= 0 ? chosen : HOME_MENU_SELECT_NULL;
}

std::int32_t homeMenuGetSelectBtnNum()
{
    return g_record.selected;
}

void homeMenuUpdateSound()
{
    if (!g_record.initialised)
    {
        ++g_record.errors;
        return;
    }
    ++g_record.soundUpdates;
}

void homeMenuDraw()
{
    if (!g_record.initialised)
    {
        ++g_record.errors;
        return;
    }
    ++g_record.draws;
    homeMenuBackendDraw();
}

void homeMenuDelete()
{
    if (!g_record.created)
    {
        ++g_record.errors;
        return;
    }
    // The library lets go of its sound with itself.
    g_record.created = false;
    g_record.initialised = false;
    g_record.soundCreated = false;
    g_record.soundArchive = nullptr;
    g_record.soundMemory = nullptr;
    g_record.soundMemorySize = 0;
    g_record.info = nullptr;
    ++g_record.deletes;
}

void homeMenuStartBlackOut()
{
    ++g_blackOuts;
}

std::uint32_t homeMenuPadRead(std::int32_t port, KPADStatus* buffer, std::uint32_t maxCount)
{
    if (!validPort(port) || !buffer)
        return 0;
    PadStatus records[PAD_HELD_RECORDS];
    if (maxCount > PAD_HELD_RECORDS)
        maxCount = PAD_HELD_RECORDS;
    const std::uint32_t count = padRead(port, records, maxCount);
    const PortExtras& extras = g_ports[port];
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

const HomeMenuRecord& homeMenuGetRecord()
{
    return g_record;
}

void homeMenuScriptSelection(std::int32_t button, std::uint32_t steps)
{
    g_script = button >= 0 ? Scripted{button, steps} : Scripted();
}

void homeMenuSetPointer(std::int32_t port, std::int8_t valid, float x, float y)
{
    if (!validPort(port))
        return;
    g_ports[port].pointerValid = valid;
    g_ports[port].pointer = {x, y};
}

void homeMenuSetClassic(std::int32_t port, std::uint32_t held, float stickX, float stickY)
{
    if (!validPort(port))
        return;
    g_ports[port].classicHeld = held;
    g_ports[port].classicStickX = stickX;
    g_ports[port].classicStickY = stickY;
}

std::uint32_t homeMenuGetBlackOutCount()
{
    return g_blackOuts;
}

void homeMenuResetBlackOut()
{
    g_blackOuts = 0;
}

void homeMenuReset()
{
    g_record = HomeMenuRecord();
    g_script = Scripted();
    for (PortExtras& p : g_ports)
        p = PortExtras();
    g_blackOuts = 0;
}

} // namespace pl
