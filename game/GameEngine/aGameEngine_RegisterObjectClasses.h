#pragma once
// Registers every game-object class that levels can name, so that the
// framework can create archetypes, object scripts and game cameras by class
// name. Call once, before any system exists.
void registerQuorvObjectClasses();
