#pragma once
// kMessageComponent: one receiver's table of message functions by name,
// sorted by the names' text and searched by halving. The first function
// registered for a name stays: a derived class registers its own handler
// before calling its base, so the most derived handler wins.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"

class kMessageComponent : public kPooledObject
{
public:
    kMessageComponent() = default;
    ~kMessageComponent() = default;
    kMessageComponent(const kMessageComponent&) = delete;
    kMessageComponent& operator=(const kMessageComponent&) = delete;

    // Stores a copy of function under message unless the name is taken.
    // False when the name was taken or the copy could not be stored.
    bool registerMessageFunc(const kToken& message, const ktMessageFunc& function);
    // False for a name that is not registered. A registered name counts as
    // handled (true) even when the arguments do not fit its function, which
    // then does not run.
    bool processMessage(const kToken& message, const kMessageVariantArray& args);

    std::int32_t getCount() const { return m_functions.getCount(); }

private:
    ktArrayMap<kToken, ktMessageFunc> m_functions;
};
