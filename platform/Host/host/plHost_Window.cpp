/*
 * Runs the SDL window that shows the frame buffer, and reads the keyboard and game pads. All of it
 * works on the one g_window. hostWindowPumpEvents clears the noted taps, drains SDL's queue and
 * notes presses and pads coming and going; hostKeysHeld and hostGamePad then merge those taps with
 * the devices' present state, so they belong after the frame's pump. While the window is closed,
 * these calls do nothing or report nothing held, so a headless run can make them too.
 */
#include <SDL.h>

#include <vector>

#include "platform/Host/host/plHost_Backend.h"
#include "platform/Host/plHost_Options.h"
#include "platform/Memory/plMemory_HostAllocator.h"
#include "platform/Video/plVideo_Xfb.h"

namespace pl
{

namespace
{
constexpr int MAX_PADS = PAD_PORT_COUNT;

struct Window
{
    // hostWindowClose does nothing unless this is set, so a failed open sets it briefly to have
    // its half-built parts torn down.
    bool open = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The picture shown, in the host's memory.
    HostBytes rgba;
    // The index is the port. Pads fill the slots from 0 without gaps: addPad takes the first free
    // one and removePad closes up the rest.
    SDL_GameController* pads[MAX_PADS] = {};
    // Keys and pad buttons pressed while the last events were handled. A
    // tap whose press and release both fall between two frames leaves no
    // trace in the devices' state, yet the player pressed it: it counts as
    // held for the frame that follows.
    std::uint32_t keysTapped = 0;
    std::uint32_t padTapped[MAX_PADS] = {};
};
Window g_window;

struct KeyBinding
{
    SDL_Scancode key;
    std::uint32_t bit;
};

// Scancodes name positions on the keyboard, not letters. Two keys may share a bit, as Return and
// keypad Enter do, so lookups OR the bits together and the bit stays set until both keys are up.
const KeyBinding KEYS[] = {
    {SDL_SCANCODE_LEFT, HOST_KEY_LEFT},       {SDL_SCANCODE_RIGHT, HOST_KEY_RIGHT},
    {SDL_SCANCODE_UP, HOST_KEY_UP},           {SDL_SCANCODE_DOWN, HOST_KEY_DOWN},
    {SDL_SCANCODE_Z, HOST_KEY_Z},             {SDL_SCANCODE_X, HOST_KEY_X},
    {SDL_SCANCODE_RETURN, HOST_KEY_ENTER},    {SDL_SCANCODE_KP_ENTER, HOST_KEY_ENTER},
    {SDL_SCANCODE_BACKSPACE, HOST_KEY_BACKSPACE}, {SDL_SCANCODE_H, HOST_KEY_H},
    {SDL_SCANCODE_ESCAPE, HOST_KEY_ESCAPE},   {SDL_SCANCODE_1, HOST_KEY_1},
    {SDL_SCANCODE_2, HOST_KEY_2},             {SDL_SCANCODE_W, HOST_KEY_W},
    {SDL_SCANCODE_A, HOST_KEY_A},             {SDL_SCANCODE_S, HOST_KEY_S},
    {SDL_SCANCODE_D, HOST_KEY_D},             {SDL_SCANCODE_C, HOST_KEY_C},
    {SDL_SCANCODE_LSHIFT, HOST_KEY_SHIFT},    {SDL_SCANCODE_RSHIFT, HOST_KEY_SHIFT},
};

struct PadBinding
{
    SDL_GameControllerButton button;
    std::uint32_t bit;
};

// SDL reports the triggers as axes, not buttons, so hostGamePad adds the right trigger itself.
const PadBinding PAD_BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_A, HOST_PAD_A},
    {SDL_CONTROLLER_BUTTON_B, HOST_PAD_B},
    {SDL_CONTROLLER_BUTTON_X, HOST_PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, HOST_PAD_Y},
    {SDL_CONTROLLER_BUTTON_START, HOST_PAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, HOST_PAD_BACK},
    {SDL_CONTROLLER_BUTTON_GUIDE, HOST_PAD_GUIDE},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, HOST_PAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, HOST_PAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, HOST_PAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, HOST_PAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, HOST_PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, HOST_PAD_RIGHT_SHOULDER},
};

