#pragma once
// The console's flash memory (NAND), as far as one title's own save area
// goes: a flat folder of small files on the host.
//
// Where: $QUORVEL_SAVE_DIR; otherwise $XDG_DATA_HOME/quorvel/nand; otherwise
// ~/.local/share/quorvel/nand (tests set a temporary folder with
// nandSetFolder). nandInit creates it.
//
// What a backend provides: both backends share this save area; the sim
// backend's folder, limits, injected faults and statistics are in
// plNand_Sim.h.
//
// Names: the game names files, never paths. A name has 1 to 12 printable
// ASCII characters, no "/" or "\", and does not start with "." (names that
// start with "." belong to the layer's own temporary files); anything else
// is refused with NAND_ERROR_INVALID, so nothing the game passes can reach
// outside the folder. Files are opened without following symbolic links.
//
// Room: space is counted in 16 KB blocks (a file of n bytes takes
// ceil(n / 16384) blocks) and entries (one per file). The title's area has a
// quota of blocks and entries (16 MB and 32 files); the whole memory has its own free blocks and
// entries, which the title's files use up as well. Writes beyond either
// answer NAND_ERROR_NO_SPACE, creations beyond the entries
// NAND_ERROR_NO_ENTRIES.
//
// Safe writes: nandOpenForSafeWriting opens an existing file for writing;
// the bytes go to a temporary file beside it (the new content starts empty
// and replaces the old one as a whole), which nandCommit flushes and renames
// over the file. Until the commit the previous file is untouched, so a
// failed write, a close without commit, a crash or a kill all leave the
// previous file readable; temporary files left behind by a crash are removed
// by the next nandInit.
//
// Every call answers a NandResult (or, for reads and writes, the count of
// bytes transferred). Everything runs on the calling thread and is done when
// the call returns.
#include <cstdint>

namespace pl
{

enum NandResult : std::int32_t
{
    NAND_OK = 0,
    NAND_ERROR_ACCESS = -1,          // the host refused (permissions, not a regular file...)
    NAND_ERROR_CORRUPT = -4,         // the file's data cannot be trusted
    NAND_ERROR_IO = -5,              // a transfer failed part-way
    NAND_ERROR_EXISTS = -6,          // creating a file that exists
    NAND_ERROR_INVALID = -8,         // a bad name or argument, or a handle that is not open
    NAND_ERROR_NO_SPACE = -9,        // not enough blocks
    NAND_ERROR_NO_ENTRIES = -10,     // not enough file entries
    NAND_ERROR_NOT_FOUND = -12,      // no such file
    NAND_ERROR_NOT_INITIALISED = -13 // nandInit has not succeeded
};

constexpr std::uint32_t NAND_BLOCK_SIZE = 16384;
constexpr std::uint32_t NAND_NAME_MAX = 12; // characters of a name, without the NUL

// Bits of nandCheckRoom's answer: what would not fit.
constexpr std::uint32_t NAND_ROOM_AREA_BLOCKS = 0x1;
constexpr std::uint32_t NAND_ROOM_AREA_ENTRIES = 0x2;
constexpr std::uint32_t NAND_ROOM_MEMORY_BLOCKS = 0x4;
constexpr std::uint32_t NAND_ROOM_MEMORY_ENTRIES = 0x8;

// Blocks taken by a file of `bytes` bytes.
constexpr std::uint64_t nandBlocksFor(std::uint64_t bytes)
{
    return (bytes + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE;
}

// An open file, owned by the caller. Closed: descriptor -1.
struct NandFile
{
    int descriptor = -1;
    bool safeWrite = false;
    std::uint32_t position = 0;
    char name[NAND_NAME_MAX + 1] = {};
};

// Creates the folder with its parents and removes temporary files left by
// an interrupted write. NAND_ERROR_ACCESS when the folder cannot be made.
std::int32_t nandInit();

// What the title may still use: the smaller of the area's and the memory's
// free blocks and entries.
std::int32_t nandGetFreeSpace(std::uint32_t* blocks, std::uint32_t* entries);
// Whether `blocks` more blocks and `entries` more files would fit: answer 0,
// or the NAND_ROOM_ bits of what would not.
std::int32_t nandCheckRoom(std::uint32_t blocks, std::uint32_t entries, std::uint32_t* answer);

// The files of the folder, sorted by name. With names null, *count becomes
// the number of files; otherwise at most *count names are written to names
// one after the other, each with its NUL, and *count becomes the number
// written. Host files whose names the game could not use are not listed.
std::int32_t nandListFiles(char* names, std::uint32_t* count);

// An empty file; NAND_ERROR_EXISTS when there is one.
std::int32_t nandCreateFile(const char* name);
std::int32_t nandDeleteFile(const char* name);

std::int32_t nandOpenForReading(const char* name, NandFile* file);
// The file must exist (nandCreateFile first).
std::int32_t nandOpenForSafeWriting(const char* name, NandFile* file);
// Bytes transferred (a read stops at the end of the file), or an error.
std::int32_t nandRead(NandFile* file, void* buffer, std::uint32_t length);
std::int32_t nandWrite(NandFile* file, const void* data, std::uint32_t length);
std::int32_t nandGetLength(NandFile* file, std::uint32_t* length);
// Makes a safe write's bytes the file's content and closes the handle. On a
// failure the handle is closed too and the previous file stays as it was.
std::int32_t nandCommit(NandFile* file);
// Closes the handle; a safe write is abandoned (the previous file stays).
std::int32_t nandClose(NandFile* file);

} // namespace pl
