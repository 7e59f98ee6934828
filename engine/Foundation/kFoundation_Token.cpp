#include "engine/Foundation/kFoundation_Token.h"

#include <cstring>

#include "engine/Foundation/kFoundation_TokenManager.h"
#include "engine/StandardLibrary/kStandardLibrary_Hash.h"

const kToken kToken::EMPTY;

kTokenManager& kToken::manager() { return kTokenManager::instance(); }

// Defined before its users in this file so that they build it in.
template <bool STATIC>
[[gnu::always_inline]] inline const kTokenData* kTokenManager::intern(const char* text)
{
    if (!text || !*text)
        return nullptr;
    std::uint32_t length = 0;
    const std::uint32_t hash = kHash::sboxString(text, length) & 0xFFFF;
    if (length > kTokenData::MAX_LENGTH) [[unlikely]]
        return instance().getTruncatedToken(text);
    const std::uint32_t packed = (length << kTokenData::LENGTH_SHIFT) | (STATIC ? kTokenData::STATIC_BIT : 0u);
    // The manager is asked for only now, so that nothing but the text has to
    // survive the length scan.
    kTokenManager& self = instance();
    // A known name is the common case: one chain walk and a count. The key
    // stays in registers; what a new name needs is out of line.
    kTokenData key;
    key.text = text;
    key.hash = hash;
    key.packed = packed;
    if (tTokenTable::kDataTableItem* item = self.m_tokens.searchChain(self.m_tokens.getHashItem(key), key))
    {
        ++item->m_pair.key().count;
        return &item->m_pair.key();
    }
    return self.addToken(text, hash, packed);
}

const kTokenData* kToken::intern(const char* text) { return kTokenManager::intern<false>(text); }
const kTokenData* kToken::internStatic(const char* text) { return kTokenManager::intern<true>(text); }
kToken::kToken(const kToken& other) : m_data(other.m_data ? manager().getToken(other.m_data) : nullptr) {}

void kToken::releaseLast() { manager().returnToken(m_data); }

kToken& kToken::set(const kToken& other)
{
    if (other.m_data != m_data)
    {
        const kTokenData* fresh = other.m_data ? manager().getToken(other.m_data) : nullptr;
        release();
        m_data = fresh;
    }
    return *this;
}

kToken& kToken::set(const char* text, bool isStatic)
{
    const kTokenData* fresh = manager().getToken(text, isStatic);
    release();
    m_data = fresh;
    return *this;
}

kToken& kToken::operator=(kToken&& other) noexcept
{
    if (this != &other)
    {
        release();
        m_data = other.m_data;
        other.m_data = nullptr;
    }
    return *this;
}

kToken& kToken::operator+=(const char* text)
{
    if (!text || !*text)
        return *this;
    kString joined(str());
    joined.add(text);
    return set(joined.c_str(), false);
}

kToken kToken::operator+(const kToken& other) const
{
    kToken result(*this);
    result += other.str();
    return result;
}

kToken kToken::operator+(const char* text) const
{
    kToken result(*this);
    result += text;
    return result;
}

bool kToken::operator==(const char* text) const { return m_data && text && std::strcmp(m_data->text, text) == 0; }
bool kToken::operator!=(const char* text) const { return !m_data || !text || std::strcmp(m_data->text, text) != 0; }
bool kToken::operator==(const kString& text) const { return m_data && std::strcmp(m_data->text, text.c_str()) == 0; }
// The orderings compare texts, the empty token and a null text reading as "",
// so that they are a strict weak order over every token: sorted maps keep an
// empty key apart from every other.
namespace
{
int compareTexts(const char* a, const char* b) { return std::strcmp(a, b ? b : ""); }
} // namespace
bool kToken::operator<(const char* text) const { return compareTexts(str(), text) < 0; }
bool kToken::operator<=(const char* text) const { return compareTexts(str(), text) <= 0; }
bool kToken::operator>(const char* text) const { return compareTexts(str(), text) > 0; }
bool kToken::operator>=(const char* text) const { return compareTexts(str(), text) >= 0; }

// --- strings made from tokens ---

kString::kString(const kToken& token) { set(token.str()); }

