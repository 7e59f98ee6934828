// sq: runs one Squirrel script from the command line.
//
//   sq FILE.nut [ARGS...]
//
// The arguments after the script reach it as the root table's ARGS, an array
// of strings (empty without arguments): ARGS[0] is the first one.
// What the script prints goes to standard output. Compile errors, and
// runtime errors with the call stack and locals (the standard error
// handlers), go to standard error, and the exit status is 1; a missing
// argument or an unreadable script gives status 2. Scripts have the blob and
// io libraries; the io library opens files only inside the folder the script
// is in.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "squirrel/include/sqstdaux.h"
#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"
#include "squirrel/include/squirrel.h"

namespace
{

// The machine's print function is its diagnostics channel: the error
// handlers and the compiler report through it.
void PrintToStderr(HSQUIRRELVM, const SQChar* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}

// The script's print(x): x as text (its _tostring for objects) on standard
// output.
SQInteger PrintToStdout(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_tostring(v, 2)))
        return SQ_ERROR;
    const SQChar* text = "";
    sq_getstring(v, -1, &text);
    std::fwrite(text, 1, size_t(sq_getsize(v, -1)), stdout);
    return 0;
}

bool InstallLibraries(HSQUIRRELVM v, int argc, char** argv)
{
    sq_setprintfunc(v, PrintToStderr);
    sqstd_seterrorhandlers(v);
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sqstd_register_bloblib(v)) && SQ_SUCCEEDED(sqstd_register_iolib(v));
    sq_pushstring(v, "print", -1);
    sq_newclosure(v, PrintToStdout, 0);
    ok = ok && SQ_SUCCEEDED(sq_setparamscheck(v, 2, nullptr)) && SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse));
    sq_pushstring(v, "ARGS", -1);
    sq_newarray(v, 0);
    for (int i = 0; i < argc && ok; i++)
    {
        sq_pushstring(v, argv[i], -1);
        ok = SQ_SUCCEEDED(sq_arrayappend(v, -2));
    }
    ok = ok && SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse));
    sq_settop(v, 0);
    return ok;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: sq FILE.nut [ARGS...]\n");
        return 2;
    }
    char resolved[PATH_MAX];
    std::FILE* probe = std::fopen(argv[1], "rb");
    if (!probe || !realpath(argv[1], resolved))
    {
        if (probe)
            std::fclose(probe);
        std::fprintf(stderr, "sq: cannot open %s\n", argv[1]);
        return 2;
    }
    std::fclose(probe);
    std::string script = resolved;

    HSQUIRRELVM v = sq_open(1024);
    if (!v || !InstallLibraries(v, argc - 2, argv + 2))
    {
        std::fprintf(stderr, "sq: out of memory\n");
        if (v)
            sq_close(v);
        return 2;
    }
    sqstd_setdatafolder(FolderOf(script).c_str());
    sq_pushroottable(v);
    // the handlers have reported a failure by the time this returns
    bool ok = SQ_SUCCEEDED(sqstd_dofile(v, script.c_str(), SQFalse, SQTrue));
    std::fflush(stdout);
    sq_close(v);
    sqstd_setdatafolder(nullptr);
    return ok ? 0 : 1;
}
