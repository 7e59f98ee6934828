// The class "blob": a growable byte buffer that is also a stream. Its bytes
// come from the machines' allocator.
#include "squirrel/include/sqstdblob.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "squirrel/src/sqstdstream.h"

namespace
{

class SQBlob final : public SQStream
{
public:
    ~SQBlob() override { sqstd_free(_buf, _allocated); }
    // A blob of size zeroed bytes; false when the memory is refused.
    bool Init(SQInteger size)
    {
        if (size > 0)
        {
            _buf = static_cast<unsigned char*>(sqstd_malloc(size));
            if (!_buf)
                return false;
            std::memset(_buf, 0, size_t(size));
            _allocated = size;
        }
        _size = size;
        return true;
    }
    SQInteger Read(void* buffer, SQInteger size) override
    {
        if (size < 0)
            return -1;
        SQInteger n = _size - _ptr;
        if (n > size)
            n = size;
        if (n <= 0)
            return 0;
        std::memcpy(buffer, _buf + _ptr, size_t(n));
        _ptr += n;
        return n;
    }
    SQInteger Write(const void* buffer, SQInteger size) override
    {
        if (size < 0)
            return -1;
        if (_ptr + size > _size && !Grow(_ptr + size))
            return -1;
        if (size)
            std::memcpy(_buf + _ptr, buffer, size_t(size));
        _ptr += size;
        return size;
    }
    bool Resize(SQInteger n)
    {
        if (n < 0)
            return false;
        if (n > _allocated)
        {
            void* nb = sqstd_realloc(_buf, _allocated, n);
            if (!nb)
                return false; // the old buffer stays
            _buf = static_cast<unsigned char*>(nb);
            _allocated = n;
        }
        if (n > _size)
            std::memset(_buf + _size, 0, size_t(n - _size));
        _size = n;
        if (_ptr > _size)
            _ptr = _size;
        return true;
    }
    SQInteger Flush() override { return 0; }
    SQInteger Tell() override { return _ptr; }
    SQInteger Len() override { return _size; }
    SQInteger Seek(SQInteger offset, SQInteger origin) override
    {
        SQInteger base = origin == SQ_SEEK_SET ? 0 : origin == SQ_SEEK_CUR ? _ptr : _size;
        SQInteger p = base + offset;
        if (p < 0 || p > _size)
            return -1;
        _ptr = p;
        return 0;
    }
    bool IsValid() override { return true; }
    bool EOS() override { return _ptr >= _size; }
    unsigned char* Data() { return _buf; }

private:
    bool Grow(SQInteger n)
    {
        if (n <= _allocated)
        {
            if (n > _size)
                std::memset(_buf + _size, 0, size_t(n - _size));
            _size = n;
            return true;
        }
        SQInteger cap = _allocated * 2;
        if (cap < n)
            cap = n;
        void* nb = sqstd_realloc(_buf, _allocated, cap);
        if (!nb)
            return false;
        _buf = static_cast<unsigned char*>(nb);
        std::memset(_buf + _size, 0, size_t(cap - _size));
        _allocated = cap;
        _size = n;
        return true;
    }
    unsigned char* _buf = nullptr;
    SQInteger _size = 0, _allocated = 0, _ptr = 0;
};

SQInteger ReleaseBlob(SQUserPointer p, SQInteger)
{
    auto* b = static_cast<SQBlob*>(p);
    b->~SQBlob();
    sqstd_free(b, sizeof(SQBlob));
    return 1;
}

SQBlob* SelfBlob(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &sqstd_blob_tag)))
        return nullptr;
    return static_cast<SQBlob*>(p);
}

#define SETUP_BLOB(v)                                                                                        \
    SQBlob* self = SelfBlob(v);                                                                              \
    if (!self)                                                                                               \
    {                                                                                                        \
        sq_reseterror(v);                                                                                    \
        return sq_throwerror(v, "invalid type tag");                                                         \
    }

SQInteger BlobConstructor(HSQUIRRELVM v)
{
    SQInteger size = 0;
    if (sq_gettop(v) > 1)
        sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "cannot create blob with negative size");
    void* mem = sqstd_malloc(sizeof(SQBlob));
    if (!mem)
        return sq_throwerror(v, "out of memory");
    auto* b = new (mem) SQBlob;
    if (!b->Init(size) || SQ_FAILED(sq_setinstanceup(v, 1, b)))
    {
        ReleaseBlob(b, 0);
        return sq_throwerror(v, "out of memory");
    }
    sq_setreleasehook(v, 1, ReleaseBlob);
    return 0;
}

SQInteger BlobResize(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    SQInteger n = 0;
    sq_getinteger(v, 2, &n);
    if (n < 0)
        return sq_throwerror(v, "negative size");
    if (!self->Resize(n))
        return sq_throwerror(v, "out of memory");
    return 0;
}

void SwapBytes(unsigned char* p, SQInteger len, int width)
{
    for (SQInteger i = 0; i + width <= len; i += width)
        for (int j = 0; j < width / 2; j++)
        {
            unsigned char t = p[i + j];
            p[i + j] = p[i + width - 1 - j];
            p[i + width - 1 - j] = t;
        }
}

SQInteger BlobSwap2(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    SwapBytes(self->Data(), self->Len(), 2);
    return 0;
}
SQInteger BlobSwap4(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    SwapBytes(self->Data(), self->Len(), 4);
    return 0;
}

