#pragma once
// kABCCollisionListener: whatever owns collision instances (a game object,
// a prop); queries and probes report it as the owner of what they hit.
class kABCCollisionListener
{
public:
    virtual ~kABCCollisionListener() = default;
};
