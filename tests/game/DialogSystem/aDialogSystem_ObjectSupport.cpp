// The object-model test level, shared with the object tests.
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.cpp"
