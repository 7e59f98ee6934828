// The stream shared by blobs and files: the class "std_stream" gives scripts
// readn/writen/readblob/writeblob/seek/tell/len/eos/flush on any instance
// whose native pointer is an SQStream. Multi-byte numbers are written and
// read big-endian, the byte order of the machine the scripts were made for.
#ifndef SQUIRREL_SQSTDSTREAM_H
#define SQUIRREL_SQSTDSTREAM_H

#include "squirrel/include/squirrel.h"

enum
{
    SQ_SEEK_CUR = 0,
    SQ_SEEK_END = 1,
    SQ_SEEK_SET = 2
};

struct SQStream
{
    virtual ~SQStream() = default;
    virtual SQInteger Read(void* buffer, SQInteger size) = 0;
    virtual SQInteger Write(const void* buffer, SQInteger size) = 0;
    virtual SQInteger Flush() = 0;
    virtual SQInteger Tell() = 0;
    virtual SQInteger Len() = 0;
    virtual SQInteger Seek(SQInteger offset, SQInteger origin) = 0;
    virtual bool IsValid() = 0;
    virtual bool EOS() = 0;
};

// Tags of the stream classes (their addresses).
extern int sqstd_stream_tag;
extern int sqstd_blob_tag;
extern int sqstd_file_tag;

// Blocks of the machines' allocator for native library objects; null when
// refused (never throws).
void* sqstd_malloc(SQInteger size);
void* sqstd_realloc(void* block, SQInteger oldSize, SQInteger newSize);
void sqstd_free(void* block, SQInteger size);

// Makes sure the class "std_stream" exists in the registry and pushes it.
SQRESULT sqstd_pushstreamclass(HSQUIRRELVM v);
// Registers a class derived from std_stream under name in the table on top
// of the stack and in the registry (under regName); the class gets tag and
// the given methods.
SQRESULT sqstd_declarestreamclass(HSQUIRRELVM v, const SQChar* regName, const SQChar* name, const void* tag,
                                  const SQRegFunction* methods, const SQRegFunction* globals);
// Pushes the class registered under regName.
SQRESULT sqstd_pushregistered(HSQUIRRELVM v, const SQChar* regName);

#endif
