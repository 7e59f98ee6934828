/*
 * Finds files by asking a stack of file systems from the newest to the oldest, and owns every file
 * system on that stack. The constructor puts a native one at the bottom, and an archive mounted
 * later goes above it and so answers first. Opening, existence and size queries walk the stack in
 * the same order, while asynchronous loads go straight to the mounted archive. The constructor
 * also registers a reader, so that archive files are loaded through readWholeFile on the
 * singleton.
 */
#include "engine/FileSystem/kFileSystem.h"

#include <cstdio>
#include <initializer_list>

#include "engine/FileSystem/kFileSystem_NativeWii.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "engine/ScribeSystem/kScribeSystem_ArchiveFile.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
// The singleton is looked up at each call, so a read with no file system present fails instead of
// using a stale pointer.
bool readArchive(const kTokenPath& path, ktArray<char>& bytes)
{
    kFileSystem* fileSystem = kFileSystem::get();
    return fileSystem && fileSystem->readWholeFile(path, bytes);
}
} // namespace

const kTokenPath& kFileSystem::BASE_PATH()
{
    static const kTokenPath path("BASE\\");
    return path;
}

const kTokenPath& kFileSystem::PLATFORM_PATH()
{
    static const kTokenPath path("WII\\");
    return path;
}

kFileSystem::kFileSystem()
{
    addNativeFileSystem(kString(""));
    kArchiveFile::setReader(&readArchive);
}

kFileSystem::~kFileSystem()
{
    // A reader that someone else has installed since is left in place.
    if (kArchiveFile::getReader() == &readArchive)
        kArchiveFile::setReader(nullptr);
    // The archive reads through a native file: the newest go first.
    for (std::int32_t i = m_fileSystems.getCount() - 1; i >= 0; --i)
        delete m_fileSystems[i];
    m_fileSystems.clear();
    m_native = nullptr;
    m_pak = nullptr;
}

// The stack takes ownership only once add succeeds; until then a failure must delete the object
// here. m_native keeps the first one added, so later roots join the search without changing what
// getNativeFileSystem returns.
bool kFileSystem::addNativeFileSystem(const kString& root)
{
    auto* native = new (getHeap()) kFileSystemNativeWii();
    if (!native)
        return false;
    native->initialise(root);
    if (native->isValid() != true || !m_fileSystems.add(native))
    {
        delete native;
        return false;
    }
    if (!m_native)
        m_native = native;
    return true;
}

bool kFileSystem::addPakFileSystem(const kString& name)
{
    auto* pak = new (getHeap()) kFileSystemPAK();
    if (!pak)
        return false;
    pak->initialise(name);
    if (pak->isValid() != true || !m_fileSystems.add(pak))
    {
        // The error text and the failure kind are copied now because the archive object that holds
        // them is deleted below.
        m_pakError = pak->getError();
        // The failure's kind, not its text, says which it is: the text
        // holds names read from the archive.
        m_pakUnusable = pak->getMountFailure() != kFileSystemPAK::MOUNT_FAILURE_NOT_ON_DISC;
        // A corrupt archive is worth a word; a missing one is not (the game
        // then runs from the plain disc).
        if (m_pakUnusable)
            pl::logLine(pl::LogLevel::Error, "FileSystem", "quorvel: archive not mounted: %s\n",
                        m_pakError.c_str());
        delete pak;
        return false;
    }
    // A successful mount clears what an earlier failed attempt left behind.
    m_pakError = "";
    m_pakUnusable = false;
    m_pak = pak;
    return true;
}

// An empty file succeeds with an empty array, since the loop has nothing to read. The caller must
// check the result to tell that from a failure, which empties the array as well.
bool kFileSystem::readWholeFile(const kTokenPath& path, ktArray<char>& bytes)
{
    bytes.clear();
    kFile* file = open(path, FILE_OPEN_READ, FILE_OPEN_MODE);
    if (!file)
        return false;
    const std::int64_t size = file->size();
    // The array counts in 32 signed bits, so the size is checked before the cast; setCount can
    // still fail.
    bool ok = size >= 0 && size <= 0x7FFFFFFF && bytes.setCount(static_cast<std::int32_t>(size));
    for (std::int32_t done = 0; ok && done < bytes.getCount();)
    {
        // A read may return fewer bytes than asked for, so each pass continues at done. Reaching
        // the end early (0) or an error (-1) fails the whole read rather than leaving a partly
        // filled array.
        const std::int32_t n =
            file->read(bytes.begin() + done, static_cast<unsigned long>(bytes.getCount() - done));
        ok = n > 0;
        done += ok ? n : 0;
    }
    delete file;
    if (!ok)
        bytes.clear();
    return ok;
}

