#pragma once
// Text paks: many small text files of one kind (data definitions, state
// engine XML, attack and body data) bundled in one binary scribe archive, so
// that they are read from the disc in one blob load and then served from
// memory by path. The archive holds "FileList" (the paths, as text with '\'
// separators) and "TextPakFiles" (path text to file text), nothing else.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/TextPakSystem/kTextPakSystem_FileTable.h"

class kAssetBase;
class kScribe;

class kiTextPak
{
public:
    virtual ~kiTextPak() = default;
    // Copies the whole text of the file at path (any case); false when the
    // pak has no such file.
    virtual bool getFile(const kTokenPath& path, kString& text) const = 0;
    virtual const ktArray<kTokenPath>& getFileList() const = 0;
    // Starts reading the pak file (true: a blocking read); whether the read
    // could be started.
    virtual bool load(bool synchronous) = 0;
    // Writes the pak as a binary archive; false when the scribe failed.
    virtual bool savePakFile(const kTokenPath& path, bool reverseBytes) = 0;
    // Polled until true once load was asked for.
    virtual bool isLoaded() = 0;
    virtual void unload() = 0;
};

class kTextPak : public kiTextPak, public kPooledObject
{
public:
    kTextPak(const kTokenPath& path, const kString& name, const kString& extension);
    ~kTextPak() override;

    bool getFile(const kTokenPath& path, kString& text) const override;
    const ktArray<kTokenPath>& getFileList() const override { return m_fileList; }
    bool savePakFile(const kTokenPath& path, bool reverseBytes) override;
    void unload() override;

    // Reads or writes the pak's two sections.
    void transcribe(kScribe& scribe);

    // Reads the pak from an archive held in memory (a blob already read, or
    // bytes a tool or test made). The pak is emptied first; a corrupt archive
    // leaves it empty and not loaded, with the scribe's first message in
    // getLoadMessage(). True when the pak is loaded.
    bool loadBuffer(const void* data, std::int32_t size);
    // Adds a file for a pak being built (tools); a path already present
    // keeps its text. False when out of memory.
    bool addFile(const kTokenPath& path, const kString& text);

    const kTokenPath& getPath() const { return m_path; }
    const kString& getName() const { return m_name; }
    const kString& getExtension() const { return m_extension; }
    // Why the last read failed ("" when it did not).
    const kString& getLoadMessage() const { return m_loadMessage; }
    // Index slots the file table's lookups have looked at (what loading
    // and finding files cost).
    std::uint64_t getTableProbes() const { return m_files.getProbes(); }

protected:
    bool m_loaded = false;
    kTokenPath m_path;
    kString m_name;
    kString m_extension;
    // Path to text. A hash map of 31 chains would serve, but a pak of many
    // files would then take a time that grows with their square to read.
    ktTextPakTable<kTokenPath> m_files;
    ktArray<kTokenPath> m_fileList;
    kString m_loadMessage;
};

// The console pak: read as a blob through the asset system and polled.
class kTextPakConsole : public kTextPak
{
public:
    using kTextPak::kTextPak;
    ~kTextPakConsole() override;

    bool load(bool synchronous) override;
    // Once the pending blob has arrived, reads the pak from it and gives the
    // blob back; true from then on (a corrupt pak stays not loaded).
    bool isLoaded() override;

private:
    kAssetBase* m_pendingBlob = nullptr;
};
