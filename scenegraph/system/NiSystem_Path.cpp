/*
 * Splits paths into fields, joins them again and works out where to look for a file. NiSearchPath
 * keeps a file path and a reference directory; GetNextSearchPath builds a NiFilename from the
 * first, changes its fields to suit the current candidate, joins them through Makepath and tidies
 * the result with Standardize. Text too long for a field is cut, and copyPart's answer tells of it
 * so that a cut candidate can be refused.
 */
#include "scenegraph/system/NiSystem_Path.h"

#include <cstring>
#include <initializer_list>

namespace
{

// Copies n characters of text into a field of size bytes, cut to fit;
// answers whether all of them fitted.
bool copyPart(char* field, unsigned int size, const char* text, std::size_t n)
{
    // Strictly less, as one byte is kept for the terminator: a field of 4 holds 3 characters. The
    // size must be at least 1.
    const bool fits = n < size;
    if (!fits)
        n = size - 1;
    std::memcpy(field, text, n);
    field[n] = '\0';
    return fits;
}

bool copyPart(char* field, unsigned int size, const char* text)
{
    return copyPart(field, size, text ? text : "", text ? std::strlen(text) : 0);
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool endsInSeparator(const char* s)
{
    const std::size_t n = std::strlen(s);
    return n > 0 && isSeparator(s[n - 1]);
}

} // namespace

NiFilename::NiFilename(const char* path)
{
    // Splitpath leaves this field alone, so it is emptied here.
    m_acPlatformSubDir[0] = '\0';
    Splitpath(path);
}

bool NiFilename::SetDrive(const char* text) { return copyPart(m_acDrive, DRIVE_SIZE, text); }
bool NiFilename::SetDir(const char* text) { return copyPart(m_acDir, FIELD_SIZE, text); }
bool NiFilename::SetFilename(const char* text) { return copyPart(m_acFname, FIELD_SIZE, text); }
bool NiFilename::SetExt(const char* text) { return copyPart(m_acExt, FIELD_SIZE, text); }
bool NiFilename::SetPlatformSubDir(const char* text) { return copyPart(m_acPlatformSubDir, FIELD_SIZE, text); }

// For D:/art/tex.v2.dds the parts are D:, /art/, tex.v2 and .dds; the directory keeps its
// separators and the extension its dot.
void NiFilename::Splitpath(const char* path)
{
    m_acDrive[0] = m_acDir[0] = m_acFname[0] = m_acExt[0] = '\0';
    m_bComplete = true;
    if (!path || !*path)
        return;
    const std::size_t length = std::strlen(path);
    std::size_t start = 0;
    if (length > 1 && path[1] == ':')
    {
        copyPart(m_acDrive, DRIVE_SIZE, path, 2);
        start = 2;
    }
    std::size_t dirEnd = start;  // one past the last separator
    for (std::size_t i = start; i < length; ++i)
        if (isSeparator(path[i]))
            dirEnd = i + 1;
    std::size_t extStart = length;
    // Stops at the directory's end, so a dot in a folder name, as in a.b/c, starts no extension.
    for (std::size_t i = length; i > dirEnd; --i)
        if (path[i - 1] == '.')
        {
            extStart = i - 1;
            break;
        }
    m_bComplete &= copyPart(m_acDir, FIELD_SIZE, path + start, dirEnd - start);
    m_bComplete &= copyPart(m_acFname, FIELD_SIZE, path + dirEnd, extStart - dirEnd);
    m_bComplete &= copyPart(m_acExt, FIELD_SIZE, path + extStart, length - extStart);
}

bool NiFilename::Makepath(char* buffer, unsigned int size) const
{
    if (!buffer)
        return false;
    const std::size_t dir = std::strlen(m_acDir);
    const std::size_t sub = std::strlen(m_acPlatformSubDir);
    // Can exceed the exact length: a separator is counted even for an empty directory, so a.b asks
    // for 8 bytes though 4 are written.
    const std::size_t needed = 2 + 1 + dir + (endsInSeparator(m_acDir) ? 0 : 1) + sub +
                               (endsInSeparator(m_acPlatformSubDir) ? 0 : 1) + std::strlen(m_acFname) +
                               std::strlen(m_acExt) + (m_acExt[0] == '.' ? 0 : 1);
    if (size < needed)
        return false;
    char* out = buffer;
    auto put = [&out](const char* s) {
        const std::size_t n = std::strlen(s);
        std::memcpy(out, s, n);
        out += n;
    };
    put(m_acDrive);
    for (const char* part : {static_cast<const char*>(m_acDir), static_cast<const char*>(m_acPlatformSubDir)})
    {
        put(part);
        if (*part && !endsInSeparator(part))
            put("/");
    }
    put(m_acFname);
    // An empty extension adds no dot.
    if (m_acExt[0] && m_acExt[0] != '.')
        put(".");
    put(m_acExt);
    *out = '\0';
    return true;
}

bool NiFilename::GetFullPath(char* buffer, unsigned int size) const { return Makepath(buffer, size); }

bool NiPath::Standardize(char* path)
{
    if (!path)
        return false;
    bool changed = false;
    bool lastKeptIsSeparator = false;
    std::size_t w = 0;
    for (std::size_t r = 0; path[r]; ++r)
    {
        char c = path[r];
        if (c == '\\')
        {
            c = '/';
            changed = true;
        }
        if (c == '/')
        {
            // Repeated separators are dropped except within the first two characters kept, so a
            // leading pair survives, while three in a row at the start become two.
            if (lastKeptIsSeparator && w >= 2)
            {
                changed = true;
                continue;
            }
            lastKeptIsSeparator = true;
        }
        else
        {
            lastKeptIsSeparator = false;
        }
        path[w++] = c;
    }
    path[w] = '\0';
    return changed;
}

NiSearchPath::NiSearchPath() : m_iNextPath(0)
{
    m_acFilePath[0] = '\0';
    m_acReferencePath[0] = '\0';
}

void NiSearchPath::SetFilePath(const char* path)
{
    m_acFilePath[0] = '\0';
    if (!path || !*path)
        return;
    copyPart(m_acFilePath, PATH_SIZE, path);
    NiPath::Standardize(m_acFilePath);
}

void NiSearchPath::SetReferencePath(const char* path)
{
    m_acReferencePath[0] = '\0';
    if (!path || !*path)
        return;
    // The drive and directory of the path: everything up to its last
    // separator (the file name and extension are dropped).
    const std::size_t length = std::strlen(path);
    std::size_t end = (length > 1 && path[1] == ':') ? 2 : 0;
    for (std::size_t i = end; i < length; ++i)
        if (isSeparator(path[i]))
            end = i + 1;
    copyPart(m_acReferencePath, PATH_SIZE, path, end);
    NiPath::Standardize(m_acReferencePath);
}

// With file D:/art/tex.dds and reference E:/lib/ the calls give D:/art/tex.dds, tex.dds,
// E:/lib/art/tex.dds and E:/lib/tex.dds, then false.
bool NiSearchPath::GetNextSearchPath(char* buffer, unsigned int size)
{
    if (m_iNextPath > 3)
        return false;
    NiFilename name(m_acFilePath);
    bool ok = name.IsComplete();
    switch (m_iNextPath)
    {
    case 0:
        break;
    case 1:
        name.SetDrive("");
        name.SetDir("");
        break;
    case 2:
        // The drive is cleared because the reference path may bring its own inside the directory
        // field.
        name.SetDrive("");
        // The file's own directory must be kept as the sub-directory before SetDir replaces it.
        ok &= name.SetPlatformSubDir(name.GetDir());
        ok &= name.SetDir(m_acReferencePath);
        break;
    default:
        name.SetDrive("");
        ok &= name.SetDir(m_acReferencePath);
        break;
    }
    // Counted before the checks, so the next call moves on from a candidate that does not fit;
    // false can therefore come before the last candidate.
    ++m_iNextPath;
    if (!ok || !name.GetFullPath(buffer, size))
    {
        if (buffer && size)
            buffer[0] = '\0';
        return false;
    }
    // Joining E:/lib/ and /art/ leaves a double slash, which this removes.
    NiPath::Standardize(buffer);
    return true;
}
