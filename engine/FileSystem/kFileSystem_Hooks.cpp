/*
 * Keeps one program-wide set of hooks, all null at first, and calls through it, skipping those
 * that are null.
 */
#include "engine/FileSystem/kFileSystem_Hooks.h"

namespace
{
kFileSystemHooks s_fileSystemHooks;
} // namespace

void kFileSystemHooks::connect(const kFileSystemHooks& hooks) { s_fileSystemHooks = hooks; }

const kFileSystemHooks& kFileSystemHooks::connected() { return s_fileSystemHooks; }

void kFileSystemHooks::reportDiscError()
{
    if (s_fileSystemHooks.discError)
        s_fileSystemHooks.discError();
}

kFileSystemBlockingRead::kFileSystemBlockingRead()
{
    if (s_fileSystemHooks.blockingReadBegin)
    {
        s_fileSystemHooks.blockingReadBegin();
        // Without a begin hook m_end stays null, so an end hook connected alone is not called.
        m_end = s_fileSystemHooks.blockingReadEnd;
    }
}

kFileSystemBlockingRead::~kFileSystemBlockingRead()
{
    if (m_end)
        m_end();
}
