#pragma once
// ktTokenMask<T>: names mapped to bits. In each registry (one per T) the n-th
// distinct name first asked for gets bit n, at most 32 names; masks of
// several names are OR-ed together and tested with AND. Bit numbers follow
// the order of the requests during one run, so masks are never stored.
#include <cstdint>
#include <cstdio>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "platform/Log/plLog_Channel.h"

using kMask = std::uint32_t;

template <class T>
class ktTokenMask
{
public:
    static constexpr std::int32_t MAX_NAMES = 32;
    using tRegistry = ktArrayMap<kToken, std::uint32_t>;

    ktTokenMask() = default;
    explicit ktTokenMask(kMask mask) : m_mask(mask) {}

    // The mask of name, registering it first when it is new. A name that
    // finds all 32 bits taken gets the empty mask, and the refusal is
    // reported once per name.
    static kMask registerObjectType(const kToken& name)
    {
        tRegistry& registry = getRegistry();
        if (const auto* found = registry.find(name); found != registry.end())
            return found->data();
        const std::int32_t c = registry.getCount();
        const kMask mask = c < MAX_NAMES ? (1u << c) : 0u;
        if (mask == 0)
            pl::logLine(pl::LogLevel::Warning, "Foundation",
                        "warning: no mask bit left for \"%s\": %d names are registered already\n", name.str(),
                        MAX_NAMES);
        if (!registry.insert(name, mask))
            return 0;
        return mask;
    }
    static kMask getMaskFromToken(const kToken& name) { return registerObjectType(name); }

    kMask toMask() const { return m_mask; }

    // The registered names whose bits are set, in text order, each followed
    // by one space.
    kString toString() const
    {
        kString out;
        const tRegistry& registry = getRegistry();
        for (const auto& pair : registry)
            if (pair.data() & m_mask)
            {
                out.add(pair.key().str());
                out.add(" ");
            }
        return out;
    }

    static bool getTokenFromIndex(std::int32_t index, kToken& name)
    {
        if (index < 0 || index >= MAX_NAMES)
            return false;
        for (const auto& pair : getRegistry())
            if (pair.data() == (1u << index))
            {
                name = pair.key();
                return true;
            }
        return false;
    }

    static tRegistry& getRegistry()
    {
        // Constructed by whichever user comes first, static initialisation
        // included.
        static tRegistry s_typeToMaskMap;
        return s_typeToMaskMap;
    }

protected:
    kMask m_mask = 0;
};

// The classes of game objects that collision, query and camera code filter on.
class kObjectMask : public ktTokenMask<kObjectMask>
{
public:
    using ktTokenMask<kObjectMask>::ktTokenMask;
};
