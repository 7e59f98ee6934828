#pragma once
// aiAutoAimTarget: an object that auto-aim may pick, asked for by the
// interface name "aiAutoAimTarget".
#include <cstddef>

class aiAutoAimTarget
{
public:
    static constexpr const char* INTERFACE_NAME = "aiAutoAimTarget";

    virtual std::ptrdiff_t getThunk(const char* name) const = 0;
    virtual bool canBeTargeted() const = 0;

protected:
    ~aiAutoAimTarget() = default;
};
