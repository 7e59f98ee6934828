#include "game/LanguageSystem/aLanguageSystem_PresentationTexts.h"

#include <cstring>

#include "game/LanguageSystem/aLanguageSystem.h"
#include "ui/loader/VZLoader_CondensedText.h"

const kToken aPresentationTexts::COLLECTION_NAME("MENU_TEXTS.XML");

namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether text is the written form with a whole number at each of its
// '#'s; the numbers' places in text, in order, when it is.
bool matchesNumbered(const char* written, const char* text, ktArray<std::int32_t>& starts,
                     ktArray<std::int32_t>& lengths)
{
    starts.clear();
    lengths.clear();
    const char* t = text;
    for (const char* w = written; *w; ++w)
    {
        if (*w != '#')
        {
            if (*t != *w)
                return false;
            ++t;
            continue;
        }
        const char* from = t;
        if (*t == '-' && isDigit(t[1]))
            ++t;
        while (isDigit(*t))
            ++t;
        if (t == from)
            return false;
        if (!starts.add(static_cast<std::int32_t>(from - text)) ||
            !lengths.add(static_cast<std::int32_t>(t - from)))
            return false;
    }
    return *t == '\0' && !starts.isEmpty();
}

} // namespace

void aPresentationTexts::readPairs()
{
    m_written.clear();
    m_shown.clear();
    aLanguageSystem* language = aLanguageSystem::get();
    m_language = language ? language->m_currentLanguage : kToken();
    m_read = true;
    if (!language)
        return;
    const aLanguageCollectionHandle handle = language->loadLanguageCollection(m_language, COLLECTION_NAME);
    if (handle < 0)
        return;
    // Copied, and the collection let go at once: collections are shared by
    // name, so one kept loaded would answer for the next language too.
    const aLanguageCollection* collection = language->getCollection(handle);
    const std::int32_t count = collection ? collection->getCount() : 0;
    for (std::int32_t id = 0; id + 1 < count; id += 2)
    {
        // A pair missing either text is no pair: an empty drawn text would
        // blank the presentation's.
        const kToken& written = collection->getString(id);
        const kToken& shown = collection->getString(id + 1);
        if (written.isEmpty() || shown.isEmpty())
            continue;
        // Read as the packer builds the text it stands for: a form written
        // with wider gaps, as the presentation's source has it, still matches.
        const kString asBuilt(Vuzor::CondensedText(written.str()).c_str());
        if (asBuilt.isEmpty())
            continue;
        if (!m_written.add(asBuilt) || !m_shown.add(kString(shown.str())))
        {
            m_written.clear();
            m_shown.clear();
            break;
        }
    }
    language->unloadLanguageCollection(handle);
}

const char* aPresentationTexts::translate(const char* text)
{
    const aLanguageSystem* language = aLanguageSystem::get();
    if (!m_read || !language || language->m_currentLanguage != m_language)
        readPairs();
    if (!text || m_written.isEmpty())
        return nullptr;
    for (std::int32_t i = 0; i < m_written.getCount(); ++i)
        if (std::strcmp(m_written[i].c_str(), text) == 0)
            return m_shown[i].c_str();
    ktArray<std::int32_t> starts, lengths;
    for (std::int32_t i = 0; i < m_written.getCount(); ++i)
    {
        if (std::strchr(m_written[i].c_str(), '#') == nullptr ||
            !matchesNumbered(m_written[i].c_str(), text, starts, lengths))
            continue;
        // The numbers go to the drawn text's '#'s in order; a '#' past the
        // last number stays as it is.
        const kString whole(text);
        m_answer = kString();
        std::int32_t next = 0;
        for (const char* c = m_shown[i].c_str(); *c; ++c)
        {
            if (*c == '#' && next < starts.getCount())
            {
                m_answer += whole.substr(starts[next], lengths[next]);
                ++next;
            }
            else
                m_answer += *c;
        }
        return m_answer.c_str();
    }
    return nullptr;
}

const char* aPresentationTexts::translateFor(const char* text, void* context)
{
    return context ? static_cast<aPresentationTexts*>(context)->translate(text) : nullptr;
}
