// The io library: the class "file" (a stream over a C file) and loadfile and
// dofile, with every path a script names confined to the host's data folder.
//
// Limitations:
// [ ] compiled (bytecode) scripts: they are refused
// [ ] `writeclosuretofile`: the I/O library
// [ ] stdin, stdout and stderr objects for scripts: the I/O library
// [ ] a link swapped into the folder between checking a path and opening it: not caught
#include "squirrel/include/sqstdio.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Host/plHost_Files.h"
#include "squirrel/src/sqstdstream.h"

namespace
{

using sqstd::Stream;

std::string g_dataFolder; // empty: scripts may open nothing

// --- confining paths -------------------------------------------------------------------

// The host path of a script's path inside the data folder, after following
// links: an existing regular file, or (when creating) a new name in a folder
// inside. Empty when the path is refused. The check is the platform's, the
// same one the disc folder goes through; script paths keep the host's letter
// case.
std::string ConfinedPath(const char* requested, bool creating)
{
    if (g_dataFolder.empty() || !requested)
        return {};
    // Scripts may write "./name" for a name of the data folder itself.
    std::string relative = requested;
    while (relative.compare(0, 2, "./") == 0)
        relative.erase(0, 2);
    std::string hostPath;
    if (!pl::hostConfinedPath(g_dataFolder, relative, false, creating, hostPath))
        return {};
    return hostPath;
}

// fopen modes: r, w or a, then at most one 'b' and one '+' in either order.
bool IsValidMode(const char* mode)
{
    if (!mode || !mode[0] || !std::strchr("rwa", mode[0]))
        return false;
    bool binary = false, update = false;
    for (const char* c = mode + 1; *c; c++)
    {
        bool& seen = *c == 'b' ? binary : update;
        if ((*c != 'b' && *c != '+') || seen)
            return false;
        seen = true;
    }
    return true;
}

// --- the file stream -----------------------------------------------------------------

class FileStream final : public Stream
{
public:
    FileStream(SQFILE file, bool owned) : _file(file), _owned(owned) {}
    ~FileStream() override { Close(); }

    void Close()
    {
        if (_file && _owned)
            sqstd_fclose(_file);
        _file = nullptr;
    }
    SQFILE File() { return _file; }

    SQInteger Read(void* into, SQInteger bytes) override { return sqstd_fread(into, 1, bytes, _file); }
    SQInteger Write(const void* from, SQInteger bytes) override
    {
        return sqstd_fwrite(const_cast<void*>(from), 1, bytes, _file);
    }
    bool Flush() override { return sqstd_fflush(_file) == 0; }
    SQInteger Tell() override { return sqstd_ftell(_file); }
    SQInteger Length() override
    {
        SQInteger here = Tell();
        if (here < 0 || sqstd_fseek(_file, 0, SQ_SEEK_END) != 0)
            return -1;
        SQInteger end = Tell();
        sqstd_fseek(_file, here, SQ_SEEK_SET);
        return end;
    }
    bool Seek(SQInteger offset, SQInteger origin) override { return sqstd_fseek(_file, offset, origin) == 0; }
    bool Open() override { return _file != nullptr; }

private:
    SQFILE _file;
    bool _owned;
};

SQInteger ReleaseFile(SQUserPointer p, SQInteger)
{
    if (p)
        sqstd::Destroy(static_cast<FileStream*>(static_cast<Stream*>(p)));
    return 1;
}

extern const sqstd::ClassSpec kFileClass;

// file(path, [mode]): opens a file of the data folder ("r" by default).
SQInteger FileConstructor(HSQUIRRELVM v)
{
    if (SQ_FAILED(sqstd::RefuseSecondConstruction(v, 1)))
        return SQ_ERROR;
    const SQChar* path = nullptr;
    const SQChar* mode = "r";
    sq_getstring(v, 2, &path);
    if (sq_gettop(v) > 2)
        sq_getstring(v, 3, &mode);
    if (!IsValidMode(mode))
        return sq_throwerror(v, "invalid mode");
    bool creating = mode[0] == 'w' || mode[0] == 'a';
    std::string hostPath = ConfinedPath(path, creating);
    SQFILE file = hostPath.empty() ? nullptr : sqstd_fopen(hostPath.c_str(), mode);
    if (!file)
        return sq_throwerror(v, "cannot open file");
    FileStream* stream = sqstd::Make<FileStream>(file, true);
    if (!stream)
    {
        sqstd_fclose(file);
        return sq_throwerror(v, "out of memory");
    }
    sq_setinstanceup(v, 1, static_cast<Stream*>(stream));
    sq_setreleasehook(v, 1, ReleaseFile);
    return 0;
}

// close(): the file is closed now rather than when the object goes;
// closing twice is harmless.
SQInteger FileClose(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_SUCCEEDED(sq_getinstanceup(v, 1, &p, const_cast<void*>(kFileClass.tag))) && p)
        static_cast<FileStream*>(static_cast<Stream*>(p))->Close();
    return 0;
}

