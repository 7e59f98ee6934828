#pragma once
// Test controls and records of the HOME-button menu library: what the menu
// was given, the selection it ends with, and the pointer and Classic
// Controller parts of the records the menu reads.
#include <cstdint>

#include "platform/HomeMenu/plHomeMenu_Library.h"

namespace pl
{

struct HomeMenuRecord
{
    bool created = false;
    bool initialised = false;
    bool adjustFlag = false;
    bool soundCreated = false;
    const HBMDataInfo* info = nullptr; // the block given to homeMenuCreate
    HBMDataInfo infoAtCreate;          // its contents at that time
    const void* soundArchive = nullptr;
    void* soundMemory = nullptr;
    std::uint32_t soundMemorySize = 0;
    std::uint32_t creates = 0;
    std::uint32_t deletes = 0;
    std::uint32_t calcs = 0; // steps since the menu was created
    std::uint32_t draws = 0; // draws since the menu was created
    std::uint32_t soundUpdates = 0;
    // The controller data of the last step, and copies of the records its
    // channels pointed to (valid where lastSampleValid is set).
    HBMControllerData lastControllers;
    KPADStatus lastSamples[PAD_PORT_COUNT];
    bool lastSampleValid[PAD_PORT_COUNT] = {};
    std::int32_t selected = HOME_MENU_SELECT_NULL;
    // Calls the library would not take in that state (a step before
    // homeMenuInit, a second create, a sound deleted that was never made...).
    std::uint32_t errors = 0;
};

const HomeMenuRecord& homeMenuGetRecord();
// The step after `steps` further steps (0: the next one) finishes the menu
// with button; a negative button removes what was scripted.
void homeMenuScriptSelection(std::int32_t button, std::uint32_t steps = 0);
// The pointer and Classic Controller state that reads of the port deliver
// from now on.
void homeMenuSetPointer(std::int32_t port, std::int8_t valid, float x, float y);
void homeMenuSetClassic(std::int32_t port, std::uint32_t held, float stickX, float stickY);

// Black-outs started since the last reset.
std::uint32_t homeMenuGetBlackOutCount();
void homeMenuResetBlackOut();
// Nothing created, nothing scripted, no pointer or Classic state, counts 0.
void homeMenuReset();

} // namespace pl
