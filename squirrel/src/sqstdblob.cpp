// The class "blob": a growable byte buffer that is also a stream, with byte
// access (b[i]) and iteration, and the global bit-cast and byte-swap helpers.
#include "squirrel/include/sqstdblob.h"

#include <cstdint>
#include <cstring>

#include "squirrel/src/sqstdstream.h"

namespace
{

using sqstd::Stream;

// Read and Write depend on 0 <= _cursor <= _size <= _capacity. _size is what scripts see as the
// length, and _capacity is what was allocated. Init must succeed before anything else is called,
// since until then _bytes is null.
class Blob final : public Stream
{
public:
    // Free is told the capacity, not the size: that is the length the block was allocated with.
    ~Blob() override { sqstd::Free(_bytes, size_t(_capacity)); }

    // size zeroed bytes; false when the memory is refused. Even an empty
    // blob has a buffer, so that its data pointer is never null.
    bool Init(SQInteger size)
    {
        if (!Reserve(size > 0 ? size : 1))
            return false;
        Fill(size);
        return true;
    }

    SQInteger Read(void* into, SQInteger bytes) override
    {
        // A read near the end is cut short: with size 10 and cursor 8, asking for 5 bytes copies
        // 2. At the end, or for a negative count, it returns 0 and the cursor stays put.
        SQInteger n = _size - _cursor;
        if (bytes < n)
            n = bytes;
        if (n <= 0)
            return 0;
        std::memcpy(into, _bytes + _cursor, size_t(n));
        _cursor += n;
        return n;
    }
    // The limit is tested by subtracting from the largest 32-bit value, because _cursor + bytes
    // could itself overflow. A write is all or nothing: when room is refused it returns 0 with
    // size and cursor unchanged.
    SQInteger Write(const void* from, SQInteger bytes) override
    {
        if (bytes <= 0)
            return 0;
        // writing past the end grows the blob
        if (bytes > SQInteger(0x7FFFFFFF) - _cursor || !Reserve(_cursor + bytes))
            return 0;
        // Only the part past the old end changes the size. With size 4 and cursor 2, writing 5
        // bytes gives size 7 and cursor 7, while writing 1 byte leaves the size at 4.
        if (_cursor + bytes > _size)
            Fill(_cursor + bytes);
        std::memcpy(_bytes + _cursor, from, size_t(bytes));
        _cursor += bytes;
        return bytes;
    }
    bool Flush() override { return true; }
    SQInteger Tell() override { return _cursor; }
    SQInteger Length() override { return _size; }
    bool Seek(SQInteger offset, SQInteger origin) override
    {
        // An origin that is neither SET nor CUR counts as the end. With size 10, offset -3 from
        // the end puts the cursor at 7, and offset 1 is refused: seeking does not grow a blob,
        // only Write and Resize do.
        SQInteger from = origin == SQ_SEEK_SET ? 0 : origin == SQ_SEEK_CUR ? _cursor : _size;
        if ((offset < 0 && -offset > from) || (offset > 0 && offset > _size - from))
            return false;
        _cursor = from + offset;
        return true;
    }
    bool Open() override { return true; }

    // Shrinking keeps the capacity. Bytes cut off do not come back, because growing again goes
    // through Fill: 8 to 4 to 8 leaves bytes 4..7 zero.
    bool Resize(SQInteger size)
    {
        if (!Reserve(size))
            return false;
        Fill(size);
        // Keeps the position from lying beyond the data after a shrink.
        if (_cursor > _size)
            _cursor = _size;
        return true;
    }
    // The pointer holds only until the buffer next grows, as Write or Resize may move it.
    unsigned char* Bytes() { return _bytes; }

private:
    // Room for n bytes; the capacity at least doubles so that a blob written
    // byte by byte grows in few steps.
    bool Reserve(SQInteger n)
    {
        if (n <= _capacity)
            return true;
        // Above 0x3FFFFFFF doubling would overflow, so exactly n is taken. Otherwise capacity 16
        // becomes 32 for n = 17, but 100 for n = 100. The first call starts from 0 and so gets n.
        SQInteger capacity = _capacity > SQInteger(0x3FFFFFFF) ? n : _capacity * 2;
        if (capacity < n)
            capacity = n;
        void* grown = sqstd::Reallocate(_bytes, size_t(_capacity), size_t(capacity));
        if (!grown)
            return false;
        _bytes = static_cast<unsigned char*>(grown);
        _capacity = capacity;
        return true;
    }
    // Sets the size; new bytes are zero.
    void Fill(SQInteger size)
    {
        if (size > _size)
            std::memset(_bytes + _size, 0, size_t(size - _size));
        _size = size;
    }

