/*
 * Plays Ogg Vorbis files by moving data from the disc through a small ring of blocks and the
 * decoder into hardware buffers, a little each frame. updateAsyncRead fills the ring at
 * m_fillBlock, oggRead empties it at m_decodeBlock when libvorbisfile asks for bytes, and
 * updateDecode commits each buffer once it is full. m_state decides which of these steps a frame
 * runs, and a failure on the way goes through reportError, which releases everything first. The
 * stream manager at the end owns the streams, drives their updates and deletes them once they are
 * finished or failed.
 */
#include "engine/SoundSystem/kSoundSystem_VorbisStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_HardwareStream.h"
#include "engine/SoundSystem/kSoundSystem_Heap.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
// May be null when no reader exists, so callers test the result before using it.
kNativeAsyncFileRequestsWii* reader()
{
    return ktSingleton<kNativeAsyncFileRequestsWii>::get();
}

// Arguments for ov_read. The sample width has to agree with the 16 bits that updateDecode passes
// to commitCurrentBuffer.
constexpr int BIG_ENDIAN_WORDS = 1;
constexpr int SIXTEEN_BIT = 2;
constexpr int SIGNED_SAMPLES = 1;

// The decoder's answers, in the words of its manual.
const char* decoderCause(long code)
{
    switch (code)
    {
    case OV_EREAD:
        return "a read from the file failed";
    case OV_ENOTVORBIS:
        return "not Vorbis data";
    case OV_EVERSION:
        return "a Vorbis version that is not supported";
    case OV_EBADHEADER:
        return "an invalid Vorbis header";
    case OV_EFAULT:
        return "an internal fault of the decoder";
    case OV_HOLE:
        return "a gap in the data (a page lost or damaged)";
    case OV_EBADLINK:
        return "an invalid stream section";
    default:
        return "data the decoder refused";
    }
}

void printReport(const kString& message)
{
    pl::logLine(pl::LogLevel::Error, "SoundSystem", "quorvel: sound: stream %s\n", message.c_str());
}
} // namespace

kVorbisStream::kVorbisStream()
{
    std::memset(m_readBlocks, 0, sizeof m_readBlocks);
    std::memset(&m_vorbisFile, 0, sizeof m_vorbisFile);
}

kVorbisStream::~kVorbisStream()
{
    // Gives back a read still in flight before the file it reads from is removed.
    kill();
    if (m_fileHandle >= 0)
        if (kNativeAsyncFileRequestsWii* r = reader())
            r->removeAsyncFile(m_fileHandle);
}

bool kVorbisStream::initialise(const kTokenPath& path, bool loop, bool music)
{
    m_loop = loop;
    m_music = music;
    kNativeAsyncFileRequestsWii* r = reader();
    kTokenPath file(path);
    // On failure the state stays CONSTRUCTED, in which prime and start do nothing.
    if (!r || !file.setExtension("OGG"))
        return false;
    m_path = file.asString();
    m_fileHandle = r->addAsyncFile(file);
    if (m_fileHandle < 0)
    {
        report("not on the disc");
        return false;
    }
    m_state = IDLE;
    return true;
}

void kVorbisStream::requestBlock()
{
    kNativeAsyncFileRequestsWii* r = reader();
    m_readHandle =
        r ? r->requestAsyncRead(m_readBlocks[m_fillBlock], m_readSector, SECTORS_PER_BLOCK, m_fileHandle)
          : -1;
    // The handle keeps this value as a mark for updateAsyncRead to ask again. Neither the sector
    // nor the fill block has moved, so the retry reads the same data.
    if (m_readHandle == kNativeAsyncFileRequestsWii::NO_FREE_REQUEST)
        return;
    m_readSector += SECTORS_PER_BLOCK;
    // Another negative answer is taken as the end of the file. The block of size 0 is what tells
    // oggRead that no more data follow.
    if (m_readHandle < 0)
    {
        m_readHandle = -1;
        m_blockSizes[m_fillBlock] = 0;
        m_endOfFile = true;
    }
}

