#pragma once
// The trace's clock. An event is numbered by the frame the game is in when
// it sees it: the retraces the television has shown so far, the count that
// `--screenshot-at`, `--frames` and an input log's entries use (the game
// reads a log's entry n in frame n), so one number names an event, the
// input it answered and the pictures around it. The game's heartbeats fall
// behind that count wherever frames pass without one (the renderer's
// cleared frames at start-up and after a restart, a level's load), so the
// periodic lines (a position every thirty heartbeats, ...) count heartbeats
// instead: they sample the game's updates, one in so many of them. The
// trace says where frames passed without a heartbeat ("FRAME waited N").
// The run's end (exittrace.h) is numbered by the last frame the game ran
// in.
#include "platform/Video/plVideo_Interface.h"

namespace demoframes
{

struct tClock
{
    // Heartbeats so far in the session, counted on across a restart.
    int beats = 0;
    // The frames of the last two heartbeats (-1 before there were any).
    int frame = -1, previous = -1;
};

inline tClock& clock()
{
    static tClock c;
    return c;
}

// The frame the game is in now.
inline int now()
{
    return static_cast<int>(pl::viGetRetraceCount());
}

// At the end of each heartbeat, before its events are traced.
inline void heartbeat()
{
    tClock& c = clock();
    ++c.beats;
    c.previous = c.frame;
    c.frame = now();
}

// The heartbeats so far, for the periodic lines.
inline int beats()
{
    return clock().beats;
}

// The frame of the heartbeat before this one.
inline int previousFrame()
{
    return clock().previous;
}

// The frame of the last heartbeat (now, before the first): the run's end
// is traced in the last frame the game ran in.
inline int lastFrame()
{
    return clock().frame < 0 ? now() : clock().frame;
}

// The frames that passed without a heartbeat before this one (since the
// start, for the first), which the trace prints as "FRAME waited N" so that
// a span of frames can be told from a span of the game's heartbeats.
inline int framesWaited()
{
    const tClock& c = clock();
    return c.frame - (c.previous < 0 ? 0 : c.previous) - 1;
}

} // namespace demoframes
