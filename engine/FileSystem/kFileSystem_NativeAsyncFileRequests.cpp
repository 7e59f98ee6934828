/*
 * Starts reads of whole sectors from disc files without waiting and finds their end by polling the
 * drive. A file is opened under a handle, requestAsyncRead takes one of three request slots for a
 * read of it, and pollAsyncReadRequests moves the slot from pending to its final state, which
 * asyncReadCompleted reports once before freeing the slot. No read changes state unless
 * pollAsyncReadRequests is called. kNativeAsyncFile wraps one such read for an owner and keeps its
 * arguments, so that a read which found no free slot can be asked for again on a later poll.
 */
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"

#include "engine/FileSystem/kFileSystem_Hooks.h"
#include "engine/Foundation/kFoundation_TokenPath.h"

kNativeAsyncFileRequestsWii::kNativeAsyncFileRequestsWii()
{
    m_files.reserve(8);
    m_freeFiles.reserve(8);
    m_requests.reserve(8);
    m_freeReads.reserve(8);
}

kNativeAsyncFileRequestsWii::~kNativeAsyncFileRequestsWii()
{
    // The drive may still be writing into callers' buffers through the transfer records, so every
    // active read has to end before anything is closed or freed.
    for (bool pending = true; pending;)
    {
        pollAsyncReadRequests(false);
        pending = false;
        for (kAsyncReadHandle read : m_active)
            pending |= m_requests[read].state == READ_PENDING;
    }
    for (kAsyncFile& f : m_files)
        if (f.entry >= 0)
        {
            pl::discClose(&f.record);
            f.entry = -1;
        }
    for (kFileRequest& r : m_requests)
        if (r.transfer)
        {
            pl::discClose(r.transfer);
            kMemorySystem::get().free(r.transfer);
            r.transfer = nullptr;
        }
}

bool kNativeAsyncFileRequestsWii::initialise()
{
    for (std::int32_t i = 0; i < REQUEST_COUNT; ++i)
        if (!m_requests.add(kFileRequest()) || !m_freeReads.add(i))
            return false;
    return true;
}

// Takes the last freed slot before growing m_files. The path is not compared with files already
// open, so adding it twice gives two handles.
kAsyncFileHandle kNativeAsyncFileRequestsWii::addAsyncFile(const kTokenPath& path)
{
    kAsyncFileHandle handle;
    if (m_freeFiles.getCount() > 0)
    {
        handle = m_freeFiles.tail();
        m_freeFiles.delTail();
    }
    else
    {
        if (!m_files.add(kAsyncFile()))
            return -1;
        handle = m_files.getCount() - 1;
    }
    kAsyncFile& file = m_files[handle];
    const kString text = path.asString('/');
    const std::int32_t entry = pl::discConvertPathToEntry(text.c_str());
    if (entry >= 0 && pl::discFastOpen(entry, &file.record))
    {
        file.entry = entry;
        file.pendingReads = 0;
        file.closeWhenIdle = false;
        return handle;
    }
    // An entry of -1 makes validFile refuse the slot, so the handle can go straight back to the
    // free list.
    file.entry = -1;
    m_freeFiles.add(handle);
    return -1;
}

// Compares disc entries, not spellings, so any path that resolves to the same entry matches. A
// file waiting to close is passed over, since its handle is about to become invalid.
kAsyncFileHandle kNativeAsyncFileRequestsWii::findAsyncFile(const kTokenPath& path) const
{
    const kString text = path.asString('/');
    const std::int32_t entry = pl::discConvertPathToEntry(text.c_str());
    if (entry < 0)
        return -1;
    for (kAsyncFileHandle handle = 0; handle < m_files.getCount(); ++handle)
        if (m_files[handle].entry == entry && !m_files[handle].closeWhenIdle)
            return handle;
    return -1;
}

void kNativeAsyncFileRequestsWii::removeAsyncFile(kAsyncFileHandle file)
{
    if (!validFile(file))
        return;
    if (m_files[file].pendingReads > 0)
        m_files[file].closeWhenIdle = true;
    else
        releaseAsyncFile(file);
}

