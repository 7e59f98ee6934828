/*
 * Puts an abstract interface between a display and whatever receives its icon calls, so the
 * display needs to hold only an aiHudIcons. The forwarding class passes its arguments on unchanged
 * to the HUD given to setHud, and until setHud has been called its icon calls quietly do nothing.
 */
#pragma once
// aiHudIcons: the HUD's icon calls that the coin and combo displays make.
// aHudComponentIcons sends them to a HUD component; tests watch them
// through their own implementation.
#include <cstdint>

#include "game/PlayStates/aPlayStates_HudComponent.h"

class aiHudIcons
{
public:
    virtual ~aiHudIcons() = default;
    virtual void iconActiveSet(std::int32_t viewport, const kToken& icon, aHudLayoutType::tLocation::tEnum location,
                               bool fade, float minimumOpacity) = 0;
    virtual void iconDeactiveSet(std::int32_t viewport, const kToken& icon) = 0;
    virtual void iconMessageSet(std::int32_t viewport, const kToken& icon, const kString& text, bool force) = 0;
    virtual void iconMessageColourSet(std::int32_t viewport, const kToken& icon, const kColour& colour) = 0;
};

class aHudComponentIcons : public aiHudIcons
{
public:
    // Keeps only the address. The HUD is not owned here, so it must stay alive for as long as icon
    // calls can arrive. A later call replaces the HUD, but there is no way to go back to none.
    void setHud(aHudComponent& hud) { m_hud = &hud; }
    void iconActiveSet(std::int32_t viewport, const kToken& icon, aHudLayoutType::tLocation::tEnum location,
                       bool fade, float minimumOpacity) override
    {
        if (m_hud)
            m_hud->iconActiveSet(viewport, icon, location, fade, minimumOpacity);
    }
    void iconDeactiveSet(std::int32_t viewport, const kToken& icon) override
    {
        if (m_hud)
            m_hud->iconDeactiveSet(viewport, icon);
    }
    void iconMessageSet(std::int32_t viewport, const kToken& icon, const kString& text, bool force) override
    {
        if (m_hud)
            m_hud->iconMessageSet(viewport, icon, text, force);
    }
    void iconMessageColourSet(std::int32_t viewport, const kToken& icon, const kColour& colour) override
    {
        if (m_hud)
            m_hud->iconMessageColourSet(viewport, icon, colour);
    }

private:
    aHudComponent* m_hud = nullptr;
};
