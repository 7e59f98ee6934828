#pragma once
// aiActionable: an object that does something when a player presses the
// action button near it; found on the object as the interface "aiActionable".
class kGameObject;

class aiActionable
{
public:
    static constexpr const char* INTERFACE_NAME = "aiActionable";

    virtual void onAction(kGameObject& user) = 0;

protected:
    ~aiActionable() = default;
};