// Closes at once without looking at pendingReads, so use removeAsyncFile while reads may be
// running: a reused slot starts again at 0 pending reads, and the late decrement for an old read
// would then hit the new file.
void kNativeAsyncFileRequestsWii::releaseAsyncFile(kAsyncFileHandle file)
{
    if (!validFile(file))
        return;
    pl::discClose(&m_files[file].record);
    m_files[file].entry = -1;
    m_freeFiles.add(file);
}

std::uint32_t kNativeAsyncFileRequestsWii::getFileLength(kAsyncFileHandle file) const
{
    return validFile(file) ? m_files[file].record.length : 0;
}

// Answers -1 for a read that cannot be served and NO_FREE_REQUEST for one worth repeating, which
// includes a failed allocation or open of the transfer record. Each read opens a record of its own
// because the command block polled for its status lives there, and one file can have several reads
// running.
kAsyncReadHandle kNativeAsyncFileRequestsWii::requestAsyncRead(void* buffer, unsigned long sector,
                                                               unsigned long count, kAsyncFileHandle file)
{
    if (!validFile(file))
        return -1;
    // Signed 64-bit, because a sector past the end gives a negative remainder. In a file of 5000
    // bytes, sector 2 leaves 5000 - 4096 = 904 bytes, read as 928 after rounding up to 32; sector
    // 3 leaves -1144 and is refused.
    const std::int64_t remaining =
        static_cast<std::int64_t>(m_files[file].record.length) - static_cast<std::int64_t>(sector) * SECTOR_SIZE;
    const std::int64_t wanted = static_cast<std::int64_t>(count) * SECTOR_SIZE;
    const std::int64_t bytes = remaining < wanted ? remaining : wanted;
    if (bytes <= 0)
        return -1;
    if (m_freeReads.getCount() == 0)
        return NO_FREE_REQUEST;

    const kAsyncReadHandle read = m_freeReads.tail();
    auto* transfer = new (getHeap()) pl::DiscFileInfo();
    if (!transfer || !pl::discFastOpen(m_files[file].entry, transfer))
    {
        if (transfer)
            kMemorySystem::get().free(transfer);
        return NO_FREE_REQUEST;
    }
    kFileRequest& r = m_requests[read];
    r.buffer = buffer;
    r.offset = static_cast<std::uint32_t>(sector * SECTOR_SIZE);
    r.length = static_cast<std::uint32_t>((bytes + 31) & ~std::int64_t(31));
    r.state = READ_PENDING;
    r.file = file;
    r.transfer = transfer;
    if (!pl::discReadAsync(transfer, buffer, r.length, r.offset, nullptr, 2))
    {
        // Refused (a buffer that is not 32-byte aligned): nothing will ever
        // arrive, so no request is taken.
        pl::discClose(transfer);
        kMemorySystem::get().free(transfer);
        r = kFileRequest();
        return -1;
    }
    // The slot leaves the free list only now that the drive has accepted the read, so the failure
    // paths above have no handle to give back.
    m_freeReads.delTail();
    ++m_files[file].pendingReads;
    m_active.pushTail(read);
    return read;
}

// Reports what the last pollAsyncReadRequests found and does not ask the drive itself. A final
// state is reported once, because the slot is released here and may then serve another read. bytes
// is the length rounded up to 32, even for a cancelled read.
bool kNativeAsyncFileRequestsWii::asyncReadCompleted(kAsyncReadHandle read, keReadResult& state, unsigned long& bytes)
{
    if (read < 0 || read >= m_requests.getCount() || m_requests[read].file < 0)
        return false;
    const kFileRequest& r = m_requests[read];
    // Copied out first, since releaseRequest resets the state and length that r refers to.
    state = r.state;
    bytes = r.length;
    if (r.state != READ_PENDING)
        releaseRequest(read);
    return true;
}

// Waits for the read instead of cancelling it, so no transfer into the buffer is left running on
// return.
void kNativeAsyncFileRequestsWii::returnReadHandle(kAsyncReadHandle read)
{
    if (read < 0 || read >= m_requests.getCount() || m_requests[read].file < 0)
        return;
    while (m_requests[read].state == READ_PENDING)
        pollAsyncReadRequests(false);
    releaseRequest(read);
}

