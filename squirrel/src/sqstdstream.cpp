#include "squirrel/src/sqstdstream.h"

#include <cstdint>
#include <cstring>

#include "squirrel/include/sqstdblob.h"
#include "squirrel/src/sqmem.h"

int sqstd_stream_tag = 1;
int sqstd_blob_tag = 2;
int sqstd_file_tag = 3;

void* sqstd_malloc(SQInteger size)
{
    if (size < 0)
        return nullptr;
    try
    {
        return sq_vm_malloc(size_t(size));
    }
    catch (SQOutOfMemory&)
    {
        return nullptr;
    }
}

void* sqstd_realloc(void* block, SQInteger oldSize, SQInteger newSize)
{
    if (newSize < 0)
        return nullptr;
    try
    {
        return sq_vm_realloc(block, size_t(oldSize), size_t(newSize));
    }
    catch (SQOutOfMemory&)
    {
        return nullptr;
    }
}

void sqstd_free(void* block, SQInteger size)
{
    sq_vm_free(block, size_t(size));
}

namespace
{

SQStream* GetStream(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &sqstd_stream_tag)))
        return nullptr;
    auto* s = static_cast<SQStream*>(p);
    return (s && s->IsValid()) ? s : nullptr;
}

#define SETUP_STREAM(v)                                                                                      \
    SQStream* self = GetStream(v);                                                                           \
    if (!self)                                                                                               \
    {                                                                                                        \
        sq_reseterror(v);                                                                                    \
        return sq_throwerror(v, "invalid type tag");                                                         \
    }

// Big-endian conversion of n bytes in place (the host is little-endian).
void ToBig(unsigned char* b, int n)
{
    for (int i = 0; i < n / 2; i++)
    {
        unsigned char t = b[i];
        b[i] = b[n - 1 - i];
        b[n - 1 - i] = t;
    }
}

SQInteger StreamReadBlob(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size <= 0)
        return sq_throwerror(v, "invalid size");
    if (self->EOS())
        return sq_throwerror(v, "no data left to read");
    SQInteger left = self->Len() - self->Tell();
    if (size > left)
        size = left;
    SQUserPointer data = sqstd_createblob(v, size);
    if (!data)
        return SQ_ERROR;
    SQInteger got = self->Read(data, size);
    if (got <= 0)
        return sq_throwerror(v, "no data left to read");
    if (got < size)
    {
        sq_pop(v, 1);
        data = sqstd_createblob(v, got);
        if (!data)
            return SQ_ERROR;
        self->Seek(-got, SQ_SEEK_CUR);
        self->Read(data, got);
    }
    return 1;
}

bool ReadExact(SQStream* s, unsigned char* b, int n)
{
    return s->Read(b, n) == n;
}

SQInteger StreamReadN(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQInteger format = 0;
    sq_getinteger(v, 2, &format);
    unsigned char b[8];
    switch (format)
    {
    case 'l':
        if (!ReadExact(self, b, 8))
            return sq_throwerror(v, "io error");
        // integers are 32 bits: the low word of a 64-bit value
        sq_pushinteger(v, SQInteger((SQUnsignedInteger(b[4]) << 24) | (SQUnsignedInteger(b[5]) << 16) |
                                    (SQUnsignedInteger(b[6]) << 8) | b[7]));
        break;
    case 'i':
        if (!ReadExact(self, b, 4))
            return sq_throwerror(v, "io error");
        sq_pushinteger(v, SQInteger((SQUnsignedInteger(b[0]) << 24) | (SQUnsignedInteger(b[1]) << 16) |
                                    (SQUnsignedInteger(b[2]) << 8) | b[3]));
        break;
    case 's':
        if (!ReadExact(self, b, 2))
            return sq_throwerror(v, "io error");
        sq_pushinteger(v, SQInteger(int16_t(uint16_t((b[0] << 8) | b[1]))));
        break;
    case 'w':
        if (!ReadExact(self, b, 2))
            return sq_throwerror(v, "io error");
        sq_pushinteger(v, SQInteger((b[0] << 8) | b[1]));
        break;
    case 'c':
        if (!ReadExact(self, b, 1))
            return sq_throwerror(v, "io error");
        sq_pushinteger(v, SQInteger(int8_t(b[0])));
        break;
    case 'b':
        if (!ReadExact(self, b, 1))
            return sq_throwerror(v, "io error");
        sq_pushinteger(v, SQInteger(b[0]));
        break;
    case 'f':
    {
        if (!ReadExact(self, b, 4))
            return sq_throwerror(v, "io error");
        ToBig(b, 4);
        float f;
        std::memcpy(&f, b, 4);
        sq_pushfloat(v, f);
        break;
    }
    case 'd':
    {
        if (!ReadExact(self, b, 8))
            return sq_throwerror(v, "io error");
        ToBig(b, 8);
        double d;
        std::memcpy(&d, b, 8);
        sq_pushfloat(v, SQFloat(d));
        break;
    }
    default:
        return sq_throwerror(v, "invalid format");
    }
    return 1;
}

