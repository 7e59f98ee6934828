#pragma once
// Host stand-in for the console's HOME-button menu library: the overlay that
// the program opens when HOME is pressed, feeds with the controllers each
// frame, draws over its picture and closes when the player has chosen.
//
// The host draws nothing and plays no sound: it checks that the calls come
// in an order the library accepts, keeps what it was given (the data block,
// the controller data of the last step, the sound memory) for tests to
// inspect, and ends the menu with the selection a test scripts.
//
// The menu reads the controllers itself, with the pointer and the Classic
// Controller's buttons and left stick beside the Remote's status record;
// homeMenuPadRead is that read. The host's pad library records carry no
// pointer or Classic Controller part: tests set them per port here, and
// every record read takes the values set at the time of the read.
#include <cstdint>

#include "platform/Input/plInput_Wpad.h"

namespace pl
{

struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;
};

// Classic Controller buttons in the held word of homeMenuPadRead's records
// (the directional pad only; the menu reads no other Classic button here).
enum KpadClassicButton : std::uint32_t
{
    KPAD_CL_BUTTON_UP = 0x0001,
    KPAD_CL_BUTTON_LEFT = 0x0002,
    KPAD_CL_BUTTON_DOWN = 0x4000,
    KPAD_CL_BUTTON_RIGHT = 0x8000,
};

// One controller record as the menu reads it.
struct KPADStatus
{
    PadStatus remote;
    // Pointer: valid above 0, position in -1..1 on both axes.
    std::int8_t pointerValid = 0;
    Vec2 pointer;
    // Classic Controller: held buttons and the left stick.
    std::uint32_t classicHeld = 0;
    float classicStickX = 0.0f;
    float classicStickY = 0.0f;
};

// Probe answers of the controller library besides PadResult's: the ones the
// menu still reads a port after.
constexpr std::int32_t PAD_ERR_NOT_READY = -4;
constexpr std::int32_t PAD_ERR_CORRUPTED = -7;

// The program's data block for the library.
struct HBMDataInfo
{
    const void* layoutBuf = nullptr; // layout archive of the console's language
    const void* spkSeBuf = nullptr;  // speaker sound archive
    const void* msgBuf = nullptr;    // message data
    const void* configBuf = nullptr; // configuration
    void* mem = nullptr;             // work memory
    void (*soundCallback)(std::int32_t event, std::int32_t id) = nullptr;
    std::int32_t backFlag = 0;
    std::int32_t region = 0; // language of the layout
    std::int32_t cursor = 0;
    std::int32_t messageFlag = 0;
    std::uint32_t configBufSize = 0;
    std::uint32_t memSize = 0;
    float frameDelta = 1.0f;
    Vec2 adjust;
    void* pAllocator = nullptr;
};

// One channel's input for a step of the menu.
struct HBMKPadData
{
    KPADStatus* kpad = nullptr; // null: no controller to read on the channel
    Vec2 pos;                   // cursor, -1..1 on both axes
    std::uint32_t useDevType = 0;
};

struct HBMControllerData
{
    HBMKPadData wiiCon[PAD_PORT_COUNT];
};

// What a step of the menu answers, and the selections: below 0 the menu is
// still open; 0 or more it has finished with that button.
enum HomeMenuSelect : std::int32_t
{
    HOME_MENU_SELECT_NULL = -1,
    HOME_MENU_SELECT_HOME_BUTTON = 0, // closed, back to the program
    HOME_MENU_SELECT_BUTTON1 = 1,     // the console's menu
    HOME_MENU_SELECT_BUTTON2 = 2,     // reset
    HOME_MENU_SELECT_BUTTON3 = 3,
    HOME_MENU_SELECT_BUTTON4 = 4,
};

// ---------------------------------------------------------------------------
// The library's calls.

// Takes the data block (kept by pointer, as the library keeps it).
void homeMenuCreate(const HBMDataInfo* info);
void homeMenuInit();
void homeMenuSetAdjustFlag(bool on);
void homeMenuCreateMemorySound(const void* soundArchive, void* memory, std::uint32_t size);
void homeMenuDeleteSound();
// One step of the menu with the controllers' data; HOME_MENU_SELECT_NULL
// while it stays open, else the selection it finished with.
std::int32_t homeMenuCalc(const HBMControllerData* controllers);
std::int32_t homeMenuGetSelectBtnNum();
void homeMenuUpdateSound();
void homeMenuDraw();
void homeMenuDelete();
// RESET or POWER while the menu is open: it fades to black.
void homeMenuStartBlackOut();

// The controller read the menu uses: up to maxCount records of the port,
// newest first, as the pad library's padRead delivers them, each with the
// pointer and Classic Controller state set for the port.
std::uint32_t homeMenuPadRead(std::int32_t port, KPADStatus* buffer, std::uint32_t maxCount);

// ---------------------------------------------------------------------------
// Host side.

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
