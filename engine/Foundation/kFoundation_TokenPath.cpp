/*
 * Splits path texts into interned tokens plus flags, edits and prints such paths, and keeps one
 * reference-counted record per distinct path. Parsing trims the flags until they fit the token
 * count, then the manager's getPath() finds or adds the record. Because records are shared, an
 * edit builds a new token list and interns that, leaving the old record as it was. References flow
 * back through clear() to returnPath(), where the last one removes the record and then its token
 * array.
 */
#include "engine/Foundation/kFoundation_TokenPath.h"

#include <cstring>

#include "engine/Foundation/kFoundation_TokenManager.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

namespace
{
// Depends on the order of the tokens: hashes 1, 2 give (0^1)*3 = 3, then (3^2)*3 = 3, while 2, 1
// give 6, then (6^1)*3 = 21. Only 12 bits are kept; same() uses them to reject unequal paths
// early, and chainHash() picks the chain.
std::uint16_t pathHash(const kToken* tokens, std::int32_t count)
{
    std::uint32_t h = 0;
    for (std::int32_t i = 0; i < count; ++i)
        h = (h ^ tokens[i].getHash()) * 3u;
    return static_cast<std::uint16_t>(h & 0xFFF);
}

// Appends to error rather than replacing it, and does nothing when error is null. At most 64
// characters of the text are quoted, with "..." marking a cut.
void refuse(kString* error, const char* why, const char* text)
{
    if (!error)
        return;
    const std::size_t length = std::strlen(text);
    kString line;
    line.printf("Invalid path \"%.64s%s\": %s\n", text, length > 64 ? "..." : "", why);
    error->add(line);
}
} // namespace

// Tokens are interned, so the loop compares pointers, not texts. The counts must match first,
// since a.count bounds the reads from both arrays.
bool kTokenPathData::same(const kTokenPathData& a, const kTokenPathData& b)
{
    if (a.count != b.count || a.flags != b.flags || a.hash != b.hash)
        return false;
    for (std::int32_t i = 0; i < a.count; ++i)
        if (a.tokens[i] != b.tokens[i])
            return false;
    return true;
}

void kTokenPathData::chainHash(const kTokenPathData& key, std::uint32_t& result)
{
    // Count and flags share the start value without overlapping: count 3 with flags 5 gives 0x305.
    std::uint64_t h = (static_cast<std::uint64_t>(key.count) << 8) | key.flags;
    // From the tokens' own hashes, not their addresses: the chain a path
    // lands in, and so the order compaction walks the table in, is the same
    // in every run.
    for (std::int32_t i = 0; i < key.count; ++i)
        h = (h ^ key.tokens[i].getHash()) * 0x9E3779B97F4A7C15ull;
    // The multiplications carry the mixing upwards, so the high half is the well-mixed one. A path
    // without tokens skips the loop and gets 0 whatever its flags.
    result = static_cast<std::uint32_t>(h >> 32);
}

kTokenPath::kTokenPath(const kTokenPath& other) : m_data(manager().getPath(other.m_data)) {}

void kTokenPath::clear()
{
    if (m_data)
    {
        manager().returnPath(m_data);
        m_data = nullptr;
    }
}

// Takes over a reference the caller has already obtained from getPath(); no count is raised here.
// If old and new are the same record, its count therefore never touches zero.
void kTokenPath::adopt(const kTokenPathData* data)
{
    // The new record is held before the old one is let go.
    clear();
    m_data = data;
}

kTokenPath& kTokenPath::set(const kTokenPath& other)
{
    if (other.m_data != m_data)
        adopt(manager().getPath(other.m_data));
    return *this;
}

kTokenPath& kTokenPath::operator=(kTokenPath&& other) noexcept
{
    // Moving hands over the reference without changing the count. On self-move, clear() would drop
    // the very record to be kept.
    if (this != &other)
    {
        clear();
        m_data = other.m_data;
        other.m_data = nullptr;
    }
    return *this;
}