const SQRegFunction kFileMethods[] = {
    {"constructor", FileConstructor, -2, "xss"},
    {"close", FileClose, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

const int kFileTag = 0;
const sqstd::ClassSpec kFileClass = {"sqstd.file", &kFileTag, kFileMethods, &sqstd::kStreamClass};

// --- scripts from files ---------------------------------------------------------------

// Feeds the compiler from a file through a small buffer.
struct ScriptReader
{
    explicit ScriptReader(SQFILE f) : file(f) {}

    SQFILE file;
    unsigned char buffer[4096];
    SQInteger length = 0;
    SQInteger next = 0;

    bool Fill()
    {
        length = sqstd_fread(buffer, 1, sizeof buffer, file);
        next = 0;
        return length > 0;
    }
    static SQInteger Next(SQUserPointer self)
    {
        auto* r = static_cast<ScriptReader*>(self);
        if (r->next >= r->length && !r->Fill())
            return 0;
        return r->buffer[r->next++];
    }
};

// Compiles the script at hostPath and pushes its function.
SQRESULT LoadScript(HSQUIRRELVM v, const char* hostPath, const SQChar* sourceName, bool printError)
{
    SQFILE file = sqstd_fopen(hostPath, "rb");
    if (!file)
        return sq_throwerror(v, "cannot open the file");
    ScriptReader reader(file);
    reader.Fill();
    SQRESULT result;
    if (reader.length >= 2 && reader.buffer[0] == 0xFA && reader.buffer[1] == 0xFA)
    {
        result = sq_throwerror(v, "compiled scripts are not supported");
    }
    else
    {
        if (reader.length >= 3 && std::memcmp(reader.buffer, "\xEF\xBB\xBF", 3) == 0)
            reader.next = 3; // a UTF-8 mark is not part of the text
        result = sq_compile(v, ScriptReader::Next, &reader, sourceName, printError ? SQTrue : SQFalse);
    }
    sqstd_fclose(file);
    return result;
}

// Runs the script at hostPath with the value on top as `this` (left there);
// pushes its result when asked.
SQRESULT RunScript(HSQUIRRELVM v, const char* hostPath, const SQChar* sourceName, SQBool retval,
                   bool printError)
{
    if (SQ_FAILED(LoadScript(v, hostPath, sourceName, printError)))
        return SQ_ERROR;
    sq_push(v, -2);
    if (SQ_FAILED(sq_call(v, 1, retval, SQTrue)))
    {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    sq_remove(v, retval ? -2 : -1); // the function
    return SQ_OK;
}

// The confined path and the raise-error flag of loadfile and dofile.
bool ScriptArguments(HSQUIRRELVM v, std::string& hostPath, const SQChar*& name, bool& printError)
{
    sq_getstring(v, 2, &name);
    SQBool flag = SQFalse;
    if (sq_gettop(v) > 2)
        sq_getbool(v, 3, &flag);
    printError = flag != 0;
    hostPath = ConfinedPath(name, false);
    return !hostPath.empty();
}

// loadfile(path, [raiseerror]): the script's function.
SQInteger ScriptLoadFile(HSQUIRRELVM v)
{
    std::string hostPath;
    const SQChar* name = nullptr;
    bool printError = false;
    if (!ScriptArguments(v, hostPath, name, printError))
        return sq_throwerror(v, "cannot open the file");
    return SQ_SUCCEEDED(LoadScript(v, hostPath.c_str(), name, printError)) ? 1 : SQ_ERROR;
}

// dofile(path, [raiseerror]): the script's result, run with the caller's
// `this`.
SQInteger ScriptDoFile(HSQUIRRELVM v)
{
    std::string hostPath;
    const SQChar* name = nullptr;
    bool printError = false;
    if (!ScriptArguments(v, hostPath, name, printError))
        return sq_throwerror(v, "cannot open the file");
    sq_push(v, 1);
    return SQ_SUCCEEDED(RunScript(v, hostPath.c_str(), name, SQTrue, printError)) ? 1 : SQ_ERROR;
}

const SQRegFunction kIoGlobals[] = {
    {"loadfile", ScriptLoadFile, -2, ".sb"},
    {"dofile", ScriptDoFile, -2, ".sb"},
    {nullptr, nullptr, 0, nullptr},
};

int SeekOrigin(SQInteger origin)
{
    switch (origin)
    {
    case SQ_SEEK_CUR:
        return SEEK_CUR;
    case SQ_SEEK_END:
        return SEEK_END;
    default:
        return SEEK_SET;
    }
}

} // namespace

extern "C"
{

    SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode)
    {
        return filename && mode ? pl::hostOpenFile(filename, mode) : nullptr;
    }

    SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
    {
        if (size <= 0 || count <= 0)
            return 0;
        return SQInteger(std::fread(buffer, size_t(size), size_t(count), static_cast<FILE*>(file)));
    }

    SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
    {
        if (size <= 0 || count <= 0)
            return 0;
        return SQInteger(std::fwrite(buffer, size_t(size), size_t(count), static_cast<FILE*>(file)));
    }

    SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin)
    {
        return std::fseek(static_cast<FILE*>(file), long(offset), SeekOrigin(origin));
    }

    SQInteger sqstd_ftell(SQFILE file)
    {
        long at = std::ftell(static_cast<FILE*>(file));
        return (at < 0 || at > INT_MAX) ? -1 : SQInteger(at); // integers are 32 bits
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
        if (!file)
            return sq_throwerror(v, "no file");
        FileStream* stream = sqstd::Make<FileStream>(file, own != 0);
        if (!stream)
        {
            if (own)
                sqstd_fclose(file);
            return sq_throwerror(v, "out of memory");
        }
        return sqstd::PushInstance(v, kFileClass, stream, ReleaseFile);
    }

    SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file)
    {
        auto* stream = static_cast<FileStream*>(sqstd::StreamAt(v, idx, kFileClass));
        if (!stream)
            return SQ_ERROR;
        *file = stream->File();
        return SQ_OK;
    }

    SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror)
    {
        return LoadScript(v, filename, filename, printerror != 0);
    }

    SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror)
    {
        return RunScript(v, filename, filename, retval, printerror != 0);
    }

    SQRESULT sqstd_register_iolib(HSQUIRRELVM v)
    {
        return sqstd::RegisterClass(v, "file", kFileClass, kIoGlobals);
    }

} // extern "C"
