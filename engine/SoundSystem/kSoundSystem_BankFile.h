#pragma once
// What sound banks and wave banks share: the file is read as a blob through
// the asset system, polled once per frame, parsed once it has arrived and
// handed back. A bank is new, loading (blob held), loaded or failed; a failed
// bank keeps the reason (file, offset, cause) for the bank manager to report.
#include "engine/AssetSystem/kAssetSystem_Asset.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kSoundBankFile : public kPooledObject
{
public:
    kSoundBankFile() = default;
    virtual ~kSoundBankFile() = default;
    kSoundBankFile(const kSoundBankFile&) = delete;
    kSoundBankFile& operator=(const kSoundBankFile&) = delete;

    // Starts the asynchronous read; without a blob the bank fails at once.
    void load(const kTokenPath& path);
    // One poll: true once parsed; a failed read or a rejected file sets the
    // failed flag and answers false.
    bool isLoaded();
    // Hands the blob back to the asset system.
    void deload();

    const kTokenPath& getPath() const { return m_path; }
    const kToken& getName() const { return m_name; }
    bool hasFailed() const { return m_failed; }
    bool isParsed() const { return m_loaded; }
    // Why the bank failed, "" when it did not.
    const kString& getError() const { return m_error; }

protected:
    // Parses a file image; false with the reason recorded through reject().
    virtual bool parse(const unsigned char* data, unsigned long size) = 0;
    // What a failed load leaves behind is released here.
    virtual void onFailed() {}
    // Records why the file at hand is refused; answers false for the caller
    // to return.
    bool reject(unsigned long offset, const char* cause);

    kTokenPath m_path;
    kToken m_name;
    bool m_loaded = false;

private:
    void fail();

    kAssetBlob* m_blob = nullptr;
    bool m_failed = false;
    kString m_error;
};
