#pragma once
// What the file system tells the systems above it. The error screen and the
// renderer load their own files through the file system, so it may not call
// them: the application connects them here at start-up.
//
// "disc error": a transfer met a drive error. The hook shows the error
// screen until the drive recovers; the read then goes on, as it does
// (polling the drive) when nothing is connected.
// "blocking read": a read that holds up the frame begins or ends. The hook
// tells the renderer that loading work is going on; reads nest.

struct kFileSystemHooks
{
    void (*discError)() = nullptr;
    void (*blockingReadBegin)() = nullptr;
    void (*blockingReadEnd)() = nullptr;

    // Replaces the connected hooks; a default-made set disconnects them.
    static void connect(const kFileSystemHooks& hooks);
    static const kFileSystemHooks& connected();

    // Reports a drive error to the connected hook, if any.
    static void reportDiscError();
};

// Reports a blocking read for its lifetime.
class kFileSystemBlockingRead
{
public:
    kFileSystemBlockingRead();
    ~kFileSystemBlockingRead();
    kFileSystemBlockingRead(const kFileSystemBlockingRead&) = delete;
    kFileSystemBlockingRead& operator=(const kFileSystemBlockingRead&) = delete;

private:
    // The hook that was told of the start is the one told of the end, even
    // if the hooks are replaced in between.
    void (*m_end)() = nullptr;
};