// Collects a finished read, then asks for the next block if the ring has room. The result is true
// when a block arrived in this call; in STOPPING it means instead that no read is in flight.
bool kVorbisStream::updateAsyncRead()
{
    bool arrived = false;
    kNativeAsyncFileRequestsWii* r = reader();
    if (m_readHandle >= 0)
    {
        keReadResult result = READ_FAILED;
        unsigned long bytes = 0;
        if (!r || !r->asyncReadCompleted(m_readHandle, result, bytes))
            result = READ_FAILED;
        if (result == READ_FINISHED)
        {
            // The reader rounds the last block up to whole 32-byte units;
            // what lies past the file's end is not the file's.
            const std::uint32_t start =
                (m_readSector - SECTORS_PER_BLOCK) * kNativeAsyncFileRequestsWii::SECTOR_SIZE;
            const std::uint32_t length = r->getFileLength(m_fileHandle);
            // m_readSector already points past this block, hence the step back above. In a file of
            // 20,010 bytes the third block starts at 16,384, so 3,626 bytes are kept even if the
            // reader reports 3,648.
            const std::uint32_t left = length > start ? length - start : 0;
            m_blockSizes[m_fillBlock] =
                static_cast<std::uint32_t>(bytes) < left ? static_cast<std::uint32_t>(bytes) : left;
            m_readHandle = -1;
            arrived = true;
        }
        else if (result != READ_PENDING)
        {
            // Cleared first, because reportError calls kill, which would otherwise hand this read
            // back.
            m_readHandle = -1;
            reportError("a read from the disc failed");
            return false;
        }
    }
    // A stopping stream only waits for its last read and must not request another.
    if (m_state == STOPPING)
        return m_readHandle < 0;
    if (m_readHandle >= 0 || m_endOfFile)
        return arrived;
    if (m_readHandle == kNativeAsyncFileRequestsWii::NO_FREE_REQUEST)
    {
        requestBlock();
        return arrived;
    }
    // The fill block may not catch up with the decode block, since equal indices mean that nothing
    // is readable. With decoding at block 1, filling goes 1, 2, 0 and then halts until oggRead has
    // used up block 1, so at most two blocks are readable at once.
    const std::uint32_t next = (m_fillBlock + 1) % BLOCKS;
    if (next == m_decodeBlock)
        return arrived;
    m_fillBlock = next;
    requestBlock();
    return arrived;
}

void kVorbisStream::prime()
{
    if (m_state != IDLE)
        return;
    // The read has to be requested before m_decodeBlock moves. From 0 and 0 the fill block becomes
    // 1 and decoding then follows to 1; moved first, the decode block would make the ring look
    // full and nothing would be read.
    updateAsyncRead();
    if (m_state == FAILED)
        return;
    m_state = PRIMING;
    m_decodeBlock = (m_decodeBlock + 1) % BLOCKS;
}

// May be called early: before the first block is there it only leaves the request as
// PRIMING_START, and updatePriming calls it again once the stream is PRIMED.
void kVorbisStream::start()
{
    if (m_state == IDLE)
        prime();
    if (m_state == PRIMING)
        m_state = PRIMING_START;
    if (m_state != PRIMED)
        return;
    kHardwareManagerBase* manager = kHardwareManagerBase::get();
    // A stream that loops or tries its open again still holds its hardware stream and keeps it.
    if (!m_hardwareStream)
        m_hardwareStream = manager ? manager->acquireHardwareStream() : nullptr;
    if (!m_hardwareStream)
    {
        reportError("no hardware stream is free");
        return;
    }
    m_hardwareStream->setVolume(m_volume);
    m_hardwareStream->setPitch(m_pitch);
    m_hardwareStream->setMusic(m_music);

    // The decoder reads the headers now. Should they reach past the blocks
    // that have arrived, the open is tried again from the same place once
    // more have come in.
    const std::uint32_t block = m_decodeBlock;
    const std::uint32_t offset = m_blockOffset;
    m_starved = false;
    const ov_callbacks callbacks = {&oggRead, &oggSeek, &oggClose, &oggTell};
    const int opened = ov_open_callbacks(this, &m_vorbisFile, nullptr, 0, callbacks);
    if (opened < 0)
    {
        std::memset(&m_vorbisFile, 0, sizeof m_vorbisFile);
        // With the ring full and no read in flight, another attempt would see the same bytes
        // again, so waiting is pointless and the failure is final.
        const bool ringFull = (m_fillBlock + 1) % BLOCKS == block && m_readHandle < 0;
        if (m_starved && !ringFull && !m_endOfFile)
        {
            // oggRead moved both positions during the attempt. No block was requested meanwhile,
            // so the earlier data are still in the ring and can be read again.
            m_decodeBlock = block;
            m_blockOffset = offset;
            m_state = PRIMING_START;
            return;
        }
        // With every block there was handed over, a failed read is the
        // file running out before the decoder found its headers.
        reportError(opened == OV_EREAD ? "the Vorbis headers are missing or cut short" : decoderCause(opened));
        return;
    }
    // Set before the checks below, so that reportError closes the decoder through kill.
    m_vorbisOpen = true;
    const vorbis_info* info = ov_info(&m_vorbisFile, -1);
    if (!info || info->channels < 1 || info->channels > 2)
    {
        kString cause;
        cause.printf("%d channels (one or two are played)", info ? info->channels : 0);
        reportError(cause.c_str());
        return;
    }
    m_channels = static_cast<std::uint32_t>(info->channels);
    m_sampleRate = static_cast<std::uint32_t>(info->rate);
    m_state = PLAYING;
}

