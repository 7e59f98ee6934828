// The stream methods scripts call on blobs and files, and the bookkeeping of
// the libraries' classes.
#include "squirrel/src/sqstdstream.h"

#include <cstdint>
#include <cstring>

#include "squirrel/include/sqstdblob.h"
#include "squirrel/src/sqmem.h"

namespace sqstd
{

// Carries numbers, blobs and positions between Squirrel scripts and byte streams. A script call
// enters through Method, which gets the stream of `this` from StreamAt, so a body such as
// StreamReadN starts with an open stream and works through the virtual Stream calls. Classes are
// described by a ClassSpec and built on first use by PushClass, which keeps them in the registry
// table; RegisterClass and PushInstance go through it, so scripts and host share one class object.
// A push may be refused for lack of memory, so the class helpers compare stack depths and restore
// the stack on failure.
void* Allocate(size_t bytes)
{
    try
    {
        return sq_vm_malloc(bytes);
    }
    catch (SQOutOfMemory&)
    {
        return nullptr;
    }
}

void* Reallocate(void* block, size_t oldBytes, size_t newBytes)
{
    try
    {
        return sq_vm_realloc(block, oldBytes, newBytes);
    }
    catch (SQOutOfMemory&)
    {
        return nullptr; // the old block stays valid
    }
}

// The byte count must be the block's current size, because the allocator is told it here; Destroy
// passes sizeof(T) to match what Make asked for.
void Free(void* block, size_t bytes)
{
    sq_vm_free(block, bytes);
}

SQRESULT RefuseSecondConstruction(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer held = nullptr;
    if (SQ_SUCCEEDED(sq_getinstanceup(v, idx, &held, nullptr)) && held)
        return sq_throwerror(v, "the instance already holds its stream");
    // The lookup on an instance without a stream may have left an error behind; it is cleared so
    // that the constructor can go on without it.
    sq_reseterror(v);
    return SQ_OK;
}

namespace
{

// --- numbers as bytes ------------------------------------------------------------

enum class NumberKind
{
    // Signed and Unsigned differ only on reading: the byte 0xFF comes back as -1 under 'c' and as
    // 255 under 'b', while EncodeNumber writes both kinds the same way.
    Signed,
    Unsigned,
    Float
};

struct NumberFormat
{
    SQChar letter;
    // At most 8, the size of the local buffers in StreamReadN and StreamWriteN; a wider format
    // needs those enlarged too.
    int bytes;
    NumberKind kind;
};

// The letters of readn/writen. 'l' is a 64-bit integer on disk; in a script
// it is the 32-bit integer the machine has (sign-extended when written, the
// low word when read).
constexpr NumberFormat kNumberFormats[] = {
    {'c', 1, NumberKind::Signed},   {'b', 1, NumberKind::Unsigned}, {'s', 2, NumberKind::Signed},
    {'w', 2, NumberKind::Unsigned}, {'i', 4, NumberKind::Signed},   {'l', 8, NumberKind::Signed},
    {'f', 4, NumberKind::Float},    {'d', 8, NumberKind::Float},
};

const NumberFormat* FindFormat(SQInteger letter)
{
    for (const NumberFormat& f : kNumberFormats)
        if (f.letter == letter)
            return &f;
    return nullptr;
}

// Fills from the last byte backwards so that the most significant kept byte comes first. With bits
// 0x1234 and bytes 2, out[1] gets 0x34 and then out[0] gets 0x12; higher bits are dropped.
void PutBigEndian(uint64_t bits, int bytes, unsigned char* out)
{
    for (int i = bytes - 1; i >= 0; i--, bits >>= 8)
        out[i] = static_cast<unsigned char>(bits);
}

uint64_t GetBigEndian(const unsigned char* in, int bytes)
{
    uint64_t bits = 0;
    for (int i = 0; i < bytes; i++)
        bits = (bits << 8) | in[i];
    return bits;
}

// The bytes of the number at idx in the given format.
void EncodeNumber(HSQUIRRELVM v, SQInteger idx, const NumberFormat& format, unsigned char* out)
{
    if (format.kind == NumberKind::Float)
    {
        SQFloat f = 0;
        sq_getfloat(v, idx, &f);
        if (format.bytes == 4)
        {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            PutBigEndian(bits, 4, out);
        }
        else
        {
            double d = f;
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            PutBigEndian(bits, 8, out);
        }
        return;
    }
    SQInteger i = 0;
    sq_getinteger(v, idx, &i);
    // A value too wide for the format is cut without an error: 300 is 0x12C, so 'b' writes 0x2C,
    // which reads back as 44.
    PutBigEndian(uint64_t(int64_t(i)), format.bytes, out); // sign-extended; the bytes keep the low part
}

void PushDecodedNumber(HSQUIRRELVM v, const NumberFormat& format, const unsigned char* in)
{
    uint64_t bits = GetBigEndian(in, format.bytes);
    switch (format.kind)
    {
    case NumberKind::Float:
        if (format.bytes == 4)
        {
            uint32_t word = uint32_t(bits);
            float f;
            std::memcpy(&f, &word, 4);
            sq_pushfloat(v, f);
        }
        else
        {
            double d;
            std::memcpy(&d, &bits, 8);
            sq_pushfloat(v, SQFloat(d));
        }
        return;
    case NumberKind::Signed:
    {
        // Moves the stored sign bit up to bit 63; the signed shift back then copies it down. For
        // one byte the shift is 56, so 0xFF becomes 0xFF00000000000000 and then -1.
        int shift = 64 - 8 * format.bytes;
        int64_t value = int64_t(bits << shift) >> shift;
        sq_pushinteger(v, SQInteger(uint32_t(uint64_t(value))));
        return;
    }
    case NumberKind::Unsigned:
        sq_pushinteger(v, SQInteger(uint32_t(bits)));
        return;
    }
}

// --- the script methods -------------------------------------------------------------

// A script method of every stream: Body runs with the stream of `this`,
// which must be an open stream of one of the libraries' classes.
template <SQInteger (*Body)(HSQUIRRELVM, Stream*)> SQInteger Method(HSQUIRRELVM v)
{
    // StreamAt has already set the script error when it returns null, so SQ_ERROR alone is enough
    // here.
    Stream* s = StreamAt(v, 1, kStreamClass);
    return s ? Body(v, s) : SQ_ERROR;
}

SQInteger StreamReadN(HSQUIRRELVM v, Stream* s)
{
    SQInteger letter = 0;
    sq_getinteger(v, 2, &letter);
    const NumberFormat* format = FindFormat(letter);
    if (!format)
        return sq_throwerror(v, "invalid format");
    unsigned char bytes[8];
    // A short read is an error, since part of the bytes makes no number; the position is not moved
    // back here.
    if (s->Read(bytes, format->bytes) != format->bytes)
        return sq_throwerror(v, "io error");
    PushDecodedNumber(v, *format, bytes);
    return 1;
}

SQInteger StreamWriteN(HSQUIRRELVM v, Stream* s)
{
    SQInteger letter = 0;
    sq_getinteger(v, 3, &letter);
    const NumberFormat* format = FindFormat(letter);
    if (!format)
        return sq_throwerror(v, "invalid format");
    unsigned char bytes[8];
    EncodeNumber(v, 2, *format, bytes);
    if (s->Write(bytes, format->bytes) != format->bytes)
        return sq_throwerror(v, "io error");
    return 0;
}

// readblob(n): a new blob with the next n bytes, fewer when the stream ends
// sooner.
SQInteger StreamReadBlob(HSQUIRRELVM v, Stream* s)
{
    SQInteger wanted = 0;
    sq_getinteger(v, 2, &wanted);
    if (wanted <= 0)
        return sq_throwerror(v, "invalid size");
    SQInteger left = s->Length() - s->Tell();
    if (left <= 0)
        return sq_throwerror(v, "no data left to read");
    // Clamping keeps a large request from allocating more than the stream can fill: with 10 bytes
    // left, readblob(1000) makes a blob of 10.
    SQInteger size = wanted < left ? wanted : left;
    SQUserPointer into = sqstd_createblob(v, size);
    if (!into)
        return SQ_ERROR;
    SQInteger got = s->Read(into, size);
    if (got <= 0)
        return sq_throwerror(v, "io error");
    if (got < size)
    {
        // the stream was shorter than it said: hand over what was read
        sq_pop(v, 1);
        SQUserPointer part = sqstd_createblob(v, got);
        if (!part)
            return SQ_ERROR;
        // Goes back over the bytes already taken and reads them again into the blob of the right
        // size, so this path needs a stream that can seek backwards.
        s->Seek(-got, SQ_SEEK_CUR);
        s->Read(part, got);
    }
    return 1;
}

SQInteger StreamWriteBlob(HSQUIRRELVM v, Stream* s)
{
    SQUserPointer data = nullptr;
    if (SQ_FAILED(sqstd_getblob(v, 2, &data)))
        return sq_throwerror(v, "a blob expected");
    SQInteger size = sqstd_getblobsize(v, 2);
    if (s->Write(data, size) != size)
        return sq_throwerror(v, "io error");
    return 0;
}

SQInteger StreamSeek(HSQUIRRELVM v, Stream* s)
{
    SQInteger offset = 0;
    sq_getinteger(v, 2, &offset);
    SQInteger origin = SQ_SEEK_SET;
    // The depth counts `this`, so seek(5) has 2 values and counts from the start, while seek(5,
    // 'c') has 3.
    if (sq_gettop(v) > 2)
    {
        SQInteger letter = 0;
        sq_getinteger(v, 3, &letter);
        if (letter == 'b')
            origin = SQ_SEEK_SET;
        else if (letter == 'c')
            origin = SQ_SEEK_CUR;
        else if (letter == 'e')
            origin = SQ_SEEK_END;
        else
            return sq_throwerror(v, "invalid origin");
    }
    if (!s->Seek(offset, origin))
        return sq_throwerror(v, "seek out of range");
    return 0;
}

SQInteger StreamTell(HSQUIRRELVM v, Stream* s)
{
    sq_pushinteger(v, s->Tell());
    return 1;
}

SQInteger StreamLen(HSQUIRRELVM v, Stream* s)
{
    sq_pushinteger(v, s->Length());
    return 1;
}

// eos(): 1 at the end, null before it.
SQInteger StreamEos(HSQUIRRELVM v, Stream* s)
{
    if (!s->AtEnd())
        return 0;
    sq_pushinteger(v, 1);
    return 1;
}

SQInteger StreamFlush(HSQUIRRELVM v, Stream* s)
{
    return s->Flush() ? 0 : sq_throwerror(v, "io error");
}

// The number is the parameter count with `this` included, and a negative one is a minimum: seek's
// -2 makes the origin optional. The entry with the null name ends the loop in AddFunctions.
const SQRegFunction kStreamMethods[] = {
    {"readn", Method<StreamReadN>, 2, "xn"},
    {"writen", Method<StreamWriteN>, 3, "xnn"},
    {"readblob", Method<StreamReadBlob>, 2, "xn"},
    {"writeblob", Method<StreamWriteBlob>, 2, "xx"},
    {"seek", Method<StreamSeek>, -2, "xnn"},
    {"tell", Method<StreamTell>, 1, "x"},
    {"len", Method<StreamLen>, 1, "x"},
    {"eos", Method<StreamEos>, 1, "x"},
    {"flush", Method<StreamFlush>, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

const int kStreamTag = 0;

// --- stack helpers ------------------------------------------------------------------

// The void pushes of the API push nothing when memory is refused: checking
// the depth tells.
bool Grew(HSQUIRRELVM v, SQInteger before, SQInteger by = 1)
{
    return sq_gettop(v) == before + by;
}

// Pushes registry[key] when it is there.
bool PushRegistered(HSQUIRRELVM v, const SQChar* key)
{
    SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, key, -1);
    if (Grew(v, top, 2) && SQ_SUCCEEDED(sq_rawget(v, -2)) && sq_gettype(v, -1) == OT_CLASS)
    {
        sq_remove(v, -2);
        return true;
    }
    // A missing key is the normal first use of a class, so its error is cleared before PushClass
    // goes on to make it.
    sq_reseterror(v);
    sq_settop(v, top);
    return false;
}

} // namespace

const ClassSpec kStreamClass = {"sqstd.stream", &kStreamTag, kStreamMethods, nullptr};

SQRESULT AddFunctions(HSQUIRRELVM v, SQInteger idx, const SQRegFunction* fns)
{
    if (idx < 0)
        idx = sq_gettop(v) + 1 + idx; // stays right while values are pushed
    for (const SQRegFunction* f = fns; f->name; f++)
    {
        SQInteger top = sq_gettop(v);
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        // The slot call takes the name and the closure off the stack, so each round ends at the
        // depth it began. Functions added before a failure stay where they were put.
        if (!Grew(v, top, 2) || SQ_FAILED(sq_setparamscheck(v, f->nparamscheck, f->typemask)) ||
            SQ_FAILED(sq_setnativeclosurename(v, -1, f->name)) || SQ_FAILED(sq_newslot(v, idx, SQFalse)))
        {
            sq_settop(v, top);
            return SQ_ERROR;
        }
    }
    return SQ_OK;
}

SQRESULT PushClass(HSQUIRRELVM v, const ClassSpec& spec)
{
    if (PushRegistered(v, spec.registryKey))
        return SQ_OK;
    SQInteger top = sq_gettop(v);
    bool made = true;
    // The recursion leaves the base class on top, where sq_newclass with SQTrue takes it as the
    // class to extend.
    if (spec.base)
        made = SQ_SUCCEEDED(PushClass(v, *spec.base)) && SQ_SUCCEEDED(sq_newclass(v, SQTrue));
    else
        made = SQ_SUCCEEDED(sq_newclass(v, SQFalse));
    made = made && SQ_SUCCEEDED(sq_settypetag(v, -1, const_cast<void*>(spec.tag))) &&
           SQ_SUCCEEDED(AddFunctions(v, -1, spec.methods));
    if (made)
    {
        // registry[key] = the class, which stays on top
        SQInteger cls = sq_gettop(v);
        sq_pushregistrytable(v);
        sq_pushstring(v, spec.registryKey, -1);
        sq_push(v, cls);
        // The registry table sits at cls + 1, with the key and the class above it. The class is
        // stored only after its methods are in, so PushRegistered cannot find one that is half
        // made.
        made = Grew(v, cls, 3) && SQ_SUCCEEDED(sq_newslot(v, cls + 1, SQFalse));
        sq_settop(v, cls);
    }
    if (!made)
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    return SQ_OK;
}

SQRESULT RegisterClass(HSQUIRRELVM v, const SQChar* name, const ClassSpec& spec, const SQRegFunction* globals)
{
    SQInteger top = sq_gettop(v);
    if (top < 1 || sq_gettype(v, top) != OT_TABLE)
        return sq_throwerror(v, "a table expected on top of the stack");
    sq_pushstring(v, name, -1);
    bool ok = Grew(v, top) && SQ_SUCCEEDED(PushClass(v, spec)) && SQ_SUCCEEDED(sq_newslot(v, top, SQFalse)) &&
              SQ_SUCCEEDED(AddFunctions(v, top, globals));
    sq_settop(v, top);
    return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT PushInstance(HSQUIRRELVM v, const ClassSpec& spec, Stream* stream, SQRELEASEHOOK releaseHook)
{
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(PushClass(v, spec)) || SQ_FAILED(sq_createinstance(v, -1)))
    {
        sq_settop(v, top);
        // The stream belongs to this function from the moment of the call, so a caller must not
        // release it again after an error.
        releaseHook(stream, 0);
        return SQ_ERROR;
    }
    sq_remove(v, -2);
    sq_setinstanceup(v, -1, stream);
    sq_setreleasehook(v, -1, releaseHook);
    return SQ_OK;
}

Stream* StreamAt(HSQUIRRELVM v, SQInteger idx, const ClassSpec& spec)
{
    SQUserPointer p = nullptr;
    // The tag is checked before the cast because p is untyped: the cast is right only for a
    // pointer stored as a Stream*, as PushInstance does.
    if (SQ_FAILED(sq_getinstanceup(v, idx, &p, const_cast<void*>(spec.tag))) || !p)
    {
        sq_throwerror(v, "the object is not a working stream of the expected class");
        return nullptr;
    }
    auto* s = static_cast<Stream*>(p);
    if (!s->Open())
    {
        sq_throwerror(v, "the stream is closed");
        return nullptr;
    }
    return s;
}

} // namespace sqstd