SQInteger StreamWriteBlob(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQUserPointer data = nullptr;
    if (SQ_FAILED(sqstd_getblob(v, 2, &data)))
        return sq_throwerror(v, "invalid parameter");
    SQInteger size = sqstd_getblobsize(v, 2);
    if (self->Write(data, size) != size)
        return sq_throwerror(v, "io error");
    sq_pushinteger(v, size);
    return 1;
}

SQInteger StreamWriteN(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQInteger format = 0;
    sq_getinteger(v, 3, &format);
    SQInteger i = 0;
    SQFloat f = 0;
    if (sq_gettype(v, 2) == OT_FLOAT)
    {
        sq_getfloat(v, 2, &f);
        i = SQInteger(f);
    }
    else
    {
        sq_getinteger(v, 2, &i);
        f = SQFloat(i);
    }
    unsigned char b[8];
    int n = 0;
    SQUnsignedInteger u = SQUnsignedInteger(i);
    switch (format)
    {
    case 'l':
    {
        unsigned char fill = (i < 0) ? 0xFF : 0;
        b[0] = b[1] = b[2] = b[3] = fill;
        b[4] = u >> 24, b[5] = u >> 16, b[6] = u >> 8, b[7] = u;
        n = 8;
        break;
    }
    case 'i':
        b[0] = u >> 24, b[1] = u >> 16, b[2] = u >> 8, b[3] = u, n = 4;
        break;
    case 's':
    case 'w':
        b[0] = u >> 8, b[1] = u, n = 2;
        break;
    case 'c':
    case 'b':
        b[0] = u, n = 1;
        break;
    case 'f':
        std::memcpy(b, &f, 4), ToBig(b, 4), n = 4;
        break;
    case 'd':
    {
        double d = f;
        std::memcpy(b, &d, 8);
        ToBig(b, 8);
        n = 8;
        break;
    }
    default:
        return sq_throwerror(v, "invalid format");
    }
    if (self->Write(b, n) != n)
        return sq_throwerror(v, "io error");
    return 0;
}

SQInteger StreamSeek(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQInteger offset = 0, origin = SQ_SEEK_SET;
    sq_getinteger(v, 2, &offset);
    if (sq_gettop(v) > 2)
    {
        SQInteger o = 0;
        sq_getinteger(v, 3, &o);
        switch (o)
        {
        case 'b':
            origin = SQ_SEEK_SET;
            break;
        case 'c':
            origin = SQ_SEEK_CUR;
            break;
        case 'e':
            origin = SQ_SEEK_END;
            break;
        default:
            return sq_throwerror(v, "invalid origin");
        }
    }
    sq_pushinteger(v, self->Seek(offset, origin));
    return 1;
}