void kVorbisStream::update()
{
    switch (m_state)
    {
    case PRIMING:
    case PRIMING_START:
        updatePriming();
        break;
    case PRIMED:
        updateAsyncRead();
        break;
    case PLAYING:
        updateAsyncRead();
        // updateAsyncRead can fail the stream and release its hardware, so the state is tested
        // again.
        if (m_state == PLAYING)
            updateDecode();
        break;
    case WAITING:
        updateWaiting();
        break;
    case STOPPING:
        updateStopping();
        break;
    default:
        break;
    }
}

void kVorbisStream::updatePriming()
{
    const bool arrived = updateAsyncRead();
    if (m_state == FAILED)
        return;
    if (!arrived)
    {
        // Nothing to read at all: an empty file would wait for ever.
        if (m_endOfFile && m_readHandle < 0 && m_blockSizes[m_decodeBlock] == 0)
            reportError("the file is empty");
        return;
    }
    const std::int32_t was = m_state;
    // start goes on only from PRIMED. The call that reported the block has usually moved
    // m_fillBlock on as well, which makes the block readable for the decoder.
    m_state = PRIMED;
    if (was == PRIMING_START)
    {
        start();
        // start may also have failed or gone back to PRIMING_START; decoding begins in this frame
        // only if it succeeded.
        if (m_state == PLAYING)
            updateDecode();
    }
}

void kVorbisStream::updateDecode()
{
    unsigned char* buffer = nullptr;
    std::uint32_t size = 0;
    // Without a buffer to fill there is nothing to do this frame, and the ring keeps its data.
    if (!m_hardwareStream || !m_hardwareStream->getCurrentBuffer(buffer, size))
        return;
    const std::uint32_t n =
        decodeInto(buffer + m_decodedBytes, size - m_decodedBytes, m_channels, m_sampleRate);
    // A buffer may take several frames to fill; m_decodedBytes remembers where the next one goes
    // on.
    m_decodedBytes += n;
    if (m_channels > 2)
    {
        // A later section of a chained file may change the layout.
        kString cause;
        cause.printf("a section of %u channels (one or two are played)", static_cast<unsigned>(m_channels));
        reportError(cause.c_str());
        return;
    }
    // No bytes can also mean that blocks are still on their way, so the end needs m_endOfFile too.
    bool ended = n == 0 && m_endOfFile;
    if (ended && m_damage)
        report(decoderCause(m_damage));
    if (ended)
    {
        // The rest is filled with silence so that the last part can go out as a whole buffer: with
        // 5,000 of 8,192 bytes decoded, 3,192 zeros follow. Setting m_decodedBytes to size
        // triggers the commit below.
        std::memset(buffer + m_decodedBytes, 0, size - m_decodedBytes);
        m_decodedBytes = size;
        if (m_loop)
        {
            // Unless this is cleared before prime, updateAsyncRead would return without requesting
            // the first block again. The state must be IDLE for prime to act; start then leaves
            // PRIMING_START, and decoding resumes in a later frame.
            m_endOfFile = false;
            closeVorbis();
            m_readSector = 0;
            m_fillBlock = m_decodeBlock = 0;
            m_blockOffset = 0;
            m_state = IDLE;
            prime();
            start();
            // The buffer is still committed, but not as the last one, because more sound follows
            // from the beginning of the file.
            ended = false;
        }
        else
        {
            closeVorbis();
            m_state = WAITING;
        }
    }
    if (m_decodedBytes == size && m_hardwareStream)
    {
        m_decodedBytes = 0;
        m_hardwareStream->commitCurrentBuffer(m_channels, m_sampleRate, 16, ended);
    }
}

void kVorbisStream::updateWaiting()
{
    // The buffers already committed are played out before the hardware stream is given back.
    if (m_hardwareStream && !m_hardwareStream->hasFinished())
        return;
    stopHardware();
    m_state = FINISHED;
}

