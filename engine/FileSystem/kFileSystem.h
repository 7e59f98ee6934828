#pragma once
// The engine's one file system: an ordered stack of file systems, tried from
// the most recently added to the oldest (the archive "MAIN.PAK" before the
// plain disc). It also forwards the asset system's asynchronous archive
// requests to the archive. While it exists, archives (kScribe) are read
// through it.
#include <cstdint>

#include "engine/FileSystem/kFileSystem_File.h"
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kFileSystemNativeWii;
class kFileSystemPAK;

// True in the console build: relative paths are not also tried under the
// "WII\" and "BASE\" prefixes, and the archive's read cache issues disc reads.
constexpr bool g_useCD = true;

class kFileSystem : public ktBaseSingletonSystem<kFileSystem>, public kABCFileSystem
{
public:
    static const kTokenPath& BASE_PATH();
    static const kTokenPath& PLATFORM_PATH();

    // Adds one native file system with an empty root.
    kFileSystem();
    // Destroys the stack, the newest file system first.
    ~kFileSystem() override;

    bool initialise(const kString&) override { return true; }
    kFile* open(const kTokenPath& path, long flags, long mode) override;
    // Replaces bytes with the whole file; false (bytes emptied) when it
    // cannot be opened or read whole, or is 2 GB or more.
    bool readWholeFile(const kTokenPath& path, ktArray<char>& bytes);
    bool exists(const kTokenPath& path) override;
    unsigned long size(const kTokenPath& path) override;
    bool addNativeFileSystem(const kString& root);
    kFileSystemNativeWii* getNativeFileSystem() const { return m_native; }
    bool lockFilesys(bool) override { return true; }
    bool unlockFilesys(bool) override { return true; }
    bool isValid() override;

    // False when the archive does not mount; getPakError then says why
    // (archive, offset and cause), and the message is also printed.
    bool addPakFileSystem(const kString& name);
    const kString& getPakError() const { return m_pakError; }
    // Whether the last addPakFileSystem failed on an archive that is on the
    // disc (a broken disc), not on a missing one (the game then runs from the
    // plain disc).
    bool isPakUnusable() const { return m_pakUnusable; }
    kFileSystemPAK* getPakFileSystem() const { return m_pak; }
    std::int32_t getFileSystemCount() const { return m_fileSystems.getCount(); }

    // The archive's asynchronous loads (result codes of kFileSystemPAK).
    std::int32_t requestAsyncLoad(const kTokenPath& path);
    const void* getAsyncFileData(const kTokenPath& path, unsigned long* size = nullptr);
    void releaseAsyncFileData(const kTokenPath& path);

private:
    ktArray<kABCFileSystem*> m_fileSystems;
    kFileSystemNativeWii* m_native = nullptr;
    kFileSystemPAK* m_pak = nullptr;
    kString m_pakError;
    bool m_pakUnusable = false;
};
