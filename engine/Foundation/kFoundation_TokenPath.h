#pragma once
// kTokenPath: the engine's file-name type. A path split into tokens (drive,
// folders, file name, extension, ISO session after ';'), letters upper-cased
// and the drive lower-cased, interned and reference-counted like tokens, so
// equal paths are one pointer whatever the case of their text.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Algorithm.h"

struct kTokenPathData
{
    static constexpr std::int32_t MAX_TOKENS = 24;
    static constexpr std::int32_t MAX_COMPONENT = 255;
    static constexpr std::int32_t MAX_TEXT = 255;

    kToken* tokens = nullptr;
    std::uint8_t count = 0;
    std::uint8_t flags = 0;
    std::uint16_t hash = 0; // 12 bits
    // A full word, like the token count: it never wraps onto a live record.
    mutable std::uint32_t refCount = 0;

    static bool same(const kTokenPathData& a, const kTokenPathData& b);
    // Places a record in the path table's chains. The stored hash has 12
    // bits, too few to spread a table of many thousand paths; the identities
    // of the interned tokens, with the count and flags, say no less about
    // which records are the same and spread as far as the table grows.
    static void chainHash(const kTokenPathData& key, std::uint32_t& result);
};

template <>
struct ktGenHash<kTokenPathData>
{
    static void hash(const kTokenPathData& key, std::uint32_t& result) { result = key.hash; }
};

class kTokenPath
{
public:
    enum eFlags : std::uint32_t
    {
        DRIVE = 0x01,
        FILENAME = 0x02,
        EXTENSION = 0x04,
        ISO_SESSION = 0x08,
        ABSOLUTE = 0x10,
    };

    kTokenPath() = default;
    kTokenPath(const char* text) { set(text); }
    kTokenPath(const kString& text) { set(text.c_str()); }
    kTokenPath(const kToken& text) { set(text.str()); }
    kTokenPath(const kTokenPath& other);
    kTokenPath(kTokenPath&& other) noexcept : m_data(other.m_data) { other.m_data = nullptr; }
    ~kTokenPath() { clear(); }

    void clear();
    kTokenPath& set(const kTokenPath& other);
    kTokenPath& operator=(const kTokenPath& other) { return set(other); }
    kTokenPath& operator=(kTokenPath&& other) noexcept;

    // Parses text. Paths come from data files, so a text that does not fit
    // the record (more than 24 components, a component or the whole text
    // longer than 255 characters) is refused: the path becomes empty, the
    // answer is false and a message naming the text goes to error when given.
    // A '.', ';' or ':' with no component after (or before, for ':') it sets
    // no flag.
    bool set(const char* text, kString* error = nullptr);
    // Interns a token list (at most 24) with flags; false, path unchanged,
    // when the list does not fit or the flags name parts it does not hold.
    bool set(const kToken* tokens, std::int32_t count, std::uint32_t flags);

    bool isEmpty() const { return m_data == nullptr; }
    const kToken* getPath() const { return m_data ? m_data->tokens : nullptr; }
    std::int32_t getCount() const { return m_data ? m_data->count : 0; }
    std::uint32_t getFlags() const { return m_data ? m_data->flags : 0; }
    std::uint32_t getHash() const { return m_data ? m_data->hash : 0; }
    std::uint32_t getRefCount() const { return m_data ? m_data->refCount : 0; }
    const kTokenPathData* getData() const { return m_data; }

    bool hasDriveLetter() const { return getFlags() & DRIVE; }
    bool hasFilename() const { return getFlags() & FILENAME; }
    bool hasExtension() const { return (getFlags() & (FILENAME | EXTENSION)) == (FILENAME | EXTENSION); }
    bool hasIsoSession() const { return getFlags() & ISO_SESSION; }
    bool isAbsolute() const { return getFlags() & ABSOLUTE; }

    std::int32_t driveLetterIndex() const { return 0; }
    std::int32_t folderStartIndex() const { return d(); }
    std::int32_t getFolderCount() const { return getCount() - d() - f() - e() - s(); }
    std::int32_t filenameIndex() const { return getCount() - f() - e() - s(); }
    std::int32_t extensionIndex() const { return getCount() - e() - s(); }
    std::int32_t isoSessionIndex() const { return getCount() - s(); }

    // Meaningful only while hasFilename() / hasExtension() hold.
    const kToken& getFilename() const { return m_data->tokens[filenameIndex()]; }
    const kToken& getExtension() const { return m_data->tokens[extensionIndex()]; }

    bool setFilename(const char* name);
    bool setExtension(const char* name);
    bool clearFilename();
    bool clearExtension();
    bool setAt(std::int32_t index, const kToken& token);
    bool insertAt(std::int32_t index, const kToken& token, std::uint32_t flagBits);
    bool delAt(std::int32_t index, std::uint32_t flagBits);

    static kToken toToken(const char* name, bool upperCase);

    // Appends b (see the rules in the source); false, path unchanged, when
    // the result would hold more than 24 tokens.
    bool append(const kTokenPath& b);
    kTokenPath& operator+=(const kTokenPath& b)
    {
        append(b);
        return *this;
    }
    kTokenPath operator+(const kTokenPath& b) const;

    template <class LESS = kCompareLess<kToken>>
    bool compare(const kTokenPath& other) const;
    bool operator<(const kTokenPath& other) const { return compare(other); }
    bool operator==(const kTokenPath& other) const { return m_data == other.m_data; }
    bool operator!=(const kTokenPath& other) const { return m_data != other.m_data; }

    kString asString(char separator = '\\') const;

    static kTokenManager& manager() { return kToken::manager(); }

private:
    std::int32_t d() const { return (getFlags() & DRIVE) ? 1 : 0; }
    std::int32_t f() const { return (getFlags() & FILENAME) ? 1 : 0; }
    std::int32_t e() const { return hasExtension() ? 1 : 0; }
    std::int32_t s() const { return (getFlags() & ISO_SESSION) ? 1 : 0; }
    static bool consistent(std::int32_t count, std::uint32_t flags);
    void adopt(const kTokenPathData* data);

    const kTokenPathData* m_data = nullptr;
};

template <class LESS>
bool kTokenPath::compare(const kTokenPath& other) const
{
    const std::int32_t n = getCount() < other.getCount() ? getCount() : other.getCount();
    for (std::int32_t i = 0; i < n; ++i)
    {
        const kToken& a = m_data->tokens[i];
        const kToken& b = other.m_data->tokens[i];
        if (a != b)
            return LESS()(a, b);
    }
    return false;
}

template <>
struct ktGenHash<kTokenPath>
{
    static void hash(const kTokenPath& key, std::uint32_t& result) { result = key.getHash(); }
};

// A record of a token path and a token: the path's hash XOR the token's.
struct kTokenPathToken
{
    kTokenPath path;
    kToken token;
    bool operator==(const kTokenPathToken& o) const { return path == o.path && token == o.token; }
};

template <>
struct ktGenHash<kTokenPathToken>
{
    static void hash(const kTokenPathToken& key, std::uint32_t& result)
    {
        result = key.path.getHash() ^ key.token.getHash();
    }
};