bool kFileSystem::isValid()
{
    for (std::int32_t i = m_fileSystems.getCount() - 1; i >= 0; --i)
        if (m_fileSystems[i]->isValid())
            return true;
    return false;
}

namespace
{
// The path under prefix (a relative path without a drive only).
bool prefixed(const kTokenPath& prefix, const kTokenPath& path, kTokenPath& out)
{
    if (path.hasDriveLetter() || path.isAbsolute())
        return false;
    out = prefix + path;
    return !out.isEmpty();
}
} // namespace

kFile* kFileSystem::open(const kTokenPath& path, long flags, long mode)
{
    if (path.isEmpty())
        return nullptr;
    // Only the read bit is tested: FILE_OPEN_WRITE (0x8002) and FILE_OPEN_CREATE (0x8102) lack it
    // and come here. These opens skip the exists check, since the file need not be there yet, and
    // use the path without prefixes.
    if (!(flags & FILE_FLAG_READ))
    {
        for (std::int32_t i = m_fileSystems.getCount() - 1; i >= 0; --i)
            if (kFile* file = m_fileSystems[i]->open(path, flags, mode))
                return file;
        return nullptr;
    }
    for (std::int32_t i = m_fileSystems.getCount() - 1; i >= 0; --i)
    {
        kABCFileSystem* fs = m_fileSystems[i];
        // When g_useCD is false, one file system is tried with the platform prefix, the base
        // prefix and the bare path before the next older one is asked. A bare match in a newer
        // file system therefore wins over a prefixed match in an older one.
        if (!g_useCD)
        {
            for (const kTokenPath* prefix : {&PLATFORM_PATH(), &BASE_PATH()})
            {
                kTokenPath full;
                if (prefixed(*prefix, path, full) && fs->exists(full))
                    if (kFile* file = fs->open(full, flags, mode))
                        return file;
            }
        }
        // A file that exists but does not open does not end the search; an older file system may
        // still supply it.
        if (fs->exists(path))
            if (kFile* file = fs->open(path, flags, mode))
                return file;
    }
    return nullptr;
}

bool kFileSystem::exists(const kTokenPath& path)
{
    if (path.isEmpty())
        return false;
    for (std::int32_t i = m_fileSystems.getCount() - 1; i >= 0; --i)
    {
        kABCFileSystem* fs = m_fileSystems[i];
        if (!g_useCD)
        {
            for (const kTokenPath* prefix : {&PLATFORM_PATH(), &BASE_PATH()})
            {
                kTokenPath full;
                if (prefixed(*prefix, path, full) && fs->exists(full))
                    return true;
            }
        }
        if (fs->exists(path))
            return true;
    }
    return false;
}

unsigned long kFileSystem::size(const kTokenPath& path)
{
    if (path.isEmpty())
        return 0;
    for (std::int32_t i = m_fileSystems.getCount() - 1; i >= 0; --i)
    {
        kABCFileSystem* fs = m_fileSystems[i];
        if (!g_useCD)
        {
            for (const kTokenPath* prefix : {&PLATFORM_PATH(), &BASE_PATH()})
            {
                kTokenPath full;
                if (prefixed(*prefix, path, full))
                    if (const unsigned long n = fs->size(full))
                        return n;
            }
        }
        // Zero stands for absent, so an empty file does not stop the walk, and a result of 0 does
        // not prove that the file is missing.
        if (const unsigned long n = fs->size(path))
            return n;
    }
    return 0;
}

std::int32_t kFileSystem::requestAsyncLoad(const kTokenPath& path)
{
    return m_pak ? m_pak->requestAsyncLoad(path) : kFileSystemPAK::ASYNC_NOT_FOUND;
}

const void* kFileSystem::getAsyncFileData(const kTokenPath& path, unsigned long* size)
{
    if (!m_pak)
    {
        if (size)
            *size = 0;
        return nullptr;
    }
    return m_pak->getAsyncFileData(path, size);
}

void kFileSystem::releaseAsyncFileData(const kTokenPath& path)
{
    // The release is passed on only when the archive hands out data for this path; otherwise the
    // call does nothing.
    if (m_pak && m_pak->getAsyncFileData(path))
        m_pak->releaseAsyncFileData(path);
}
