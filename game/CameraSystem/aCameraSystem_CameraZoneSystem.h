#pragma once
// aCameraZoneSystem: the level's camera zones and one game camera per
// player.
// Limitations: only what the play states ask of it so far: initialise and
// reset. Zones, camera-zone managers and the game cameras are not built yet.
class aCameraZoneSystem
{
public:
    aCameraZoneSystem() = default;
    virtual ~aCameraZoneSystem() = default;

    bool initialise()
    {
        m_initialised = true;
        return true;
    }
    // Forgets the level's camera zones.
    void reset() {}
    bool isInitialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};