// Checks that there are enough tokens for the parts the flags name. Drive, filename and extension
// together need 3; an extension flag without a filename adds nothing, and ABSOLUTE needs no token.
bool kTokenPath::consistent(std::int32_t count, std::uint32_t flags)
{
    const std::int32_t d = (flags & DRIVE) ? 1 : 0;
    const std::int32_t f = (flags & FILENAME) ? 1 : 0;
    const std::int32_t e = ((flags & (FILENAME | EXTENSION)) == (FILENAME | EXTENSION)) ? 1 : 0;
    const std::int32_t s = (flags & ISO_SESSION) ? 1 : 0;
    return count >= 0 && count <= kTokenPathData::MAX_TOKENS && count >= d + f + e + s;
}

// Parses text in one pass, each delimiter closing the component before it. "c:/data/foo.txt"
// becomes the tokens c, DATA, FOO, TXT with DRIVE, ABSOLUTE, FILENAME and EXTENSION. The old path
// is dropped first, so a refused text leaves this path empty; a null or empty text succeeds and is
// empty too.
bool kTokenPath::set(const char* text, kString* error)
{
    clear();
    if (!text || !*text)
        return true;
    if (std::strlen(text) > static_cast<std::size_t>(kTokenPathData::MAX_TEXT))
    {
        refuse(error, "longer than 255 characters", text);
        return false;
    }

    kToken tokens[kTokenPathData::MAX_TOKENS];
    std::int32_t count = 0;
    char buffer[kTokenPathData::MAX_COMPONENT + 1];
    std::int32_t used = 0;
    std::uint32_t flags = 0;
    std::int32_t separators = 0;
    // Token counts right after the last '.' and ';': a flag whose separator
    // was followed by no component names nothing.
    std::int32_t afterDot = -1;
    std::int32_t afterSemicolon = -1;

    // An empty component is skipped, so "a//b" gives two tokens. False means the token list was
    // already full when another component ended.
    auto endComponent = [&]() -> bool {
        if (used == 0)
            return true;
        if (count == kTokenPathData::MAX_TOKENS)
            return false;
        buffer[used] = '\0';
        tokens[count++].set(buffer);
        used = 0;
        return true;
    };

    for (const char* p = text;; ++p)
    {
        const char c = *p;
        bool ok = true;
        switch (c)
        {
        case '/':
        case '\\':
            if (used == 0 && separators == 0)
                flags |= ABSOLUTE;
            // What came before a separator was a folder, so the marks of a last component are
            // withdrawn; later characters set them again.
            flags &= ~(FILENAME | EXTENSION | ISO_SESSION);
            ++separators;
            ok = endComponent();
            break;
        case ':':
            flags &= ~(FILENAME | EXTENSION | ISO_SESSION);
            // A ':' with no name before it names no drive.
            if (used > 0)
                flags |= DRIVE;
            // Components are gathered in upper case, but a drive is stored in lower case, so "C:"
            // and "c:" yield the same token.
            for (std::int32_t i = 0; i < used; ++i)
                if (buffer[i] >= 'A' && buffer[i] <= 'Z')
                    buffer[i] = static_cast<char>(buffer[i] - 'A' + 'a');
            ok = endComponent();
            break;
        case ';':
            flags |= ISO_SESSION;
            ok = endComponent();
            afterSemicolon = count;
            break;
        case '.':
            flags |= EXTENSION;
            ok = endComponent();
            afterDot = count;
            break;
        case '\0':
            ok = endComponent();
            break;
        default:
            flags |= FILENAME;
            // Folding a to z to upper case here makes texts that differ only in such letters end
            // in the same record.
            buffer[used++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            break;
        }
        if (!ok)
        {
            refuse(error, "more than 24 components", text);
            return false;
        }
        if (c == '\0')
            break;
    }

    // A trailing '.' or ';' names a part that has no token: drop the flag
    // rather than let an index point past the tokens. Whatever still names
    // more parts than there are tokens (";1" marks its session as a file
    // name too) loses flags until the indexes fit.
    if ((flags & EXTENSION) && count == afterDot)
        flags &= ~EXTENSION;
    // For "foo;" the count is 1 both after the ';' and at the end, so no session token exists.
    if ((flags & ISO_SESSION) && count == afterSemicolon)
        flags &= ~ISO_SESSION;
    if (!(flags & FILENAME))
        flags &= ~EXTENSION;
    // Flags go in this order only while the count is too small. ".txt" has one token but claims
    // filename and extension, so it loses EXTENSION and TXT is the filename. ";1" loses FILENAME
    // and keeps its session.
    const std::uint32_t order[] = {EXTENSION, FILENAME, ISO_SESSION, DRIVE};
    for (std::uint32_t bit : order)
        if (!consistent(count, flags))
            flags &= ~bit;

    // Plain assignment is enough because clear() ran at the top and getPath() returns the record
    // with its count raised. "/" gets a record too, with no tokens and just ABSOLUTE.
    m_data = manager().getPath(tokens, count, flags);
    return true;
}

// A refused combination leaves the path unchanged. The tokens may belong to this path's own
// record, as getPath() is done with them before adopt() lets that record go.
bool kTokenPath::set(const kToken* tokens, std::int32_t count, std::uint32_t flags)
{
    if (!consistent(count, flags))
        return false;
    // Bits above the low five are cut off, as they would otherwise make a separate record for the
    // same path.
    adopt(manager().getPath(tokens, count, flags & 0x1F));
    return true;
}

// Gives names set from code the same case as parsed ones; a difference in case would make a
// different token.
kToken kTokenPath::toToken(const char* name, bool upperCase)
{
    kString text(name);
    if (upperCase)
        text.uppercase();
    else
        text.lowercase();
    return kToken(text);
}

bool kTokenPath::setAt(std::int32_t index, const kToken& token)
{
    if (index < 0 || index >= getCount())
        return false;
    // The record may be shared with other paths, so the change is made in a local copy, which also
    // holds references to the tokens meanwhile.
    kToken list[kTokenPathData::MAX_TOKENS];
    for (std::int32_t i = 0; i < getCount(); ++i)
        list[i] = m_data->tokens[i];
    list[index] = token;
    return set(list, getCount(), getFlags());
}

// An index equal to the count appends. The new flag goes in together with its token because set()
// checks both against each other.
bool kTokenPath::insertAt(std::int32_t index, const kToken& token, std::uint32_t flagBits)
{
    const std::int32_t n = getCount();
    if (index < 0 || index > n || n >= kTokenPathData::MAX_TOKENS)
        return false;
    kToken list[kTokenPathData::MAX_TOKENS];
    // j advances only when an old token is taken: inserting X at 1 into A, B gives A, X, B.
    for (std::int32_t i = 0, j = 0; i <= n; ++i)
        list[i] = (i == index) ? token : m_data->tokens[j++];
    return set(list, n + 1, getFlags() | flagBits);
}

// The part's flag must leave with its token, or the remaining count could be too small for the
// flags and set() would refuse.
bool kTokenPath::delAt(std::int32_t index, std::uint32_t flagBits)
{
    const std::int32_t n = getCount();
    if (index < 0 || index >= n)
        return false;
    kToken list[kTokenPathData::MAX_TOKENS];
    for (std::int32_t i = 0, j = 0; i < n; ++i)
        if (i != index)
            list[j++] = m_data->tokens[i];
    return set(list, n - 1, getFlags() & ~flagBits);
}

// An empty name removes the filename, and the extension with it; the result is then false if there
// was none.
bool kTokenPath::setFilename(const char* name)
{
    const kToken t = toToken(name, true);
    if (t.isEmpty())
        return clearFilename();
    if (hasFilename())
        return setAt(filenameIndex(), t);
    return insertAt(filenameIndex(), t, FILENAME);
}

bool kTokenPath::setExtension(const char* name)
{
    const kToken t = toToken(name, true);
    if (t.isEmpty())
        return clearExtension();
    if (hasExtension())
        return setAt(extensionIndex(), t);
    if (hasFilename())
        return insertAt(extensionIndex(), t, EXTENSION);
    // An extension counts as a part only beside a filename, so without one there is nothing to
    // attach it to.
    return false;
}

bool kTokenPath::clearFilename()
{
    if (!hasFilename())
        return false;
    // The extension goes first: without a filename, its token would stay in the list with nothing
    // to belong to.
    if (hasExtension() && !delAt(extensionIndex(), EXTENSION))
        return false;
    return delAt(filenameIndex(), FILENAME);
}

bool kTokenPath::clearExtension()
{
    if (!hasExtension())
        return false;
    return delAt(extensionIndex(), EXTENSION);
}

// Joins b's tokens after this path's own; more than MAX_TOKENS together is refused with no change.
// "A/FOO" plus "BAR.TXT" gives A/FOO/BAR.TXT, the old filename turning into a folder as its flag
// is replaced by b's.
bool kTokenPath::append(const kTokenPath& b)
{
    const std::int32_t n = getCount() + b.getCount();
    if (n > kTokenPathData::MAX_TOKENS)
        return false;
    const std::uint32_t af = getFlags();
    const std::uint32_t bf = b.getFlags();
    std::uint32_t flags = af;
    if (getFolderCount() == 0 && !isAbsolute())
        flags = (flags & ~ABSOLUTE) | (bf & ABSOLUTE);
    flags = (flags & ~ISO_SESSION) | (bf & ISO_SESSION);
    // A session in b may belong to this path's filename, so the flags of both are kept: "FOO.TXT"
    // plus ";1" gives FOO.TXT;1.
    if (bf & ISO_SESSION)
        flags = (flags & ~(FILENAME | EXTENSION)) | ((af | bf) & (FILENAME | EXTENSION));
    else
        flags = (flags & ~(FILENAME | EXTENSION)) | (bf & (FILENAME | EXTENSION));

    // Both lists are copied before set() replaces the record, so b may be this same path.
    kToken list[kTokenPathData::MAX_TOKENS];
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < getCount(); ++i)
        list[k++] = m_data->tokens[i];
    for (std::int32_t i = 0; i < b.getCount(); ++i)
        list[k++] = b.m_data->tokens[i];
    return set(list, n, flags);
}

