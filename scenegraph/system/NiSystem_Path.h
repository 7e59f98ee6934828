#pragma once
// Paths: splitting a path into its parts and building it back, normalising
// separators, and the places where a file named inside a scene file (an
// external texture) may lie. Path parts come from data, so every part is
// copied with bounds: a part that does not fit its field is cut and the
// name is marked incomplete.
#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiFilename : public NiMemObject
{
public:
    static constexpr unsigned int FIELD_SIZE = 256;
    static constexpr unsigned int DRIVE_SIZE = 3;

    // Splits path: drive ("C:"), directory with its final separator, file
    // name, extension with its dot. The platform sub-directory starts empty.
    explicit NiFilename(const char* path);

    // Builds drive, directory, platform sub-directory, file name and
    // extension into buffer; false (nothing written) when buffer is null or
    // too small.
    bool GetFullPath(char* buffer, unsigned int size) const;

    // Each answers false (and leaves the part cut to its field) when the
    // text does not fit.
    bool SetDrive(const char* text);
    bool SetDir(const char* text);
    bool SetFilename(const char* text);
    bool SetExt(const char* text);
    bool SetPlatformSubDir(const char* text);

    const char* GetDrive() const { return m_acDrive; }
    const char* GetDir() const { return m_acDir; }
    const char* GetFilename() const { return m_acFname; }
    const char* GetExt() const { return m_acExt; }
    const char* GetPlatformSubDir() const { return m_acPlatformSubDir; }
    // False when some part of the split path did not fit its field.
    bool IsComplete() const { return m_bComplete; }

private:
    void Splitpath(const char* path);
    bool Makepath(char* buffer, unsigned int size) const;

    char m_acDir[FIELD_SIZE];
    char m_acDrive[DRIVE_SIZE];
    char m_acExt[FIELD_SIZE];
    char m_acFname[FIELD_SIZE];
    char m_acPlatformSubDir[FIELD_SIZE];
    bool m_bComplete = true;
};

class NiPath
{
public:
    // Backslashes become slashes and repeated separators collapse to one,
    // except at the very start (a "//server" prefix survives). True when the
    // text changed.
    static bool Standardize(char* path);
};

class NiSearchPath : public NiMemObject
{
public:
    static constexpr unsigned int PATH_SIZE = 1024;

    NiSearchPath();
    virtual ~NiSearchPath() = default;

    // The file being looked for (cut to 1023 characters), standardised.
    void SetFilePath(const char* path);
    // The file that names it; the reference path is that file's directory.
    void SetReferencePath(const char* path);
    const char* GetFilePath() const { return m_acFilePath; }
    const char* GetReferencePath() const { return m_acReferencePath; }

    virtual void Reset() { m_iNextPath = 0; }
    // The next place to look, in order: the file path as given; its file
    // name alone; the reference path with the file path's directory below
    // it; the reference path with the file name. False when none is left, or
    // when the candidate did not fit the buffer or a path field (nothing
    // usable was written then; the candidate still counts as given).
    virtual bool GetNextSearchPath(char* buffer, unsigned int size);

private:
    int m_iNextPath;
    char m_acFilePath[PATH_SIZE];
    char m_acReferencePath[PATH_SIZE];
};
