#pragma once
// The console's HOME-button menu library: the overlay that the program opens
// when HOME is pressed, feeds with the controllers each frame, draws over
// its picture and closes when the player has chosen.
//
// Both backends check that the calls come in an order the library accepts
// and keep what they were given (the data block, the controller data of the
// last step, the sound memory). What a backend provides:
//
//   call            host backend                              sim backend
//   homeMenuCalc    "Wii Menu" or "Reset" chosen with the     ends the menu with the selection a
//                   D-pad and A, back to the game with HOME   test scripts (plHomeMenu_Sim.h)
//                   or B (plHomeMenu_HostChoice.h)
//   homeMenuDraw    the picture dimmed, the menu's name, its  counted
//                   two buttons and how to use them, in the
//                   system font (plHomeMenu_HostDraw.h)
//   sound calls     silent                                    counted
//
// Limitations:
// [ ] the menu's sounds: none is heard
// [ ] the pointer: on the host the buttons are chosen with the D-pad, not pointed at
//
// The menu reads the controllers itself, with the pointer and the Classic
// Controller's buttons and left stick beside the Remote's status record;
// homeMenuPadRead is that read. The host's pad library records carry no
// pointer or Classic Controller part: tests set them per port
// (plHomeMenu_Sim.h), and every record read takes the values set at the time
// of the read.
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

} // namespace pl
