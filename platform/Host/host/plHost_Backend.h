#pragma once
// The parts of the host backend that share the SDL2 session: the window
// with its events, the keyboard and the game pads. Included by the host
// backend's own sources only.
#include <cstdint>
#include <string>

#include "platform/Input/plInput_HostMap.h"
#include "platform/Input/plInput_Source.h"

namespace pl
{

// The window (SDL video, with the game-controller subsystem). False with a
// message when there is no display to open it on.
bool hostWindowOpen(std::string& error);
void hostWindowClose();
bool hostHasWindow();
// Shows an external frame buffer (null or black: a black picture).
void hostWindowPresent(const void* xfb, bool black);
// Handles the events waiting; false once the player has closed the window.
bool hostWindowPumpEvents();

// What the keyboard holds (HOST_KEY_ bits; 0 without a window), with the
// keys pressed during the last hostWindowPumpEvents even if already
// released, so that a tap shorter than a frame is seen for one frame.
std::uint32_t hostKeysHeld();
// Game pad index (0 the first plugged in), its buttons counted like the
// keys; false when there is none.
bool hostGamePad(int index, HostPad& pad);

// The pad source made of the keyboard and the game pads, as they are this
// frame (hostCurrentInput).
PadSource& hostPadSource();

struct HostInputFrame;
// What the keyboard and the game pads hold this frame: read from them once a
// frame, or played from an input log.
const HostInputFrame& hostCurrentInput();

} // namespace pl
