#include "engine/Math/kMath_Colour.h"

// Constant-initialised, so they hold their values before any other static
// object of the program is constructed.
constinit const kColour kColour::WHITE(1.0f, 1.0f, 1.0f, 1.0f);
constinit const kColour kColour::BLACK(0.0f, 0.0f, 0.0f, 1.0f);
constinit const kColour kColour::RED(1.0f, 0.0f, 0.0f, 1.0f);
constinit const kColour kColour::GREEN(0.0f, 1.0f, 0.0f, 1.0f);
constinit const kColour kColour::BLUE(0.0f, 0.0f, 1.0f, 1.0f);
constinit const kColour kColour::YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
constinit const kColour kColour::CYAN(0.0f, 1.0f, 1.0f, 1.0f);
constinit const kColour kColour::MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
constinit const kColour kColour::GRAY(0.5f, 0.5f, 0.5f, 1.0f);