SQInteger BlobSet(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    SQInteger idx = 0, val = 0;
    sq_getinteger(v, 2, &idx);
    sq_getinteger(v, 3, &val);
    if (idx < 0 || idx >= self->Len())
        return sq_throwerror(v, "index out of range");
    self->Data()[idx] = static_cast<unsigned char>(val);
    sq_push(v, 3);
    return 1;
}

SQInteger BlobGet(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    if (sq_gettype(v, 2) != OT_INTEGER)
    {
        // lets the normal lookup go on (methods of the class)
        sq_pushnull(v);
        return sq_throwerror(v, "the index does not exist");
    }
    SQInteger idx = 0;
    sq_getinteger(v, 2, &idx);
    if (idx < 0 || idx >= self->Len())
        return sq_throwerror(v, "index out of range");
    sq_pushinteger(v, self->Data()[idx]);
    return 1;
}

SQInteger BlobNextI(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    if (sq_gettype(v, 2) == OT_NULL)
    {
        sq_pushinteger(v, 0);
        return 1;
    }
    SQInteger prev = 0;
    if (SQ_SUCCEEDED(sq_getinteger(v, 2, &prev)))
    {
        if (prev + 1 < self->Len())
        {
            sq_pushinteger(v, prev + 1);
            return 1;
        }
        sq_pushnull(v);
        return 1;
    }
    return sq_throwerror(v, "internal error (_nexti) wrong argument type");
}

SQInteger BlobTypeOf(HSQUIRRELVM v)
{
    sq_pushstring(v, "blob", -1);
    return 1;
}

// A clone gets its own copy of the bytes.
SQInteger BlobCloned(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 2, &p, &sqstd_blob_tag)) || !p)
        return sq_throwerror(v, "invalid type tag");
    auto* other = static_cast<SQBlob*>(p);
    void* mem = sqstd_malloc(sizeof(SQBlob));
    if (!mem)
        return sq_throwerror(v, "out of memory");
    auto* b = new (mem) SQBlob;
    if (!b->Init(other->Len()))
    {
        ReleaseBlob(b, 0);
        return sq_throwerror(v, "out of memory");
    }
    if (other->Len())
        std::memcpy(b->Data(), other->Data(), size_t(other->Len()));
    sq_setinstanceup(v, 1, b);
    sq_setreleasehook(v, 1, ReleaseBlob);
    return 0;
}

SQInteger CastI2F(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    SQFloat f;
    std::memcpy(&f, &i, sizeof f);
    sq_pushfloat(v, f);
    return 1;
}
SQInteger CastF2I(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    SQInteger i;
    std::memcpy(&i, &f, sizeof i);
    sq_pushinteger(v, i);
    return 1;
}
SQInteger Swap2(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    uint16_t s = uint16_t(i);
    sq_pushinteger(v, SQInteger(int16_t(uint16_t((s >> 8) | (s << 8)))));
    return 1;
}
SQInteger Swap4(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    sq_pushinteger(v, SQInteger(__builtin_bswap32(uint32_t(i))));
    return 1;
}
SQInteger SwapFloat(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    u = __builtin_bswap32(u);
    std::memcpy(&f, &u, 4);
    sq_pushfloat(v, f);
    return 1;
}

const SQRegFunction kBlobMethods[] = {{"constructor", BlobConstructor, -1, "xn"},
                                      {"resize", BlobResize, 2, "xn"},
                                      {"swap2", BlobSwap2, 1, "x"},
                                      {"swap4", BlobSwap4, 1, "x"},
                                      {"_set", BlobSet, 3, "xnn"},
                                      {"_get", BlobGet, 2, "x."},
                                      {"_typeof", BlobTypeOf, 1, "x"},
                                      {"_nexti", BlobNextI, 2, "x"},
                                      {"_cloned", BlobCloned, 2, "xx"},
                                      {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kBlobGlobals[] = {{"casti2f", CastI2F, 2, ".n"},     {"castf2i", CastF2I, 2, ".n"},
                                      {"swap2", Swap2, 2, ".n"},         {"swap4", Swap4, 2, ".n"},
                                      {"swapfloat", SwapFloat, 2, ".n"}, {nullptr, nullptr, 0, nullptr}};

} // namespace

extern "C" SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &p, &sqstd_blob_tag)) || !p)
        return sq_throwerror(v, "not a blob");
    *ptr = static_cast<SQBlob*>(p)->Data();
    return SQ_OK;
}

extern "C" SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &p, &sqstd_blob_tag)) || !p)
    {
        sq_reseterror(v);
        return -1;
    }
    return static_cast<SQBlob*>(p)->Len();
}

extern "C" SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size)
{
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sqstd_pushregistered(v, "std_blob")))
        return nullptr;
    sq_pushroottable(v);
    sq_pushinteger(v, size);
    if (SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQFalse)))
    {
        sq_remove(v, -2);
        SQUserPointer data = nullptr;
        if (SQ_SUCCEEDED(sqstd_getblob(v, -1, &data)))
            return data;
    }
    sq_settop(v, top);
    return nullptr;
}

extern "C" SQRESULT sqstd_register_bloblib(HSQUIRRELVM v)
{
    return sqstd_declarestreamclass(v, "std_blob", "blob", &sqstd_blob_tag, kBlobMethods, kBlobGlobals);
}