void kVorbisStream::updateStopping()
{
    if (updateAsyncRead())
        m_state = FINISHED;
}

void kVorbisStream::stop()
{
    closeVorbis();
    stopHardware();
    // Sound ends at once, but a read in flight still writes into m_readBlocks, so the object has
    // to live until updateStopping sees it land.
    m_state = m_readHandle >= 0 ? STOPPING : FINISHED;
}

// Unlike stop, gives the pending read back to the reader instead of waiting for it, so the stream
// can be deleted right afterwards.
void kVorbisStream::kill()
{
    closeVorbis();
    stopHardware();
    if (m_readHandle >= 0)
    {
        if (kNativeAsyncFileRequestsWii* r = reader())
            r->returnReadHandle(m_readHandle);
        m_readHandle = -1;
    }
    m_state = FINISHED;
}

void kVorbisStream::setVolume(float db)
{
    // Kept even without a hardware stream; start applies the stored value when it gets one.
    m_volume = db;
    if (m_hardwareStream)
        m_hardwareStream->setVolume(db);
}

void kVorbisStream::setPitch(float ratio)
{
    m_pitch = ratio;
    if (m_hardwareStream)
        m_hardwareStream->setPitch(ratio);
}

void kVorbisStream::closeVorbis()
{
    // The flag keeps ov_clear to decoders that were opened, and to one call for each opening.
    if (!m_vorbisOpen)
        return;
    ov_clear(&m_vorbisFile);
    m_vorbisOpen = false;
}

void kVorbisStream::stopHardware()
{
    if (!m_hardwareStream)
        return;
    m_hardwareStream->stop();
    if (kHardwareManagerBase* manager = kHardwareManagerBase::get())
        manager->returnHardwareStream(*m_hardwareStream);
    m_hardwareStream = nullptr;
}

void kVorbisStream::reportError(const char* cause)
{
    kill();
    // Has to follow kill, which leaves the state at FINISHED.
    m_state = FAILED;
    report(cause);
}

void kVorbisStream::report(const char* cause)
{
    // The first cause stays; a filled m_error also marks that the report was made.
    if (!m_error.isEmpty())
        return;
    m_error.printf("%s: %s", m_path.c_str(), cause);
    printReport(m_error);
}

std::size_t kVorbisStream::oggRead(void* ptr, std::size_t size, std::size_t count, void* source)
{
    auto* self = static_cast<kVorbisStream*>(source);
    const std::size_t wanted = size * count;
    std::size_t copied = 0;
    // libvorbisfile takes a result of 0 as the end of the data when errno is 0 and as a read error
    // otherwise, so an old value must not linger.
    errno = 0;
    while (copied < wanted)
    {
        // The fill block is never readable, even when its read has finished, until updateAsyncRead
        // moves on. Bytes already copied are returned as a short read without an error.
        if (self->m_fillBlock == self->m_decodeBlock)
        {
            // Still being read: a read error to the decoder, which tries
            // again at the next frame.
            if (copied == 0)
            {
                self->m_starved = true;
                errno = EAGAIN;
            }
            break;
        }
        const std::uint32_t n = self->m_blockSizes[self->m_decodeBlock];
        if (n == 0)
            break; // the end of the file
        // A request for 2,048 bytes at offset 7,000 of a full block takes 1,192 here and 856 from
        // the next block.
        std::uint32_t take = n - self->m_blockOffset;
        if (take > wanted - copied)
            take = static_cast<std::uint32_t>(wanted - copied);
        std::memcpy(static_cast<unsigned char*>(ptr) + copied,
                    self->m_readBlocks[self->m_decodeBlock] + self->m_blockOffset, take);
        copied += take;
        self->m_blockOffset += take;
        if (self->m_blockOffset == n)
        {
            self->m_blockOffset = 0;
            // Moving on frees the used block for updateAsyncRead to fill again.
            self->m_decodeBlock = (self->m_decodeBlock + 1) % BLOCKS;
        }
    }
    return size ? copied / size : 0;
}

// A failing seek makes libvorbisfile treat the source as a plain stream read front to back. That
// is why looping closes the decoder and opens it again from sector 0.
int kVorbisStream::oggSeek(void*, ogg_int64_t, int)
{
    return -1;
}

// ov_clear calls this, but the file stays registered for the next loop; the destructor removes it.
int kVorbisStream::oggClose(void*)
{
    return 0;
}

