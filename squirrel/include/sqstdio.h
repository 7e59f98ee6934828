// Squirrel standard library: files.
//
// Scripts reach files only inside the data folder the host sets with
// sqstd_setdatafolder: their paths are relative to it, and absolute paths,
// ".." components and links leading out of it are refused. Until a folder is
// set, scripts can open no file at all. The host's own calls (sqstd_fopen,
// sqstd_loadfile, sqstd_dofile) take paths as given.
#ifndef SQUIRREL_SQSTDIO_H
#define SQUIRREL_SQSTDIO_H

#include "squirrel/include/squirrel.h"

#ifdef __cplusplus
extern "C"
{
#endif

    typedef void* SQFILE;

/* Origins of sqstd_fseek. */
#define SQ_SEEK_CUR 0
#define SQ_SEEK_END 1
#define SQ_SEEK_SET 2

    SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode);
    SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
    SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
    SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin);
    SQInteger sqstd_ftell(SQFILE file);
    SQInteger sqstd_fflush(SQFILE file);
    SQInteger sqstd_fclose(SQFILE file);
    SQInteger sqstd_feof(SQFILE file);

    /* Pushes a "file" instance for an open file; with own the instance closes
       it when released. */
    SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own);
    SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file);

    /* Compiles a script file and pushes the closure. */
    SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror);
    /* Compiles and runs a script file with the value on top of the stack as
       `this`; with retval the result is pushed. */
    SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror);

    /* Sets the folder scripts may open files in (null: none). */
    void sqstd_setdatafolder(const SQChar* folder);

    /* Registers the class "file" and the functions loadfile and dofile in the
       table on top of the stack. Files have the stream methods (readn,
       writen, readblob, writeblob, seek, tell, len, eos, flush) and close(),
       which closes the file before the object goes. */
    SQRESULT sqstd_register_iolib(HSQUIRRELVM v);

#ifdef __cplusplus
}
#endif

#endif
