#pragma once
// The HOME-button system menu: when a player presses HOME, the platform's
// HOME-button menu opens over the program's picture (if the application
// allows it), the program's sound is faded out while it shows, and the
// player may return to the console's menu or restart. The main loop ticks
// it after the game's heartbeat and renders it after the game's render; the
// game asks isInSystemMenu to pause itself.
//
// kSystemMenu is the engine's singleton; it forwards everything to its
// platform menu (kSystemMenuWii on the console).
#include "engine/Foundation/kFoundation_System.h"

// What the menu asks of the program it opens over (the application is
// one): the program's clock, which times the prohibited-sign icon, and
// whether HOME may open the menu now.
class kSystemMenuHost
{
public:
    virtual ~kSystemMenuHost() = default;
    virtual float getCurrentTime() const = 0;
    virtual bool permissionToEnterSystemMenu() = 0;
};

// The platform part; the defaults are a platform without a HOME menu.
class kPlatformSystemMenu : public kPooledObject
{
public:
    virtual ~kPlatformSystemMenu() = default;
    virtual bool initialise(kSystemMenuHost*) { return true; }
    // True only in the frame in which the player chose a way out of the
    // program (the main loop then ends).
    virtual bool tick() { return false; }
    virtual void render() {}
    virtual void onApplicationExit() {}
    virtual bool isInSystemMenu() { return false; }
    // Whether a refused HOME press shows the prohibited-sign icon.
    virtual void enableDisabledIcon(bool) {}
};

class kSystemMenu : public ktBaseSingletonSystem<kSystemMenu>
{
public:
    // Creates the platform menu on this system's heap.
    kSystemMenu();
    ~kSystemMenu() override;

    // False when the platform menu could not be created.
    bool initialise(kSystemMenuHost* host);
    bool tick();
    void render();
    bool isInSystemMenu();
    void enableDisabledIcon(bool enabled);

    kPlatformSystemMenu* getPlatformSystemMenu() const { return m_platform; }

private:
    kPlatformSystemMenu* m_platform = nullptr;
};