kTokenPath kTokenPath::operator+(const kTokenPath& b) const
{
    kTokenPath result(*this);
    // If append() refuses, the result is simply a copy of the left side.
    result.append(b);
    return result;
}

kString kTokenPath::asString(char separator) const
{
    kString out;
    if (!m_data)
        return out;
    const char sep[2] = {separator, '\0'};
    if (hasDriveLetter())
    {
        out.add(m_data->tokens[0].str());
        out.add(":");
    }
    if (isAbsolute())
        out.add(sep);
    // Each folder brings its own trailing separator, so a path of folders alone ends in one.
    for (std::int32_t i = folderStartIndex(), n = folderStartIndex() + getFolderCount(); i < n; ++i)
    {
        out.add(m_data->tokens[i].str());
        out.add(sep);
    }
    if (hasFilename())
    {
        out.add(getFilename().str());
        if (hasExtension())
        {
            out.add(".");
            out.add(getExtension().str());
        }
    }
    if (hasIsoSession())
    {
        out.add(";");
        out.add(m_data->tokens[isoSessionIndex()].str());
    }
    return out;
}

// --- the manager's path side ---

const kTokenPathData* kTokenManager::getPath(const kToken* tokens, std::int32_t count, std::uint32_t flags)
{
    kTokenPathData key;
    // The key borrows the caller's array for the lookup, so finding a known path allocates
    // nothing.
    key.tokens = const_cast<kToken*>(tokens);
    key.count = static_cast<std::uint8_t>(count);
    key.flags = static_cast<std::uint8_t>(flags);
    key.hash = pathHash(tokens, count);
    auto it = m_paths.find(key);
    if (it == m_paths.end())
    {
        // A new record needs its own array before it is inserted, since the caller's may be a
        // local one. With count 0 a null array is normal, not a failed allocation.
        key.tokens = createPath(tokens, count);
        if (count > 0 && !key.tokens)
            kFatalOutOfMemory(sizeof(kToken) * static_cast<std::size_t>(count), m_pathHeap);
        it = m_paths.insert(key, kEmptyType());
        if (it == m_paths.end())
            kFatalOutOfMemory(sizeof(key), kMemorySystem::get().getDefaultHeap());
    }
    // Every call adds one reference, for a new record as for a known one, to be given back through
    // returnPath().
    ++it->key().refCount;
    return &it->key();
}

