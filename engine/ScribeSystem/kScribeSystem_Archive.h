#pragma once
// The archive interfaces the scribe drives: one set of stream calls that
// read into or write from their argument by the archive's direction, and the
// section calls of readers and writers.
//
// The console's `long` and `unsigned long` are 32-bit in every archive:
// they are std::int32_t and std::uint32_t here; a 128-bit value is four
// 32-bit words (kRaw128).
//
// Archives come from outside, so a reader never reads past its bytes: a read
// that would leaves its value as it was and records an error naming the
// offset or line (hasError, getError); the scribe turns it into a failure.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Raw128.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

// Section value (a position in the output) to object id.
using kArchiveOidMap = ktHashMap<std::int32_t, std::int32_t, 1, 31, 32>;

class kABCArchive : public kPooledObject
{
public:
    virtual ~kABCArchive() = default;

    virtual void closeSection(const char* name) = 0;
    virtual void stream(bool& value) = 0;
    virtual void stream(char& value) = 0;
    virtual void stream(std::int16_t& value) = 0;
    virtual void stream(std::int32_t& value) = 0;
    virtual void stream(std::uint16_t& value) = 0;
    virtual void stream(std::uint32_t& value) = 0;
    virtual void stream(std::uint64_t& value) = 0;
    virtual void stream(kRaw128& value) = 0;
    virtual void stream(float& value) = 0;
    virtual void stream(double& value) = 0;
    virtual void stream(kString& value) = 0;

    // The first error met (a read past the end, malformed text, a buffer
    // that could not grow); later errors are not recorded.
    bool hasError() const { return m_hasError; }
    const kString& getError() const { return m_error; }

protected:
    void setError(const kString& message);

private:
    kString m_error;
    bool m_hasError = false;
};

class kABCArchiveReader : public kABCArchive
{
public:
    virtual bool load(const kTokenPath& path) = 0;
    virtual bool loadBuffer(std::int32_t size, const void* data) = 0;
    virtual bool openSection(const char* name, std::int32_t& oid) = 0;
    virtual bool openSection(const char* name, std::int32_t& oid, kString& typeName, kString& poolName) = 0;
    // The stored revision; -1 when the text form has none.
    virtual std::int32_t readRevision(const char* className) = 0;

    // Whether count items of sectionsPerItem sections each can still be in
    // the data (each section takes a few bytes at least); otherwise records
    // an error and answers false. Guards allocations sized by stored counts.
    virtual bool checkCount(std::int32_t count, std::int32_t sectionsPerItem) = 0;
    // Where the reader is, for messages: "offset 120" or "line 7".
    virtual kString where() const = 0;
};

class kABCArchiveWriter : public kABCArchive
{
public:
    virtual bool save(const kTokenPath& path) = 0;
    virtual void finalize(const kArchiveOidMap& oidBySection) = 0;
    virtual std::int32_t createSection(const char* name) = 0;
    virtual std::int32_t createSection(const char* name, std::int32_t oid) = 0;
    virtual std::int32_t createSection(const char* name, const kString& typeName, const kString& poolName) = 0;
    virtual void writeRevision(const char* className, std::int32_t revision) = 0;

    // The archive's bytes as they stand.
    virtual const ktArray<char>& getBytes() const = 0;
};
