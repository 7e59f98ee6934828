#pragma once
// Anything that receives named messages: game objects, game states and the
// level's event listeners.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"

class kiMessageHandler
{
public:
    // True when the message was handled.
    virtual bool processMessage(const kToken& message, const kMessageVariantArray& args) = 0;

protected:
    ~kiMessageHandler() = default;
};