const kTokenPathData* kTokenManager::getPath(const kTokenPathData* data)
{
    if (data)
        ++data->refCount;
    return data;
}

void kTokenManager::returnPath(const kTokenPathData* data)
{
    if (!data || --data->refCount != 0)
        return;
    kToken* tokens = data->tokens;
    const std::int32_t count = data->count;
    // The copied key still points to the token array, which the table's hash and comparison read.
    // The array may be released only after remove().
    const kTokenPathData key = *data;
    m_paths.remove(key);
    releasePath(tokens, count);
}

kToken* kTokenManager::createPath(const kToken* tokens, std::int32_t count)
{
    if (count <= 0)
        return nullptr;
    kToken* array = m_tokenArrays->allocate(count);
    if (array)
        for (std::int32_t i = 0; i < count; ++i)
            array[i] = tokens[i];
    return array;
}

// The count must be the one the array was created with, as the allocator is told the size on
// release.
void kTokenManager::releasePath(kToken* tokens, std::int32_t count)
{
    if (tokens && count > 0)
        m_tokenArrays->release(tokens, count);
}

// Text pointers taken from tokens before this call must not be used after it. Between release and
// refill the entries hold null pointers, so no token or path may be looked up in that time.
void kTokenManager::compactMemory()
{
    // Texts: copy out, give back, compact, take fresh storage in the same order.
    {
        ktArray<kString> texts;
        ktArray<kTokenData*> entries;
        m_tokens.forEachInChains([&](ktKeyPair<kTokenData, kEmptyType>& pair) {
            auto& entry = const_cast<kTokenData&>(pair.key());
            // Static texts were never copied into the heap, so they stay where they are.
            if (entry.isStatic())
                return;
            kString copy;
            if (!copy.set(entry.text, static_cast<std::int32_t>(entry.length())) || !texts.add(copy) ||
                !entries.add(&entry))
                kFatalOutOfMemory(entry.length() + 1, kMemorySystem::get().getDefaultHeap());
            releaseString(entry.text, entry.length());
            entry.text = nullptr;
        });
        m_tokenHeap->compactHeap();
        // entries and texts were filled in step, so index i names a record and its own text. Hash
        // and length did not change, which keeps the record in its chain.
        for (std::int32_t i = 0; i < entries.getCount(); ++i)
        {
            kTokenData* entry = entries[i];
            entry->text = createString(texts[i].c_str(), entry->length());
            if (!entry->text)
                kFatalOutOfMemory(entry->length() + 1, m_tokenHeap);
        }
    }
    // Token arrays: the copies hold references, so no token goes away.
    {
        struct tSaved
        {
            kTokenPathData* entry;
            ktFixedArray<kToken, kTokenPathData::MAX_TOKENS> tokens;
        };
        ktArray<tSaved*> saved;
        m_paths.forEachInChains([&](ktKeyPair<kTokenPathData, kEmptyType>& pair) {
            auto& entry = const_cast<kTokenPathData&>(pair.key());
            if (entry.count == 0)
                return;
            // The saved copies live on the default heap, outside the one about to be compacted.
            auto* s = new (*kMemorySystem::get().getDefaultHeap()) tSaved();
            if (!s || !saved.add(s))
                kFatalOutOfMemory(sizeof(tSaved), kMemorySystem::get().getDefaultHeap());
            s->entry = &entry;
            for (std::int32_t i = 0; i < entry.count; ++i)
                s->tokens.getAt(i) = entry.tokens[i];
            releasePath(entry.tokens, entry.count);
            entry.tokens = nullptr;
        });
        m_pathHeap->compactHeap();
        for (std::int32_t i = 0; i < saved.getCount(); ++i)
        {
            tSaved* s = saved[i];
            // createPath() takes new references before the saved ones are dropped, so the counts
            // end where they began.
            s->entry->tokens = createPath(&s->tokens.getAt(0), s->entry->count);
            if (!s->entry->tokens)
                kFatalOutOfMemory(sizeof(kToken) * s->entry->count, m_pathHeap);
            // The object was built with placement new, so its destructor is called by hand.
            // Freeing the block alone would leave the saved references counted forever.
            s->~tSaved();
            kMemorySystem::get().free(s);
        }
    }
}