SQInteger StreamTell(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    sq_pushinteger(v, self->Tell());
    return 1;
}
SQInteger StreamLen(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    sq_pushinteger(v, self->Len());
    return 1;
}
SQInteger StreamFlush(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    sq_pushinteger(v, self->Flush() == 0 ? 1 : 0);
    return 1;
}
SQInteger StreamEOS(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    sq_pushinteger(v, self->EOS() ? 1 : 0);
    return 1;
}

const SQRegFunction kStreamMethods[] = {{"readblob", StreamReadBlob, 2, "xn"},
                                        {"readn", StreamReadN, 2, "xn"},
                                        {"writeblob", StreamWriteBlob, -2, "xx"},
                                        {"writen", StreamWriteN, 3, "xnn"},
                                        {"seek", StreamSeek, -2, "xnn"},
                                        {"tell", StreamTell, 1, "x"},
                                        {"len", StreamLen, 1, "x"},
                                        {"eos", StreamEOS, 1, "x"},
                                        {"flush", StreamFlush, 1, "x"},
                                        {nullptr, nullptr, 0, nullptr}};

SQRESULT AddFunctions(HSQUIRRELVM v, const SQRegFunction* fns, SQBool bstatic)
{
    for (const SQRegFunction* f = fns; f && f->name; f++)
    {
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        if (SQ_FAILED(sq_setparamscheck(v, f->nparamscheck, f->typemask)) ||
            SQ_FAILED(sq_setnativeclosurename(v, -1, f->name)) || SQ_FAILED(sq_newslot(v, -3, bstatic)))
            return SQ_ERROR;
    }
    return SQ_OK;
}

} // namespace

SQRESULT sqstd_pushregistered(HSQUIRRELVM v, const SQChar* regName)
{
    SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, regName, -1);
    if (SQ_FAILED(sq_rawget(v, -2)) || sq_gettype(v, -1) != OT_CLASS)
    {
        sq_settop(v, top);
        return sq_throwerror(v, "class not registered");
    }
    sq_remove(v, -2);
    return SQ_OK;
}

SQRESULT sqstd_pushstreamclass(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    if (SQ_SUCCEEDED(sqstd_pushregistered(v, "std_stream")))
        return SQ_OK;
    sq_reseterror(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, "std_stream", -1);
    if (SQ_FAILED(sq_newclass(v, SQFalse)) || SQ_FAILED(sq_settypetag(v, -1, &sqstd_stream_tag)) ||
        SQ_FAILED(AddFunctions(v, kStreamMethods, SQFalse)) || SQ_FAILED(sq_newslot(v, -3, SQFalse)))
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_settop(v, top);
    return sqstd_pushregistered(v, "std_stream");
}

SQRESULT sqstd_declarestreamclass(HSQUIRRELVM v, const SQChar* regName, const SQChar* name, const void* tag,
                                  const SQRegFunction* methods, const SQRegFunction* globals)
{
    SQInteger top = sq_gettop(v);
    if (sq_gettype(v, -1) != OT_TABLE)
        return sq_throwerror(v, "table expected");
    if (SQ_FAILED(sqstd_pushstreamclass(v)))
        return SQ_ERROR;
    // registry[regName] = class extends std_stream
    sq_pushregistrytable(v);
    sq_pushstring(v, regName, -1);
    sq_push(v, -3);
    if (SQ_FAILED(sq_newclass(v, SQTrue)) || SQ_FAILED(sq_settypetag(v, -1, const_cast<void*>(tag))) ||
        SQ_FAILED(AddFunctions(v, methods, SQFalse)))
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_pushstring(v, name, -1); // the script-visible name, in the target table
    sq_push(v, -2);
    if (SQ_FAILED(sq_newslot(v, top, SQFalse)) || SQ_FAILED(sq_newslot(v, -3, SQFalse)))
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    sq_settop(v, top);
    if (SQ_FAILED(AddFunctions(v, globals, SQFalse)))
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    return SQ_OK;
}
