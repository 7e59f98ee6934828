#pragma once
// The message system: hands out and takes back the message components of
// objects and states. It has nothing to do per frame.
#include "engine/Foundation/kFoundation_System.h"
#include "framework/MessageSystem/kMessageSystem_MessageComponent.h"

class kMessageSystem : public ktBaseSingletonSystem<kMessageSystem>
{
public:
    kMessageSystem() = default;
    ~kMessageSystem() override = default;

    // A new, empty component on the system's heap; null when it is exhausted.
    kMessageComponent* createMessageComponent();
    void releaseMessageComponent(kMessageComponent& component);

    void tick(float) {}
};
