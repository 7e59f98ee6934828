#pragma once
// aiVendable: what a vending machine needs of the goods it shows and sells,
// found on an object as the interface "aiVendable". A stocked object is on
// display and must not be taken by touch; a sold one goes to its buyer.
class kGameObject;

class aiVendable
{
public:
    static constexpr const char* INTERFACE_NAME = "aiVendable";

    virtual void vendableStocked() = 0;
    virtual void vendableSold(kGameObject& buyer) = 0;

protected:
    ~aiVendable() = default;
};
