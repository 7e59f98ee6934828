#pragma once
// aStatsTokenManager: small integer ids for statistic names, so that the
// statistics can be kept in maps sorted by number. Ids count up from 0 in
// the order names are added; adding a name again gives it one more id that
// leads back to it, while getId keeps answering the first.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class aStatsTokenManager
{
public:
    static const kToken EMPTY_TOKEN;

    aStatsTokenManager() = default;
    virtual ~aStatsTokenManager() = default;

    void addToken(const kToken& name);
    // -1 for a name never added.
    std::int32_t getId(const kToken& name) const;
    // EMPTY_TOKEN for an unknown id.
    const kToken& getToken(std::int32_t id) const;

private:
    ktHashMap<kToken, std::int32_t, 0, 31, 32> m_names;
    // Indexed by id: the name each id was given for.
    ktArray<kToken> m_ids;
};
