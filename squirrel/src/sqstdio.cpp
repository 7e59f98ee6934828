// Files for scripts, confined to the host's data folder.
#include "squirrel/include/sqstdio.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "squirrel/src/sqstdstream.h"

namespace
{

std::string g_dataFolder; // empty: scripts open nothing

class SQFileStream final : public SQStream
{
public:
    SQFileStream(SQFILE f, bool owns) : _handle(f), _owns(owns) {}
    ~SQFileStream() override { Close(); }
    void Close()
    {
        if (_handle && _owns)
            sqstd_fclose(_handle);
        _handle = nullptr;
        _owns = false;
    }
    SQInteger Read(void* buffer, SQInteger size) override { return sqstd_fread(buffer, 1, size, _handle); }
    SQInteger Write(const void* buffer, SQInteger size) override
    {
        return sqstd_fwrite(const_cast<void*>(buffer), 1, size, _handle);
    }
    SQInteger Flush() override { return sqstd_fflush(_handle); }
    SQInteger Tell() override { return sqstd_ftell(_handle); }
    SQInteger Len() override
    {
        SQInteger prev = Tell();
        sqstd_fseek(_handle, 0, SQ_SEEK_END);
        SQInteger size = Tell();
        sqstd_fseek(_handle, prev, SQ_SEEK_SET);
        return size;
    }
    SQInteger Seek(SQInteger offset, SQInteger origin) override
    {
        return sqstd_fseek(_handle, offset, origin);
    }
    bool IsValid() override { return _handle != nullptr; }
    bool EOS() override { return Tell() >= Len(); }
    SQFILE Handle() { return _handle; }

private:
    SQFILE _handle;
    bool _owns;
};

SQInteger ReleaseFile(SQUserPointer p, SQInteger)
{
    auto* f = static_cast<SQFileStream*>(p);
    f->~SQFileStream();
    sqstd_free(f, sizeof(SQFileStream));
    return 1;
}

// Resolves a script's path inside the data folder: relative, without ".."
// components, and (after following links) still inside the folder. When the
// file does not exist yet (creating it), its folder must be inside.
bool ResolveConfined(const char* path, bool mayCreate, std::string& out)
{
    if (g_dataFolder.empty() || !path || !*path || path[0] == '/')
        return false;
    if (std::strchr(path, '\\'))
        return false;
    for (const char* p = path; *p;)
    {
        const char* e = std::strchr(p, '/');
        size_t n = e ? size_t(e - p) : std::strlen(p);
        if (n == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p += n;
        if (*p == '/')
            p++;
    }
    char root[PATH_MAX];
    if (!realpath(g_dataFolder.c_str(), root))
        return false;
    std::string prefix = std::string(root) + "/";
    std::string full = prefix + path;
    char real[PATH_MAX];
    if (realpath(full.c_str(), real))
    {
        if (std::strncmp(real, prefix.c_str(), prefix.size()) != 0)
            return false;
        struct stat st;
        if (stat(real, &st) != 0 || !S_ISREG(st.st_mode))
            return false; // files only
        out = real;
        return true;
    }
    if (!mayCreate)
        return false;
    size_t slash = full.find_last_of('/');
    std::string dir = full.substr(0, slash), base = full.substr(slash + 1);
    if (base.empty() || base == ".")
        return false;
    if (!realpath(dir.c_str(), real))
        return false;
    std::string rd = std::string(real) + "/";
    if (rd.compare(0, prefix.size(), prefix) != 0)
        return false;
    out = rd + base;
    return true;
}

bool ValidMode(const char* mode)
{
    static const char* const kModes[] = {"r",   "rb", "w",   "wb",  "a",  "ab",  "r+", "rb+",
                                         "r+b", "w+", "wb+", "w+b", "a+", "ab+", "a+b"};
    for (const char* m : kModes)
        if (std::strcmp(m, mode) == 0)
            return true;
    return false;
}

SQInteger FileConstructor(HSQUIRRELVM v)
{
    SQFILE handle = nullptr;
    bool owns = true;
    if (sq_gettype(v, 2) == OT_STRING)
    {
        const SQChar* name = nullptr;
        const SQChar* mode = "r";
        sq_getstring(v, 2, &name);
        if (sq_gettop(v) > 2 && SQ_FAILED(sq_getstring(v, 3, &mode)))
            return sq_throwerror(v, "invalid mode");
        if (!ValidMode(mode))
            return sq_throwerror(v, "invalid mode");
        std::string path;
        if (!ResolveConfined(name, mode[0] != 'r' || std::strchr(mode, '+'), path))
            return sq_throwerror(v, "cannot open file");
        handle = sqstd_fopen(path.c_str(), mode);
        if (!handle)
            return sq_throwerror(v, "cannot open file");
    }
    else if (sq_gettype(v, 2) == OT_USERPOINTER)
    {
        // a handle given by the host through sqstd_createfile
        SQUserPointer p = nullptr;
        sq_getuserpointer(v, 2, &p);
        handle = p;
        SQBool own = SQFalse;
        if (sq_gettop(v) > 2)
            sq_getbool(v, 3, &own);
        owns = own != 0;
    }
    else
    {
        return sq_throwerror(v, "wrong parameter");
    }
    void* mem = sqstd_malloc(sizeof(SQFileStream));
    if (!mem)
    {
        if (owns)
            sqstd_fclose(handle);
        return sq_throwerror(v, "out of memory");
    }
    auto* f = new (mem) SQFileStream(handle, owns);
    sq_setinstanceup(v, 1, f);
    sq_setreleasehook(v, 1, ReleaseFile);
    return 0;
}

SQInteger FileClose(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_SUCCEEDED(sq_getinstanceup(v, 1, &p, &sqstd_file_tag)) && p)
        static_cast<SQFileStream*>(p)->Close();
    return 0;
}

const SQRegFunction kFileMethods[] = {
    {"constructor", FileConstructor, -2, "x"}, {"close", FileClose, 1, "x"}, {nullptr, nullptr, 0, nullptr}};

SQRESULT LoadFileInto(HSQUIRRELVM v, const char* path, const SQChar* sourcename, bool printerror)
{
    SQFILE f = sqstd_fopen(path, "rb");
    if (!f)
        return sq_throwerror(v, "cannot open the file");
    sqstd_fseek(f, 0, SQ_SEEK_END);
    SQInteger size = sqstd_ftell(f);
    sqstd_fseek(f, 0, SQ_SEEK_SET);
    if (size < 0)
    {
        sqstd_fclose(f);
        return sq_throwerror(v, "cannot read the file");
    }
    auto* buf = static_cast<char*>(sqstd_malloc(size + 1));
    if (!buf)
    {
        sqstd_fclose(f);
        return sq_throwerror(v, "out of memory");
    }
    SQInteger got = sqstd_fread(buf, 1, size, f);
    sqstd_fclose(f);
    if (got != size)
    {
        sqstd_free(buf, size + 1);
        return sq_throwerror(v, "cannot read the file");
    }
    const char* text = buf;
    SQInteger len = size;
    if (len >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        text += 3, len -= 3;
    SQRESULT r;
    if (len >= 2 && static_cast<unsigned char>(text[0]) == 0xFA &&
        static_cast<unsigned char>(text[1]) == 0xFA)
        r = sq_throwerror(v, "compiled scripts are not supported");
    else
        r = sq_compilebuffer(v, text, len, sourcename, printerror);
    sqstd_free(buf, size + 1);
    return r;
}

SQRESULT DoFile(HSQUIRRELVM v, const char* path, const SQChar* sourcename, SQBool retval, SQBool printerror)
{
    if (SQ_FAILED(LoadFileInto(v, path, sourcename, printerror != 0)))
        return SQ_ERROR;
    sq_push(v, -2); // `this`
    if (SQ_SUCCEEDED(sq_call(v, 1, retval, SQTrue)))
    {
        sq_remove(v, retval ? -2 : -1);
        return SQ_OK;
    }
    sq_pop(v, 1);
    return SQ_ERROR;
}

SQInteger ScriptLoadFile(HSQUIRRELVM v)
{
    const SQChar* name = nullptr;
    sq_getstring(v, 2, &name);
    SQBool printerror = SQFalse;
    if (sq_gettop(v) > 2)
        sq_getbool(v, 3, &printerror);
    std::string path;
    if (!ResolveConfined(name, false, path))
        return sq_throwerror(v, "cannot open the file");
    if (SQ_FAILED(LoadFileInto(v, path.c_str(), name, printerror != 0)))
        return SQ_ERROR;
    return 1;
}

SQInteger ScriptDoFile(HSQUIRRELVM v)
{
    const SQChar* name = nullptr;
    sq_getstring(v, 2, &name);
    SQBool printerror = SQFalse;
    if (sq_gettop(v) > 2)
        sq_getbool(v, 3, &printerror);
    std::string path;
    if (!ResolveConfined(name, false, path))
        return sq_throwerror(v, "cannot open the file");
    sq_push(v, 1); // the caller's `this`
    if (SQ_FAILED(DoFile(v, path.c_str(), name, SQTrue, printerror)))
        return SQ_ERROR;
    return 1;
}

const SQRegFunction kIoGlobals[] = {{"loadfile", ScriptLoadFile, -2, ".sb"},
                                    {"dofile", ScriptDoFile, -2, ".sb"},
                                    {nullptr, nullptr, 0, nullptr}};

} // namespace

extern "C"
{

    SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode)
    {
        return std::fopen(filename, mode);
    }
    SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
    {
        if (size <= 0 || count < 0)
            return 0;
        return SQInteger(std::fread(buffer, size_t(size), size_t(count), static_cast<FILE*>(file)));
    }
    SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
    {
        if (size <= 0 || count < 0)
            return 0;
        return SQInteger(std::fwrite(buffer, size_t(size), size_t(count), static_cast<FILE*>(file)));
    }
    SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin)
    {
        int o = origin == SQ_SEEK_SET ? SEEK_SET : origin == SQ_SEEK_CUR ? SEEK_CUR : SEEK_END;
        return std::fseek(static_cast<FILE*>(file), long(offset), o);
    }
    SQInteger sqstd_ftell(SQFILE file)
    {
        long p = std::ftell(static_cast<FILE*>(file));
        return (p < 0 || p > INT_MAX) ? -1 : SQInteger(p);
    }
    SQInteger sqstd_fflush(SQFILE file)
    {
        return std::fflush(static_cast<FILE*>(file));
    }
    SQInteger sqstd_fclose(SQFILE file)
    {
        return std::fclose(static_cast<FILE*>(file));
    }
    SQInteger sqstd_feof(SQFILE file)
    {
        return std::feof(static_cast<FILE*>(file));
    }

    void sqstd_setdatafolder(const SQChar* folder)
    {
        g_dataFolder = folder ? folder : "";
    }

    SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own)
    {
        SQInteger top = sq_gettop(v);
        if (SQ_FAILED(sqstd_pushregistered(v, "std_file")))
            return SQ_ERROR;
        sq_pushroottable(v);
        sq_pushuserpointer(v, file);
        sq_pushbool(v, own);
        if (SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse)))
        {
            sq_remove(v, -2);
            return SQ_OK;
        }
        sq_settop(v, top);
        return SQ_ERROR;
    }

    SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file)
    {
        SQUserPointer p = nullptr;
        if (SQ_FAILED(sq_getinstanceup(v, idx, &p, &sqstd_file_tag)) || !p)
            return sq_throwerror(v, "not a file");
        *file = static_cast<SQFileStream*>(p)->Handle();
        return SQ_OK;
    }

    SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror)
    {
        return LoadFileInto(v, filename, filename, printerror != 0);
    }

    SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror)
    {
        return DoFile(v, filename, filename, retval, printerror);
    }

    SQRESULT sqstd_register_iolib(HSQUIRRELVM v)
    {
        return sqstd_declarestreamclass(v, "std_file", "file", &sqstd_file_tag, kFileMethods, kIoGlobals);
    }

} // extern "C"