// deviceIndex is a place in SDL's device list, not the instance id that removePad and padSlot
// take. With all slots taken the pad is not opened; if opening fails, the slot stays null and
// free.
void addPad(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    for (SDL_GameController*& slot : g_window.pads)
    {
        if (!slot)
        {
            slot = SDL_GameControllerOpen(deviceIndex);
            return;
        }
    }
}

void removePad(SDL_JoystickID id)
{
    for (SDL_GameController*& slot : g_window.pads)
    {
        if (slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id)
        {
            SDL_GameControllerClose(slot);
            slot = nullptr;
        }
    }
    // The remaining pads move up, so the first pad plugged in plays port 0.
    int to = 0;
    // With pads {A, B, C} and A gone, {null, B, C} becomes {B, C, null}. Working in place loses
    // nothing: `to` never passes `from`, and each slot is read and cleared before anything is
    // stored.
    for (int from = 0; from < MAX_PADS; ++from)
    {
        SDL_GameController* pad = g_window.pads[from];
        g_window.pads[from] = nullptr;
        if (pad)
            g_window.pads[to++] = pad;
    }
}

int padSlot(SDL_JoystickID id)
{
    for (int i = 0; i < MAX_PADS; ++i)
        if (g_window.pads[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_window.pads[i])) == id)
            return i;
    return -1;
}

void noteKeyPressed(SDL_Scancode key)
{
    for (const KeyBinding& k : KEYS)
        if (k.key == key)
            g_window.keysTapped |= k.bit;
}

void notePadPressed(SDL_JoystickID id, Uint8 button)
{
    // Looked up for each event, because a removal earlier in the same pump may have moved the pad
    // to another slot.
    const int slot = padSlot(id);
    if (slot < 0)
        return;
    for (const PadBinding& b : PAD_BUTTONS)
        if (b.button == button)
            g_window.padTapped[slot] |= b.bit;
}

// Sticks span -32768 to 32767, so the far negative end comes out slightly below -1. Triggers run
// from 0 to 1.
float axis(SDL_GameController* pad, SDL_GameControllerAxis which)
{
    return static_cast<float>(SDL_GameControllerGetAxis(pad, which)) / 32767.0f;
}
} // namespace