void kNativeAsyncFileRequestsWii::releaseRequest(kAsyncReadHandle read)
{
    kFileRequest& r = m_requests[read];
    if (r.transfer)
    {
        kMemorySystem::get().free(r.transfer);
        r.transfer = nullptr;
    }
    r.length = 0;
    r.state = READ_FINISHED;
    r.file = -1;
    m_freeReads.add(read);
}

void kNativeAsyncFileRequestsWii::pollAsyncReadRequests(bool)
{
    for (auto it = m_active.begin(); it != m_active.end(); ++it)
    {
        const kAsyncReadHandle read = *it;
        kFileRequest& r = m_requests[read];
        if (r.state != READ_PENDING)
            continue;
        switch (pl::discGetCommandBlockStatus(&r.transfer->block))
        {
        case pl::DISC_STATE_END:
            r.state = READ_FINISHED;
            break;
        case pl::DISC_STATE_BUSY:
        case pl::DISC_STATE_WAITING:
            break;
        case pl::DISC_STATE_CANCELED:
            r.state = READ_CANCELLED;
            break;
        default:
            // A drive error: the error screen takes over until the drive
            // recovers; the read stays pending and is asked again next time.
            kFileSystemHooks::reportDiscError();
            break;
        }
        // The transfer is closed and the file's count lowered as soon as the read ends, not when
        // its result is collected. A file marked closeWhenIdle can therefore close below while the
        // slot still holds an uncollected result.
        if (r.state != READ_PENDING)
        {
            pl::discClose(r.transfer);
            --m_files[r.file].pendingReads;
            it = m_active.remove(it);
        }
    }
    for (kAsyncFileHandle f = 0; f < m_files.getCount(); ++f)
    {
        kAsyncFile& file = m_files[f];
        if (file.entry >= 0 && file.closeWhenIdle && file.pendingReads == 0)
        {
            pl::discClose(&file.record);
            file.entry = -1;
            file.closeWhenIdle = false;
            m_freeFiles.add(f);
        }
    }
}

// The answer is true even for a read that cannot be served; getState tells. Do not call this with
// a read in flight: m_read would be overwritten and its slot never given back.
bool kNativeAsyncFile::startRead(void* buffer, unsigned long sector, unsigned long count, unsigned long fileHandle)
{
    m_buffer = buffer;
    m_sector = sector;
    m_count = count;
    // A handle of -1 passed as unsigned long is -1 again after this cast, and requestAsyncRead
    // refuses it.
    m_file = static_cast<kAsyncFileHandle>(fileHandle);
    m_state = READ_PENDING;
    kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    m_read = reader ? reader->requestAsyncRead(buffer, sector, count, m_file) : -1;
    // A read that can never be served (beyond the file, no such file, or
    // refused by the drive) fails now instead of being asked for forever.
    if (m_read == -1)
        m_state = READ_FAILED;
    return true;
}

// A repeated request answers false even when it was accepted; a later call collects its result. A
// reader that was never started is READ_FINISHED and answers true.
bool kNativeAsyncFile::pollCompletion()
{
    if (m_state != READ_PENDING)
        return m_state == READ_FINISHED;
    kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    if (!reader)
    {
        m_read = -1;
        m_state = READ_FAILED;
        return false;
    }
    if (m_read < 0)
    {
        // No request was free: ask again.
        m_read = reader->requestAsyncRead(m_buffer, m_sector, m_count, m_file);
        if (m_read == -1)
            m_state = READ_FAILED;
        return false;
    }
    unsigned long bytes = 0;
    keReadResult state = READ_PENDING;
    if (!reader->asyncReadCompleted(m_read, state, bytes))
    {
        // The request is gone (collected elsewhere): nothing will arrive.
        m_read = -1;
        m_state = READ_FAILED;
        return false;
    }
    if (state != READ_PENDING)
    {
        // The reader released the request with the final state; a
        // cancelled read is final too and its buffer holds no data.
        m_read = -1;
        m_state = state;
    }
    return m_state == READ_FINISHED;
}

void kNativeAsyncFile::abandon()
{
    // With m_read below 0 no slot was taken, so there is nothing to wait for.
    if (m_state == READ_PENDING && m_read >= 0)
        if (kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get())
            reader->returnReadHandle(m_read);
    m_read = -1;
    m_state = READ_FINISHED;
    m_buffer = nullptr;
}
