#pragma once
// The engine's class registration. It sits with the application because it
// names the world-side systems' classes, which the foundation below them must
// not know.

// Registers the engine's world, animation, collision, light, sound and visual
// classes with their factories, in the engine's fixed order.
void registerTessanClasses();
