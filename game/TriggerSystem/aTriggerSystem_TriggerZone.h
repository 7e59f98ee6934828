#pragma once
// aTriggerZone: the zones that fire their game-object messages when
// something enters or leaves them. So far only the developer switch for
// drawing their extents exists.
// Limitations: no zone object yet; the switch is kept but nothing is drawn.
class aTriggerZone
{
public:
    static void DEBUGshouldDrawExtents(bool on) { s_drawExtents = on; }
    static bool DEBUGisDrawingExtents() { return s_drawExtents; }

private:
    static inline bool s_drawExtents = false;
};