long kVorbisStream::oggTell(void*)
{
    return 0;
}

std::uint32_t kVorbisStream::decodeInto(unsigned char* destination, std::uint32_t space,
                                        std::uint32_t& channels, std::uint32_t& sampleRate)
{
    std::uint32_t total = 0;
    // ov_read may return far less than it was offered, so it is called until the space is full or
    // it yields nothing more.
    while (space > 0)
    {
        int section = 0;
        const long n =
            ov_read(&m_vorbisFile, reinterpret_cast<char*>(destination + total), static_cast<int>(space),
                    BIG_ENDIAN_WORDS, SIXTEEN_BIT, SIGNED_SAMPLES, &section);
        // A read error is the decoder waiting for blocks still on their way.
        // A hole is not damage either: the decoder plays on past it, and the
        // seam between the sections of a chained stream gives one too.
        if (n < 0 && n != OV_EREAD && n != OV_HOLE && !m_damage)
            m_damage = n;
        // What was decoded before the stop still counts and is returned.
        if (n <= 0)
            break;
        total += static_cast<std::uint32_t>(n);
        space -= static_cast<std::uint32_t>(n);
        // The format is taken anew after each piece, because sections of a chained file may
        // differ.
        if (const vorbis_info* info = ov_info(&m_vorbisFile, section))
        {
            channels = static_cast<std::uint32_t>(info->channels);
            sampleRate = static_cast<std::uint32_t>(info->rate);
        }
    }
    return total;
}

kStreamManager::~kStreamManager()
{
    stopAll();
}

kStreamHandle kStreamManager::primeStream(const kTokenPath& path, bool loop, bool music)
{
    kABCHeap* heap = &soundHeapOf(this);
    auto* stream = new (std::size_t(64), *heap, __FILE__, __LINE__) kVorbisStream();
    if (!stream)
        return -1;
    // Room is reserved before a handle is drawn, so the add below needs no further memory.
    if (!stream->initialise(path, loop, music) || !m_streams.reserve(m_streams.getCount() + 1))
    {
        delete stream;
        return -1;
    }
    // Reading begins now, so that a later startStream may find the first block already there.
    stream->prime();
    const kStreamHandle handle = m_nextHandle++;
    m_streams.add(Entry{handle, stream});
    return handle;
}

kVorbisStream* kStreamManager::getStream(kStreamHandle handle) const
{
    for (const Entry& e : m_streams)
        if (e.handle == handle)
            return e.stream;
    return nullptr;
}

void kStreamManager::startStream(kStreamHandle handle)
{
    if (kVorbisStream* s = getStream(handle))
        s->start();
}

void kStreamManager::stopStream(kStreamHandle handle)
{
    if (kVorbisStream* s = getStream(handle))
        s->stop();
}

void kStreamManager::setStreamVolume(kStreamHandle handle, float db)
{
    if (kVorbisStream* s = getStream(handle))
        s->setVolume(db);
}

std::int32_t kStreamManager::getStreamState(kStreamHandle handle) const
{
    const kVorbisStream* s = getStream(handle);
    if (!s)
        return ENDED;
    switch (s->getState())
    {
    case kVorbisStream::CONSTRUCTED:
    case kVorbisStream::IDLE:
    case kVorbisStream::PRIMING:
    case kVorbisStream::PRIMING_START:
        return PREPARING;
    case kVorbisStream::PRIMED:
        return PRIMED;
    case kVorbisStream::PLAYING:
    case kVorbisStream::WAITING:
    // A stopping stream is already silent but counts as playing until its last read is in.
    case kVorbisStream::STOPPING:
        return PLAYING;
    default:
        // Finished and failed streams answer the same as unknown handles, so the answer does not
        // change when update deletes them.
        return ENDED;
    }
}

void kStreamManager::update()
{
    for (std::int32_t i = 0; i < m_streams.getCount();)
    {
        kVorbisStream* s = m_streams[i].stream;
        s->update();
        // Tested after the update, so a stream that ends in this frame is deleted in it. The next
        // entry then moves into place i, which is why i is not advanced.
        if (s->getState() == kVorbisStream::FINISHED || s->getState() == kVorbisStream::FAILED)
        {
            m_streams.remove(m_streams.begin() + i);
            delete s;
            continue;
        }
        ++i;
    }
}

void kStreamManager::stopAll()
{
    for (Entry& e : m_streams)
    {
        e.stream->kill();
        delete e.stream;
    }
    m_streams.clear();
}