    unsigned char* _bytes = nullptr;
    SQInteger _size = 0;
    SQInteger _capacity = 0;
    SQInteger _cursor = 0;
};

// The pointer was stored as a Stream*, so it must be cast back to that type before going down to
// Blob. Null is accepted because the failure paths call this even when Make returned nothing.
SQInteger ReleaseBlob(SQUserPointer p, SQInteger)
{
    if (p)
        sqstd::Destroy(static_cast<Blob*>(static_cast<Stream*>(p)));
    return 1;
}

// Declared early because BlobAt needs it, while its definition needs the method table, whose
// functions use BlobAt.
extern const sqstd::ClassSpec kBlobClass;

// The downcast relies on StreamAt accepting only instances of kBlobClass. Callers turn null into
// SQ_ERROR.
Blob* BlobAt(HSQUIRRELVM v, SQInteger idx)
{
    return static_cast<Blob*>(sqstd::StreamAt(v, idx, kBlobClass));
}

// A new blob of `size` bytes (a copy of `from` when given) as the native
// object of the instance at idx.
SQRESULT AttachNewBlob(HSQUIRRELVM v, SQInteger idx, SQInteger size, const unsigned char* from)
{
    Blob* b = sqstd::Make<Blob>();
    if (!b || !b->Init(size))
    {
        // No instance refers to the blob yet, so it has to be destroyed here.
        ReleaseBlob(static_cast<Stream*>(b), 0);
        return sq_throwerror(v, "out of memory");
    }
    if (from && size)
        std::memcpy(b->Bytes(), from, size_t(size));
    // From here the instance owns the blob, and the release hook destroys it.
    sq_setinstanceup(v, idx, static_cast<Stream*>(b));
    sq_setreleasehook(v, idx, ReleaseBlob);
    return SQ_OK;
}

// --- methods ------------------------------------------------------------------------

SQInteger BlobConstructor(HSQUIRRELVM v)
{
    SQInteger size = 0;
    if (sq_gettop(v) > 1)
        sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "cannot create blob with negative size");
    // AttachNewBlob overwrites the instance's pointer without freeing the old object, so a
    // repeated constructor call must stop before it.
    if (SQ_FAILED(sqstd::RefuseSecondConstruction(v, 1)))
        return SQ_ERROR;
    return AttachNewBlob(v, 1, size, nullptr);
}

// _cloned(original): `this` is the copy, still without bytes of its own.
SQInteger BlobCloned(HSQUIRRELVM v)
{
    Blob* original = BlobAt(v, 2);
    if (!original)
        return SQ_ERROR;
    // Only the bytes are copied; the copy's cursor starts at 0, wherever the original's stands.
    return AttachNewBlob(v, 1, original->Length(), original->Bytes());
}

SQInteger BlobResize(HSQUIRRELVM v)
{
    Blob* b = BlobAt(v, 1);
    if (!b)
        return SQ_ERROR;
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "negative size");
    return b->Resize(size) ? 0 : sq_throwerror(v, "out of memory");
}

// Reverses the bytes of every whole item of `width` bytes.
void SwapItems(unsigned char* bytes, SQInteger length, int width)
{
    // A partial item at the end is left alone: length 7 with width 4 turns bytes 0..3 from 1 2 3 4
    // into 4 3 2 1 and skips 4..6.
    for (SQInteger at = 0; at + width <= length; at += width)
        for (int i = 0, j = width - 1; i < j; i++, j--)
        {
            unsigned char t = bytes[at + i];
            bytes[at + i] = bytes[at + j];
            bytes[at + j] = t;
        }
}

SQInteger BlobSwap2(HSQUIRRELVM v)
{
    Blob* b = BlobAt(v, 1);
    if (!b)
        return SQ_ERROR;
    SwapItems(b->Bytes(), b->Length(), 2);
    return 0;
}

SQInteger BlobSwap4(HSQUIRRELVM v)
{
    Blob* b = BlobAt(v, 1);
    if (!b)
        return SQ_ERROR;
    SwapItems(b->Bytes(), b->Length(), 4);
    return 0;
}

// The byte index at 2, checked against the blob's length.
bool ByteIndex(HSQUIRRELVM v, Blob* b, SQInteger& index)
{
    // The type is tested first because _get admits any key and _set also admits floats.
    if (sq_gettype(v, 2) != OT_INTEGER)
    {
        sq_throwerror(v, "the index does not exist");
        return false;
    }
    sq_getinteger(v, 2, &index);
    if (index < 0 || index >= b->Length())
    {
        sq_throwerror(v, "index out of range");
        return false;
    }
    return true;
}

SQInteger BlobGet(HSQUIRRELVM v)
{
    Blob* b = BlobAt(v, 1);
    SQInteger index = 0;
    if (!b || !ByteIndex(v, b, index))
        return SQ_ERROR;
    sq_pushinteger(v, b->Bytes()[index]);
    return 1;
}

SQInteger BlobSet(HSQUIRRELVM v)
{
    Blob* b = BlobAt(v, 1);
    SQInteger index = 0;
    if (!b || !ByteIndex(v, b, index))
        return SQ_ERROR;
    SQInteger value = 0;
    sq_getinteger(v, 3, &value);
    // Only the low 8 bits are stored: 300 becomes 44 and -1 becomes 255. The call still returns
    // the value as it was given.
    b->Bytes()[index] = static_cast<unsigned char>(value);
    sq_push(v, 3);
    return 1;
}

