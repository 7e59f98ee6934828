#pragma once
// The owner of the intern tables of tokens and token paths, the heaps that
// hold their texts and token arrays, and the size-class allocators that carve
// those heaps. Created on the first token operation (static initialisation
// included) and never destroyed.
#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_SmallAllocator.h"

class kTokenManager
{
    // kToken's constructors intern through intern<STATIC>, which stays
    // private: its body is in the token's source file and built only there.
    friend class kToken;

public:
    // Texts of at most SMALL_TEXT bytes with their NUL come from size classes.
    static constexpr std::uint32_t SMALL_TEXT = 24;

    // Both intern tables start with 3,001 and 1,009 chains and grow as they
    // fill, so interning stays a short chain walk with tens of thousands of
    // names (a pak of many files). A token's chain is its 16-bit hash modulo
    // the chain count, so the token table stops growing at 65,537 chains; a
    // path is placed by a mix of its tokens' hashes, since its own 12-bit
    // hash would stop the spreading at 4,096 chains. Fixed chain counts and
    // a path's chain as its own hash modulo 1,009 would be the simpler
    // tables; they make a pak of tens of thousands of files load in time
    // that grows with the square of their number. Compaction still walks
    // the chains in order, the same in every run, but that order follows
    // the tables' size.
    static constexpr std::uint32_t TOKEN_CHAINS_MAX = 65537;
    static constexpr std::uint32_t PATH_CHAINS_MAX = 1u << 22;
    using tTokenTable = ktHashMap<kTokenData, kEmptyType, 0, 3001, 4096, &ktGenHash<kTokenData>::hash,
                                  &kTokenData::same, TOKEN_CHAINS_MAX>;
    using tPathTable = ktHashMap<kTokenPathData, kEmptyType, 0, 1009, 2048, &kTokenPathData::chainHash,
                                 &kTokenPathData::same, PATH_CHAINS_MAX>;

    kTokenManager();
    virtual ~kTokenManager();

    // The singleton, created on first use on the default heap. Inline: every
    // token made or copied asks for it, and it exists after the first time.
    static kTokenManager& instance()
    {
        if (kTokenManager* self = ktSingleton<kTokenManager>::get()) [[likely]]
            return *self;
        return create();
    }

    const kTokenData* getToken(const char* text, bool isStatic);
    const kTokenData* getToken(const kTokenData* data);
    void returnToken(const kTokenData* data);
    char* createString(const char* text, std::uint32_t length);
    void releaseString(const char* text, std::uint32_t length);

    const kTokenPathData* getPath(const kToken* tokens, std::int32_t count, std::uint32_t flags);
    const kTokenPathData* getPath(const kTokenPathData* data);
    void returnPath(const kTokenPathData* data);
    kToken* createPath(const kToken* tokens, std::int32_t count);
    void releasePath(kToken* tokens, std::int32_t count);

    // Moves every copied text and token array into fresh storage after the two
    // heaps have compacted; records keep their identity.
    void compactMemory();

    std::uint32_t getTokenCount() const { return m_tokens.getCount(); }
    std::uint32_t getPathCount() const { return m_paths.getCount(); }
    std::uint32_t getTokenChainCount() const { return m_tokens.getChainCount(); }
    std::uint32_t getPathChainCount() const { return m_paths.getChainCount(); }
    kABCHeap* getTokenHeap() const { return m_tokenHeap; }
    kABCHeap* getTokenPathHeap() const { return m_pathHeap; }

private:
    // The rare paths of getToken, out of line: a text longer than a token
    // describes, and a name not yet interned (key.text still the caller's).
    [[gnu::noinline]] const kTokenData* getTruncatedToken(const char* text);
    [[gnu::noinline]] const kTokenData* addToken(const char* text, std::uint32_t hash, std::uint32_t packed);
    [[gnu::noinline, gnu::cold]] static kTokenManager& create();
    // getToken's body, also built into the token constructors so that
    // making a token from a text is one call.
    template <bool STATIC> static const kTokenData* intern(const char* text);

    tTokenTable m_tokens;
    ktSmallAllocator<char, 24, 32>* m_strings = nullptr;
    kABCHeap* m_tokenHeap = nullptr;
    tPathTable m_paths;
    ktSmallAllocator<kToken, 24, 32>* m_tokenArrays = nullptr;
    kABCHeap* m_pathHeap = nullptr;
};
