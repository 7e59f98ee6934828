// What the blob and io libraries share: the byte-stream interface behind the
// script classes "blob" and "file", the script methods every stream has
// (readn, writen, readblob, writeblob, seek, tell, len, eos, flush), and the
// bookkeeping of the library's classes, which live in the registry table so
// that the host can make instances even before a library is registered.
//
// Multi-byte numbers are read and written big-endian, the byte order of the
// console the scripts and their data were made for.
#ifndef SQUIRREL_SQSTDSTREAM_H
#define SQUIRREL_SQSTDSTREAM_H

#include <new>
#include <utility>

#include "squirrel/include/sqstdio.h"
#include "squirrel/include/squirrel.h"

namespace sqstd
{

// A byte stream a script reads and writes through the stream methods.
class Stream
{
public:
    virtual ~Stream() = default;
    // Bytes copied, 0 at the end, negative on failure.
    virtual SQInteger Read(void* into, SQInteger bytes) = 0;
    // Bytes copied; fewer than asked means failure.
    virtual SQInteger Write(const void* from, SQInteger bytes) = 0;
    virtual bool Flush() = 0;
    virtual SQInteger Tell() = 0;
    virtual SQInteger Length() = 0;
    // origin is SQ_SEEK_SET, SQ_SEEK_CUR or SQ_SEEK_END.
    virtual bool Seek(SQInteger offset, SQInteger origin) = 0;
    // False once the stream cannot be used any more (a closed file).
    virtual bool Open() = 0;
    bool AtEnd() { return Tell() >= Length(); }
};

// Native objects of the libraries take their memory from the machines'
// allocator, so that budgets and memory managers see them too. These never
// throw: null means the memory was refused.
void* Allocate(size_t bytes);
void* Reallocate(void* block, size_t oldBytes, size_t newBytes);
void Free(void* block, size_t bytes);

template <typename T, typename... A> T* Make(A&&... args)
{
    void* p = Allocate(sizeof(T));
    return p ? new (p) T(std::forward<A>(args)...) : nullptr;
}

template <typename T> void Destroy(T* p)
{
    p->~T();
    Free(p, sizeof(T));
}

// Refuses (with a script error) a constructor run on an instance that
// already holds its stream: a script calling "constructor" as a function,
// on its own instance or on another stream class's, would otherwise take
// the instance from the stream it has, which then has no owner. SQ_OK for
// an instance still without one.
SQRESULT RefuseSecondConstruction(HSQUIRRELVM v, SQInteger idx);

// A script class of the libraries: its registry key, its type tag (the
// address identifies it), its methods and the class it extends, if any.
struct ClassSpec
{
    const SQChar* registryKey;
    const void* tag;
    const SQRegFunction* methods; // ends with a null name
    const ClassSpec* base;
};

// The class every stream class extends.
extern const ClassSpec kStreamClass;

// Pushes the class, making it on first use.
SQRESULT PushClass(HSQUIRRELVM v, const ClassSpec& spec);

// Adds natives (with their parameter checks) to the table or class at idx.
SQRESULT AddFunctions(HSQUIRRELVM v, SQInteger idx, const SQRegFunction* fns);

// Registers the class under `name` in the table on top of the stack, and the
// global functions beside it.
SQRESULT RegisterClass(HSQUIRRELVM v, const SQChar* name, const ClassSpec& spec,
                       const SQRegFunction* globals);

// Pushes a new instance of the class (no constructor runs) that owns stream
// and releases it with releaseHook; on failure the stream is released and
// nothing is pushed.
SQRESULT PushInstance(HSQUIRRELVM v, const ClassSpec& spec, Stream* stream, SQRELEASEHOOK releaseHook);

// The stream of the instance at idx when its class is spec or derives from
// it; null (and an error) otherwise.
Stream* StreamAt(HSQUIRRELVM v, SQInteger idx, const ClassSpec& spec);

} // namespace sqstd

#endif