// _nexti(previous): the index after previous (0 first), null past the end.
SQInteger BlobNextIndex(HSQUIRRELVM v)
{
    Blob* b = BlobAt(v, 1);
    if (!b)
        return SQ_ERROR;
    SQInteger next = 0;
    if (sq_gettype(v, 2) != OT_NULL)
    {
        if (SQ_FAILED(sq_getinteger(v, 2, &next)))
            return sq_throwerror(v, "an index expected");
        next++;
    }
    // The length is read anew at each step, so resizing inside a loop moves its end. With length
    // 5, previous 4 gives 5 and ends the iteration.
    if (next >= b->Length())
        return 0;
    sq_pushinteger(v, next);
    return 1;
}

SQInteger BlobTypeOf(HSQUIRRELVM v)
{
    sq_pushstring(v, "blob", -1);
    return 1;
}

// A negative count means at least that many arguments, `this` included. In the masks x is an
// instance, n an integer or float, and a dot anything. The null row ends the table.
const SQRegFunction kBlobMethods[] = {
    {"constructor", BlobConstructor, -1, "xn"},
    {"resize", BlobResize, 2, "xn"},
    {"swap2", BlobSwap2, 1, "x"},
    {"swap4", BlobSwap4, 1, "x"},
    {"_get", BlobGet, 2, "x."},
    {"_set", BlobSet, 3, "xnn"},
    {"_nexti", BlobNextIndex, 2, "x."},
    {"_typeof", BlobTypeOf, 1, "x"},
    {"_cloned", BlobCloned, 2, "xx"},
    {nullptr, nullptr, 0, nullptr},
};

// --- globals --------------------------------------------------------------------------

uint32_t FloatBits(SQFloat f)
{
    // memcpy reads the bits without breaking the aliasing rules a pointer cast would; it needs a
    // 4-byte SQFloat. 1.0 gives 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

SQFloat BitsFloat(uint32_t bits)
{
    SQFloat f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// castf2i(f): the bits of a float as an integer; casti2f(n) the reverse.
SQInteger CastF2I(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    // Integers are signed, so a negative float gives a negative number: -2.0 has the bits
    // 0xC0000000, which is -1073741824.
    sq_pushinteger(v, SQInteger(FloatBits(f)));
    return 1;
}

SQInteger CastI2F(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    sq_pushfloat(v, BitsFloat(uint32_t(i)));
    return 1;
}

// swap2(n): the low 16 bits with their bytes swapped (0..65535).
SQInteger Swap2(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    uint32_t u = uint32_t(i);
    // Higher bits are dropped: 0x12345678 gives 0x7856.
    sq_pushinteger(v, SQInteger(((u & 0xFF) << 8) | ((u >> 8) & 0xFF)));
    return 1;
}

SQInteger Swap4(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    // 1 gives 16777216, and 0x80 gives a negative number because its byte lands on the sign bit.
    sq_pushinteger(v, SQInteger(__builtin_bswap32(uint32_t(i))));
    return 1;
}

SQInteger SwapFloat(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    sq_pushfloat(v, BitsFloat(__builtin_bswap32(FloatBits(f))));
    return 1;
}

const SQRegFunction kBlobGlobals[] = {
    {"castf2i", CastF2I, 2, ".n"}, {"casti2f", CastI2F, 2, ".n"},     {"swap2", Swap2, 2, ".n"},
    {"swap4", Swap4, 2, ".n"},     {"swapfloat", SwapFloat, 2, ".n"}, {nullptr, nullptr, 0, nullptr},
};

// Its address serves as the class's tag; the value is not used.
const int kBlobTag = 0;
const sqstd::ClassSpec kBlobClass = {"sqstd.blob", &kBlobTag, kBlobMethods, &sqstd::kStreamClass};

} // namespace

extern "C"
{

    SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size)
    {
        if (size < 0)
        {
            sq_throwerror(v, "cannot create blob with negative size");
            return nullptr;
        }
        Blob* b = sqstd::Make<Blob>();
        if (!b || !b->Init(size))
        {
            ReleaseBlob(static_cast<Stream*>(b), 0);
            sq_throwerror(v, "out of memory");
            return nullptr;
        }
        // Once handed to PushInstance, the blob is no longer freed here, even when the push fails.
        if (SQ_FAILED(sqstd::PushInstance(v, kBlobClass, b, ReleaseBlob)))
            return nullptr;
        return b->Bytes();
    }

    // *ptr is written only on success, and growing the blob may make it stale.
    SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr)
    {
        Blob* b = BlobAt(v, idx);
        if (!b)
            return SQ_ERROR;
        *ptr = b->Bytes();
        return SQ_OK;
    }

    SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx)
    {
        Blob* b = BlobAt(v, idx);
        if (!b)
        {
            sq_reseterror(v); // a size query that fails is answered, not raised
            return -1;
        }
        return b->Length();
    }

    SQRESULT sqstd_register_bloblib(HSQUIRRELVM v)
    {
        return sqstd::RegisterClass(v, "blob", kBlobClass, kBlobGlobals);
    }

} // extern "C"
