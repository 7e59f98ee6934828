#pragma once
// Registers every state class that data creates by name: the data-driven
// states in the aXmlGameState factory, the menu screens in the
// aBaseUiFaceState factory. Call once at start-up, after the game-object
// classes.
void registerQuorvelClasses();
