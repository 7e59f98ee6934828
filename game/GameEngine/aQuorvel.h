#pragma once
// The game's application class. The framework systems, the game-object
// systems, the language system and the game-state stack join it as they
// are built; until then a frame of the game does nothing.
// Limitations: no game-object systems, language system, boot configuration or game states yet.
#include "engine/Application/kApplication.h"

class aQuorvel : public kApplication
{
public:
    aQuorvel() = default;
    ~aQuorvel() override = default;

    void registerClasses() override;
    bool onInitialise() override;
    void onKill() override;
    bool onHeartBeat() override;
    void render() override;
    void finalise() override;
    void onCommandLine(const ktArray<kString>& args) override;
    bool permissionToEnterSystemMenu() override;
};
