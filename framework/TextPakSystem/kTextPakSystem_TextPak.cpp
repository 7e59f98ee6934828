/*
 * Keeps a pak's files in a table for lookup by path and in a list that preserves their order, and
 * moves both through a scribe. One transcribe serves both directions: savePakFile runs it on a
 * writing scribe, loadBuffer on a reading one. Loading empties the pak first and sets the loaded
 * flag only once the scribe reports no failure.
 */
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

kTextPak::kTextPak(const kTokenPath& path, const kString& name, const kString& extension)
    : m_path(path), m_name(name), m_extension(extension)
{
}

kTextPak::~kTextPak() = default;

bool kTextPak::getFile(const kTokenPath& path, kString& text) const
{
    const kString* found = m_files.find(path);
    if (!found)
        return false;
    text = *found;
    return true;
}

void kTextPak::unload()
{
    // m_loadMessage is left alone, so loadBuffer can unload after a failure and still report the
    // reason.
    m_loaded = false;
    m_files.clear();
    m_fileList.clear();
}

bool kTextPak::addFile(const kTokenPath& path, const kString& text)
{
    if (m_files.exists(path))
        return true;
    if (!m_fileList.add(path))
        return false;
    if (m_files.insert(path, text) == m_files.end())
    {
        // Takes the path back out, so the list never names a file that the table failed to store.
        m_fileList.delTail();
        return false;
    }
    return true;
}

void kTextPak::transcribe(kScribe& scribe)
{
    ktArray<kString> names;
    // Path text to file text, written and read as a hash map of tokens to
    // strings (newest entry first).
    ktTextPakTable<kToken> files;
    if (scribe.isWriting())
    {
        for (const kTokenPath& path : m_fileList)
        {
            // Written with the separator the archive format uses; reading turns the text back into
            // a path.
            const kString text = path.asString('\\');
            kString data;
            getFile(path, data);
            if (!names.add(text) || files.insert(kToken(text), data) == files.end())
            {
                scribe.flagFailure("Out of memory while writing a text pak.");
                return;
            }
        }
        scribe.transcribe("FileList", names, true);
        scribe.transcribe("TextPakFiles", files, true);
        return;
    }
    scribe.transcribe("FileList", names, true);
    scribe.transcribe("TextPakFiles", files, true);
    if (scribe.failed())
        return;
    for (const kString& name : names)
        if (!m_fileList.add(kTokenPath(name)))
        {
            scribe.flagFailure("Out of memory while reading a text pak.");
            return;
        }
    // Newest entry first, as the map is iterated: of two keys naming one
    // path the newer one's text stays.
    for (auto it = files.begin(); it != files.end(); ++it)
        if (m_files.insert(kTokenPath(it->key()), it->data()) == m_files.end())
        {
            scribe.flagFailure("Out of memory while reading a text pak.");
            return;
        }
}

bool kTextPak::loadBuffer(const void* data, std::int32_t size)
{
    unload();
    // Clears the text, so a message from an earlier failed read does not outlive a good one.
    m_loadMessage.empty();
    kScribe scribe(size, data, kScribe::BINARY_READ);
    transcribe(scribe);
    scribe.close();
    if (scribe.failed())
    {
        // A pak read only in part would serve some files and silently lack
        // others: refuse it whole.
        m_loadMessage = m_path.asString('\\');
        // Gives the path, a colon and the first error, or a general text when the scribe left
        // none.
        m_loadMessage += ": ";
        if (scribe.getErrorMessages().getCount() > 0)
            m_loadMessage += scribe.getErrorMessages()[0];
        else
            m_loadMessage += "the archive could not be read";
        unload();
        return false;
    }
    m_loaded = true;
    return true;
}

bool kTextPak::savePakFile(const kTokenPath& path, bool reverseBytes)
{
    kScribe scribe(path, kScribe::BINARY_WRITE, reverseBytes);
    transcribe(scribe);
    // Closed before failed is asked, so that an error raised while closing counts too.
    scribe.close();
    return !scribe.failed();
}
