#pragma once
// The interface of a system that is ticked once per frame. A ticked engine
// system carries it as a further base besides its system base; the
// engine-systems container registers this base, not the system's primary
// address.

class kABCTemporalSystem
{
public:
    virtual ~kABCTemporalSystem() = default;
    // seconds: the frame's (clamped) time step.
    virtual void tick(float seconds) = 0;
};
