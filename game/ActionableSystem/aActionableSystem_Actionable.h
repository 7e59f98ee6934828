#pragma once
// aiActionable: an object that characters can use with the action button,
// asked for by the interface name "aiActionable". Its action component
// reports who stands in its action box; the hero calls onAction when the
// player presses the button at an object that allows it.
#include <cstddef>

class kGameObject;

class aiActionable
{
public:
    static constexpr const char* INTERFACE_NAME = "aiActionable";

    virtual std::ptrdiff_t getThunk(const char* name) const = 0;
    virtual void onAction(kGameObject& actor) = 0;
    virtual bool shouldAllowAction(kGameObject& actor) const = 0;
    virtual void onEnteredActionableRadius(kGameObject& actor) = 0;
    // The actor left the box, or left the level while in it.
    virtual void onExitedActionableRadius(kGameObject& actor) = 0;

protected:
    ~aiActionable() = default;
};
