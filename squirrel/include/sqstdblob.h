// Squirrel standard library: blobs (growable byte buffers usable as streams).
#ifndef SQUIRREL_SQSTDBLOB_H
#define SQUIRREL_SQSTDBLOB_H

#include "squirrel/include/squirrel.h"

#ifdef __cplusplus
extern "C"
{
#endif

    /* Pushes a new blob of size bytes (zeroed); answers its data or null (an
       error, nothing pushed). */
    SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size);
    /* The data of the blob at idx; an error when it is not a blob. */
    SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr);
    /* The size of the blob at idx; -1 when it is not a blob. */
    SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx);
    /* Registers the class "blob" and the functions casti2f, castf2i, swap2,
       swap4 and swapfloat in the table on top of the stack. */
    SQRESULT sqstd_register_bloblib(HSQUIRRELVM v);

#ifdef __cplusplus
}
#endif

#endif