kString& kString::operator=(const kToken& token)
{
    set(token.str(), token.length());
    return *this;
}

bool kString::operator==(const kToken& token) const { return compare(token.str()) == 0; }

// --- the manager's token side ---

kTokenManager& kTokenManager::create()
{
    if (!ktSingleton<kTokenManager>::create(*kMemorySystem::get().getDefaultHeap(), 16))
        kFatalOutOfMemory(sizeof(kTokenManager), kMemorySystem::get().getDefaultHeap());
    return *ktSingleton<kTokenManager>::get();
}

kTokenManager::kTokenManager()
{
    kMemorySystem& ms = kMemorySystem::get();
    m_tokenHeap = ms.createHeap("TokenHeap", nullptr, true);
    m_pathHeap = ms.createHeap("TokenPathHeap", nullptr, true);
    if (!m_tokenHeap || !m_pathHeap)
        kFatalOutOfMemory(sizeof(kHeap), ms.getDefaultHeap());
    m_strings = new (*m_tokenHeap) ktSmallAllocator<char, 24, 32>();
    m_tokenArrays = new (*m_pathHeap) ktSmallAllocator<kToken, 24, 32>();
    if (!m_strings || !m_tokenArrays)
        kFatalOutOfMemory(sizeof(ktSmallAllocator<char, 24, 32>), m_tokenHeap);
}

kTokenManager::~kTokenManager()
{
    // Never run in the program (the manager outlives every token); kept
    // correct for completeness: paths first, since they hold tokens.
    m_paths.clear();
    m_tokens.clear();
}

const kTokenData* kTokenManager::getToken(const char* text, bool isStatic)
{
    return isStatic ? intern<true>(text) : intern<false>(text);
}

const kTokenData* kTokenManager::getTruncatedToken(const char* text)
{
    // Beyond what a token describes (15-bit length): the token keeps the
    // first MAX_LENGTH bytes rather than corrupt its length field.
    kString prefix;
    if (!prefix.set(text, kTokenData::MAX_LENGTH))
        kFatalOutOfMemory(kTokenData::MAX_LENGTH + 1, &prefix.getHeap());
    return getToken(prefix.c_str(), false);
}

const kTokenData* kTokenManager::addToken(const char* text, std::uint32_t hash, std::uint32_t packed)
{
    kTokenData key;
    key.text = text;
    key.hash = hash;
    key.packed = packed;
    if (!key.isStatic())
    {
        key.text = createString(key.text, key.length());
        if (!key.text)
            kFatalOutOfMemory(static_cast<std::size_t>(key.length()) + 1, m_tokenHeap);
    }
    auto it = m_tokens.insert(key, kEmptyType());
    if (it == m_tokens.end())
        kFatalOutOfMemory(sizeof(key), kMemorySystem::get().getDefaultHeap());
    ++it->key().count;
    return &it->key();
}

const kTokenData* kTokenManager::getToken(const kTokenData* data)
{
    if (data)
        ++data->count;
    return data;
}

void kTokenManager::returnToken(const kTokenData* data)
{
    if (!data || --data->count != 0)
        return;
    const char* text = data->text;
    const std::uint32_t length = data->length();
    const bool isStatic = data->isStatic();
    const kTokenData key = *data;
    m_tokens.remove(key);
    if (!isStatic)
        releaseString(text, length);
}

char* kTokenManager::createString(const char* text, std::uint32_t length)
{
    char* block;
    if (length + 1 <= SMALL_TEXT)
        block = m_strings->allocate(static_cast<std::int32_t>(length + 1));
    else
        block = static_cast<char*>(kMemorySystem::get().malloc(length + 1, 16, m_tokenHeap));
    if (block)
    {
        std::memcpy(block, text, length);
        block[length] = '\0';
    }
    return block;
}

void kTokenManager::releaseString(const char* text, std::uint32_t length)
{
    if (!text)
        return;
    if (length + 1 <= SMALL_TEXT)
        m_strings->release(const_cast<char*>(text), static_cast<std::int32_t>(length + 1));
    else
        kMemorySystem::get().free(const_cast<char*>(text));
}