bool hostWindowOpen(std::string& error)
{
    if (g_window.open)
        return true;
    if (!hostDisplayNamed())
    {
        error = "no desktop: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that show nothing; a window there would
    // only look like one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)
    {
        error = std::string("no desktop (SDL's video driver is ") + (driver ? driver : "none") + ")";
        // Balances the init above; hostWindowClose would not, since open is still false.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        return false;
    }
    g_window.window = SDL_CreateWindow("Quorvel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       static_cast<int>(VI_XFB_WIDTH), static_cast<int>(VI_XFB_HEIGHT),
                                       SDL_WINDOW_RESIZABLE);
    // Each step runs only if the one before succeeded, so a null texture stands for a failure of
    // any of the three and SDL_GetError still describes it.
    if (g_window.window)
        g_window.renderer = SDL_CreateRenderer(g_window.window, -1, 0);
    if (g_window.renderer)
        g_window.texture = SDL_CreateTexture(g_window.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                             static_cast<int>(VI_XFB_WIDTH), static_cast<int>(VI_XFB_HEIGHT));
    if (!g_window.texture)
    {
        // Copied before the close, whose own SDL calls could replace the message.
        error = SDL_GetError();
        g_window.open = true;
        hostWindowClose();
        return false;
    }
    // A resized window scales the picture with its proportions kept, leaving bars where the shape
    // differs.
    SDL_RenderSetLogicalSize(g_window.renderer, static_cast<int>(VI_XFB_WIDTH), static_cast<int>(VI_XFB_HEIGHT));
    g_window.rgba.assign(VI_XFB_WIDTH * VI_XFB_HEIGHT * 4, 0);
    g_window.open = true;
    // Pads already plugged in arrive as "device added" events at the first
    // pump.
    return true;
}

void hostWindowClose()
{
    if (!g_window.open)
        return;
    for (SDL_GameController*& pad : g_window.pads)
    {
        if (pad)
            SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    // The texture goes before its renderer, which would free it too and leave this pointer
    // dangling, and the renderer before its window.
    if (g_window.texture)
        SDL_DestroyTexture(g_window.texture);
    if (g_window.renderer)
        SDL_DestroyRenderer(g_window.renderer);
    if (g_window.window)
        SDL_DestroyWindow(g_window.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    // Back to null handles and open false, so a repeated close returns at once and a later open
    // starts afresh.
    g_window = Window();
}

bool hostHasWindow()
{
    return g_window.open;
}

void hostWindowPresent(const void* xfb, bool black)
{
    if (!g_window.open)
        return;
    SDL_SetRenderDrawColor(g_window.renderer, 0, 0, 0, 255);
    // Needed every frame: the back buffer's content is undefined after a present. It also blackens
    // the bars around the picture.
    SDL_RenderClear(g_window.renderer);
    if (xfb && !black)
    {
        viXfbToRgba(static_cast<const std::uint8_t*>(xfb), g_window.rgba.data());
        SDL_UpdateTexture(g_window.texture, nullptr, g_window.rgba.data(), static_cast<int>(VI_XFB_WIDTH * 4));
        SDL_RenderCopy(g_window.renderer, g_window.texture, nullptr, nullptr);
    }
    SDL_RenderPresent(g_window.renderer);
}

bool hostWindowPumpEvents()
{
    if (!g_window.open)
        return true;
    // True only for the pump that meets the quit event, so the caller has to remember the answer.
    // The loop still drains the remaining events.
    bool closed = false;
    g_window.keysTapped = 0;
    for (std::uint32_t& tapped : g_window.padTapped)
        tapped = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_QUIT:
            closed = true;
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is no new press: counted, a key released in the same pump would seem
            // held one frame longer.
            if (!event.key.repeat)
                noteKeyPressed(event.key.keysym.scancode);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            notePadPressed(event.cbutton.which, event.cbutton.button);
            break;
        // Here `which` is a device index; in the button and removal events it is an instance id.
        case SDL_CONTROLLERDEVICEADDED:
            addPad(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // The pads move up a slot: taps noted so far would land on
            // another pad's port.
            for (std::uint32_t& tapped : g_window.padTapped)
                tapped = 0;
            removePad(event.cdevice.which);
            break;
        default:
            break;
        }
    }
    return !closed;
}

std::uint32_t hostKeysHeld()
{
    if (!g_window.open)
        return 0;
    int count = 0;
    // SDL owns this array, indexed by scancode, and refreshes it as events are pumped; count
    // bounds the lookups.
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::uint32_t keys = g_window.keysTapped;
    for (const KeyBinding& k : KEYS)
        if (k.key < count && state[k.key])
            keys |= k.bit;
    return keys;
}

bool hostGamePad(int index, HostPad& pad)
{
    // Cleared first, so that a false return leaves an empty pad and no stale buttons.
    pad = HostPad();
    if (!g_window.open || index < 0 || index >= MAX_PADS || !g_window.pads[index])
        return false;
    SDL_GameController* c = g_window.pads[index];
    pad.buttons = g_window.padTapped[index];
    for (const PadBinding& b : PAD_BUTTONS)
        if (SDL_GameControllerGetButton(c, b.button))
            pad.buttons |= b.bit;
    // More than half a pull counts as pressed: a reading of 16384 gives 0.50002 and passes, 16383
    // does not.
    if (axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f)
        pad.buttons |= HOST_PAD_RIGHT_TRIGGER;
    pad.stickX = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    pad.stickY = -axis(c, SDL_CONTROLLER_AXIS_LEFTY); // SDL's y grows downwards
    return true;
}

} // namespace pl
