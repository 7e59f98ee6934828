/*
 * Allocates message components on the system's own heap and deletes them on release.
 */
#include "framework/MessageSystem/kMessageSystem.h"

kMessageComponent* kMessageSystem::createMessageComponent()
{
    return new (getHeap()) kMessageComponent();
}

void kMessageSystem::releaseMessageComponent(kMessageComponent& component)
{
    delete &component;
}
