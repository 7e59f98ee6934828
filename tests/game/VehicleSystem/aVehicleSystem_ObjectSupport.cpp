// The object-model test level and the avatar tests' archetype, shared with
// the vehicle tests.
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.cpp"
#include "game/AvatarSystem/aAvatarSystem_AvatarSupport.cpp"
