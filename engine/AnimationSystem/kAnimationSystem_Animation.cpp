/*
 * Turns a packed clip file into a checked, expanded payload and restores single animation keys
 * from it. load() only starts fetching the file; the caller polls isLoaded(), which expands and
 * validates the payload once the blob has arrived. After that check the payload stays in memory
 * only while the reference count is above zero, and incRefCount() expands it again from the kept
 * blob. The restore and track look-up methods read the payload directly, so a caller holds a
 * reference while using them; without a payload they return defaults. Records carry no kind of
 * their own: validatePayload() notes which kinds each could be, and checkMaps() settles it against
 * a model's bone and group counts.
 */
#include "engine/AnimationSystem/kAnimationSystem_Animation.h"

#include <cmath>
#include <cstring>
#include <ucl/ucl.h>

#include "engine/AnimationSystem/kAnimationSystem_HypersphereCompression32.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/AnimationSystem/kAnimationSystem_Read.h"
#include "engine/AssetSystem/kAssetSystem.h"

namespace
{
using namespace kAnimationRead;

// The function-local static runs ucl_init() once, at the first expansion, and keeps its result, so
// a failed start is not tried again.
bool uclReady()
{
    static const bool ready = ucl_init() == UCL_E_OK;
    return ready;
}

// The single-precision factors of the stored format.
constexpr float K_BYTE_STEP = 1.0f / 255.0f;
constexpr float K_CURVE_WORD_STEP = 1.0f / 65535.0f;

// Maps a stored integer onto minimum to maximum. With a range of 0 to 10, the byte 51 gives 51/255
// = 0.2 and so 2.0; the word 13107 gives 13107/65535 = 0.2 and the same 2.0. Any width other than
// 2 is read as bytes.
float restoreValImp(const unsigned char* values, std::uint32_t index, unsigned width, float minimum,
                    float maximum)
{
    if (width == 2)
        return minimum +
               K_CURVE_WORD_STEP * static_cast<float>(be16(values + 2 * index)) * (maximum - minimum);
    return minimum + K_BYTE_STEP * static_cast<float>(values[index]) * (maximum - minimum);
}

// The bytes of one position plane: width x keys, rounded up to even in the
// newer layout.
std::uint64_t planeBytes(unsigned width, std::uint32_t keys, bool version4)
{
    // Five one-byte keys take 5 bytes in version 4 but (5 + 1) & ~1 = 6 otherwise. The planes have
    // no offsets of their own, so validateBoneTrack() and restorePosition() must both step by this
    // same size.
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * keys;
    return version4 ? bytes : (bytes + 1) & ~std::uint64_t{1};
}

// Payload checks name their place in the expanded payload.
bool payloadFailAt(kString& message, std::uint64_t offset, const char* what)
{
    return kAnimationRead::failAt(message, offset, what, "payload offset");
}

// A bone record starts with three 16-bit key counts (position, rotation, scale) and three 16-bit
// value offsets, counted from the record's own start; the key times follow at byte 12. With 5, 3
// and 0 keys the record and its times take 12 + 2 * 8 = 28 bytes. The first check has to come
// first, because the counts are read from those 12 bytes.
bool validateBoneTrack(const unsigned char* p, std::uint32_t size, std::uint32_t at, bool version4,
                       const unsigned* widths, unsigned scaleWidth, kString& message)
{
    if (!inside(at, 12, size))
        return payloadFailAt(message, at, "bone track record past the end");
    const std::uint32_t np = be16(p + at), nr = be16(p + at + 2), ns = be16(p + at + 4);
    if (!inside(at, 12 + 2ull * (np + nr + ns), size))
        return payloadFailAt(message, at, "bone track key times past the end");
    // The three axes lie one after the other behind a single offset, each with its own key width,
    // so their sizes are summed before the range check.
    std::uint64_t planes = 0;
    for (int axis = 0; axis < 3; ++axis)
        planes += planeBytes(widths[axis], np, version4);
    if (!inside(at + static_cast<std::uint64_t>(be16(p + at + 6)), planes, size))
        return payloadFailAt(message, at + 6, "position values past the end");
    // Each rotation key is one packed 32-bit word, hence 4 bytes whatever the key widths are.
    if (!inside(at + static_cast<std::uint64_t>(be16(p + at + 8)), 4ull * nr, size))
        return payloadFailAt(message, at + 8, "rotation values past the end");
    if (!inside(at + static_cast<std::uint64_t>(be16(p + at + 10)),
                static_cast<std::uint64_t>(scaleWidth) * ns, size))
        return payloadFailAt(message, at + 10, "scale values past the end");
    return true;
}

// Texture (material false) and material track records: five channel counts,
// their key times, then the value bytes.
bool validatePropertyTrack(const unsigned char* p, std::uint32_t size, std::uint32_t at, bool material,
                           kString& message)
{
    if (!inside(at, 8, size))
        return payloadFailAt(message, at, "property track record past the end");
    // The first channel has a 16-bit count and the other four have one byte each; the 16-bit
    // offset of the values sits at byte 6.
    const std::uint64_t n0 = be16(p + at);
    const std::uint64_t rest = static_cast<std::uint64_t>(p[at + 2]) + p[at + 3] + p[at + 4] + p[at + 5];
    if (!inside(at + 8, 2 * (n0 + rest), size))
        return payloadFailAt(message, at, "property track key times past the end");
    // A texture key is one byte in every channel, while a material key is one byte in the first
    // channel and three in the others. With n0 = 4 and rest = 2, a texture track needs 6 value
    // bytes and a material track 4 + 3 * 2 = 10.
    const std::uint64_t values = material ? n0 + 3 * rest : n0 + rest;
    if (!inside(at + 8ull + be16(p + at + 6), values, size))
        return payloadFailAt(message, at + 6, "property track values past the end");
    return true;
}
} // namespace

kAnimation::kAnimation(const kTokenPath& path) : m_path(path) {}

kAnimation::~kAnimation()
{
    // This returns the blob, but frees the payload only when the reference count is already zero.
    unload();
    // A reference still held when the clip goes: its payload goes too.
    m_refCount = 0;
    // Needed a second time: the call inside unload() does nothing while references are held.
    destroyAnimation();
}

// Clears an earlier failure, so a clip that failed can be loaded again: fail() has returned its
// blob by then. While a blob is still held no second request is made.
void kAnimation::load()
{
    m_failed = false;
    m_message = "";
    if (m_blob)
        return;
    kAssetSystem* assets = kAssetSystem::get();
    m_blob = assets ? assets->loadBlobAsynchronous(m_path) : nullptr;
    if (!m_blob)
    {
        m_failed = true;
        m_message.printf("%s: the load could not start", m_path.asString().c_str());
    }
}

// Meant to be polled. The first call that finds the blob loaded does the whole expansion and check
// before it returns, so that call is the costly one. After a failure the blob is gone, and further
// calls return false until load() is called again.
bool kAnimation::isLoaded()
{
    if (m_loaded)
        return true;
    if (!m_blob)
        return false;
    if (m_blob->getLoadError() != kAssetBase::ERROR_NONE)
    {
        // The blob's own message is preferred; the general one only fills in when it is empty.
        kString message = m_blob->getLoadMessage();
        if (message.isEmpty())
            message.printf("%s: the file did not load", m_path.asString().c_str());
        fail(message);
        return false;
    }
    if (m_blob->getLoadState() == kAssetBase::LOADED)
    {
        if (loadAnimation())
        {
            m_loaded = true;
            return true;
        }
        fail(m_message);
        return false;
    }
    return false;
}

void kAnimation::fail(const kString& message)
{
    // isLoaded() passes m_message itself here, so the text is copied before that member is
    // assigned.
    const kString copy = message;
    returnBlob();
    // A payload with references outlives the failure, because destroyAnimation() leaves it alone.
    destroyAnimation();
    m_loaded = false;
    m_failed = true;
    m_message = copy;
}

void kAnimation::returnBlob()
{
    if (m_blob)
    {
        // The asset system may already be gone, in which case the pointer is just dropped.
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->returnAsset(*m_blob, false);
        m_blob = nullptr;
    }
    // expandAnimation() needs this flag, so nothing is expanded from a later blob until
    // loadAnimation() has checked it.
    m_checked = false;
}

// Holders of a reference keep their payload through this, and loadAnimation() takes that payload
// up again instead of expanding the file a second time.
void kAnimation::unload()
{
    returnBlob();
    destroyAnimation();
    m_loaded = false;
}

// The count goes up first because expandAnimation() does nothing at zero. Before the file has been
// checked this only counts, and loadAnimation() then keeps the payload it expands.
void kAnimation::incRefCount()
{
    ++m_refCount;
    expandAnimation();
}

void kAnimation::decRefCount()
{
    // An extra release at zero is ignored; the unsigned-style wrap or negative count it would
    // cause would keep the payload from being freed.
    if (m_refCount > 0)
        --m_refCount;
    destroyAnimation();
}

bool kAnimation::readHeader(const unsigned char* file, std::uint32_t size, bool& version4,
                            std::uint32_t& payloadSize, kString& message)
{
    if (!file || size < FILE_HEADER_SIZE)
    {
        message.printf("offset 0: %u bytes, shorter than the %u-byte header", size, FILE_HEADER_SIZE);
        return false;
    }
    if (std::memcmp(file, "TAFY", 4) != 0)
    {
        message = "offset 0: not a clip file (no \"TAFY\")";
        return false;
    }
    const std::uint32_t version = be32(file + 4);
    if (version != 5 && version != 4)
    {
        message.printf("offset 4: version %u (5 and 4 are read)", version);
        return false;
    }
    // version4 is written before the size is checked, so it can change even when the call returns
    // false.
    version4 = version == 4;
    payloadSize = be32(file + 8);
    // Bounded before expandFile() allocates this many bytes. The lower bound ensures the payload
    // has room for its fixed header.
    if (payloadSize < PAYLOAD_HEADER_SIZE || payloadSize > MAX_PAYLOAD_SIZE)
    {
        message.printf("offset 8: expanded size %u outside %u to %u", payloadSize, PAYLOAD_HEADER_SIZE,
                       MAX_PAYLOAD_SIZE);
        return false;
    }
    return true;
}

// On success the caller owns the returned array and must pass it to deleteArray(). On failure
// nothing is left allocated, and message says at which file offset it went wrong.
unsigned char* kAnimation::expandFile(const unsigned char* file, std::uint32_t size, kABCHeap& heap,
                                      kString& message)
{
    bool version4 = false;
    std::uint32_t payloadSize = 0;
    if (!readHeader(file, size, version4, payloadSize, message))
        return nullptr;
    if (!uclReady())
    {
        message = "offset 12: the UCL library did not initialise";
        return nullptr;
    }
    unsigned char* payload = newArray<unsigned char>(payloadSize, heap);
    if (!payload)
    {
        message.printf("offset 8: no room for the %u-byte payload", payloadSize);
        return nullptr;
    }
    // On entry this is the room in the output, on return the number of bytes written.
    ucl_uint length = payloadSize;
    const int result = ucl_nrv2b_decompress_safe_8(file + FILE_HEADER_SIZE, size - FILE_HEADER_SIZE, payload,
                                                   &length, nullptr);
    // A stream that ends early can still return UCL_E_OK, so the length is compared too; otherwise
    // the tail of the payload would be unwritten memory.
    if (result != UCL_E_OK || length != payloadSize)
    {
        message.printf("offset 12: the packed payload does not expand to %u bytes (UCL error %d, %u bytes)",
                       payloadSize, result, static_cast<unsigned>(length));
        deleteArray(payload);
        return nullptr;
    }
    return payload;
}

// Checks everything that can be checked without a model. The readers later index the payload
// without repeating these range checks, so a new field they read needs its check here. If kinds is
// given, it receives one set of kind bits per track.
bool kAnimation::validatePayload(const unsigned char* p, std::uint32_t size, bool version4, kString& message,
                                 ktArray<unsigned char>* kinds)
{
    if (kinds)
        kinds->clear();
    if (!p || size < PAYLOAD_HEADER_SIZE)
        return payloadFailAt(message, 0, "payload shorter than its 112-byte header");
    const float duration = beF(p + 80);
    // The isfinite() test is what catches NaN, for which the comparison with zero is false.
    if (!std::isfinite(duration) || duration <= 0.0f)
        return payloadFailAt(message, 80, "duration not a positive number");
    unsigned widths[3] = {1, 1, 1};
    unsigned scaleWidth = 1;
    // Only the newer layout stores key widths; version 4 keeps one byte per value.
    if (!version4)
    {
        for (std::uint32_t i = 104; i < 108; ++i)
            if (p[i] != 1 && p[i] != 2)
                return payloadFailAt(message, i, "key width neither 1 nor 2");
        widths[0] = p[104];
        widths[1] = p[105];
        widths[2] = p[106];
        scaleWidth = p[107];
    }
    const std::uint32_t bones = p[100], textures = p[101], materials = p[102], tags = p[103];
    const std::uint32_t tracks = bones + textures + materials;
    if (!inside(PAYLOAD_HEADER_SIZE, 4ull * tracks, size))
        return payloadFailAt(message, PAYLOAD_HEADER_SIZE, "track offset table past the end");
    // Only the start of each map is checked, since its length is the model's bone or group count,
    // unknown here. A start equal to size passes; checkMaps() and mapEntry() bound the entries.
    for (std::uint32_t at = 84; at < 96; at += 4)
        if (be32(p + at) > size)
            return payloadFailAt(message, at, "map offset past the end");
    const std::uint32_t tagTable = be32(p + 96);
    if (!inside(tagTable, 6ull * tags, size))
        return payloadFailAt(message, 96, "tag table past the end");
    for (std::uint32_t i = 0; i < tags; ++i)
    {
        const std::uint32_t entry = tagTable + 6 * i;
        const std::uint32_t name = be32(p + entry + 2);
        // adoptPayload() reads each name as a C string, so a terminator must lie inside the
        // payload. Testing name >= size first keeps size - name from wrapping.
        if (name >= size || !std::memchr(p + name, 0, size - name))
            return payloadFailAt(message, entry + 2, "tag name not ended inside the payload");
    }
    // Each record is checked as every kind; the maps decide later which
    // it is. There must be records enough of each kind for the counts, or
    // the file fails with the message of the first track that is not of the
    // kind its place in the usual order (bones, textures, materials)
    // suggests.
    ktArray<unsigned char> local;
    ktArray<unsigned char>& bits = kinds ? *kinds : local;
    std::uint32_t valid[3] = {0, 0, 0};
    const unsigned char kindBits[3] = {TRACK_BONE, TRACK_TEXTURE, TRACK_MATERIAL};
    // Takes the messages of the trial checks, where failing as one kind is normal.
    kString scratch;
    for (std::uint32_t track = 0; track < tracks; ++track)
    {
        const std::uint32_t at = be32(p + PAYLOAD_HEADER_SIZE + 4 * track);
        unsigned char b = 0;
        if (validateBoneTrack(p, size, at, version4, widths, scaleWidth, scratch))
            b |= TRACK_BONE;
        if (validatePropertyTrack(p, size, at, false, scratch))
            b |= TRACK_TEXTURE;
        if (validatePropertyTrack(p, size, at, true, scratch))
            b |= TRACK_MATERIAL;
        // A record that fits several kinds counts towards each of them.
        for (int k = 0; k < 3; ++k)
            valid[k] += (b & kindBits[k]) != 0 ? 1 : 0;
        bits.add(b);
    }
    const std::uint32_t wanted[3] = {bones, textures, materials};
    bool enough = true;
    for (int k = 0; k < 3; ++k)
        enough = enough && valid[k] >= wanted[k];
    for (std::uint32_t track = 0; track < tracks; ++track)
    {
        const int usual = track < bones ? 0 : track < bones + textures ? 1 : 2;
        const unsigned char b = bits[static_cast<std::int32_t>(track)];
        // With two bones and one texture, a texture record at track 0 and a bone record at track 2
        // still pass, since there are enough of each. If all three fit only as bones, texture has
        // 0 of 1, and track 2 fails. When there are too few of some kind, at least one track lacks
        // its usual kind, so the loop is sure to report one.
        if (b != 0 && (enough || (b & kindBits[usual]) != 0))
            continue;
        const std::uint32_t at = be32(p + PAYLOAD_HEADER_SIZE + 4 * track);
        // Run again as the usual kind, which is known to fail here, to get the message that
        // scratch discarded.
        if (usual == 0)
            validateBoneTrack(p, size, at, version4, widths, scaleWidth, message);
        else
            validatePropertyTrack(p, size, at, usual == 2, message);
        // Copied because message is both the source and the target of the printf below.
        kString where = message;
        message.printf("%s (track %u, offset entry at payload offset %u)", where.c_str(), track,
                       PAYLOAD_HEADER_SIZE + 4 * track);
        return false;
    }
    return true;
}

bool kAnimation::loadAnimation()
{
    const kString name = m_path.asString();
    const unsigned char* file = m_blob ? m_blob->getData() : nullptr;
    const std::uint32_t size = m_blob ? m_blob->getSize() : 0;
    std::uint32_t payloadSize = 0;
    kString message;
    if (!readHeader(file, size, m_version4, payloadSize, message))
    {
        m_message.printf("%s: %s", name.c_str(), message.c_str());
        return false;
    }
    if (m_version4)
    {
        // The version 4 payload has no width bytes for adoptPayload() to take these from.
        for (unsigned char& w : m_positionWidths)
            w = 1;
        m_scaleWidth = 1;
    }
    if (!m_payload)
    {
        // Checked once, with the file; kept only when someone plays it.
        unsigned char* payload = expandFile(file, size, getHeap(), message);
        if (!payload || !validatePayload(payload, payloadSize, m_version4, message, &m_trackKinds))
        {
            deleteArray(payload);
            m_message.printf("%s: %s", name.c_str(), message.c_str());
            return false;
        }
        m_payloadSize = payloadSize;
        // The kinds settled by checkMaps() belong to the earlier payload.
        m_mapKinds.clear();
        adoptPayload(payload);
    }
    m_checked = true;
    // Frees the payload again if nobody holds a reference; the blob stays for the next expansion.
    destroyAnimation();
    return true;
}

// Takes ownership of a payload whose contents have already been validated, and reads it without
// checks.
void kAnimation::adoptPayload(unsigned char* payload)
{
    m_payload = payload;
    m_trackTable = payload + PAYLOAD_HEADER_SIZE;
    if (!m_version4)
    {
        m_positionWidths[0] = payload[104];
        m_positionWidths[1] = payload[105];
        m_positionWidths[2] = payload[106];
        m_scaleWidth = payload[107];
    }
    // The names are gathered once; expanding the same file again must not add them twice.
    if (m_tagNames.isEmpty())
    {
        const std::uint32_t table = be32(payload + 96);
        for (std::uint32_t i = 0; i < payload[103]; ++i)
        {
            const char* text = reinterpret_cast<const char*>(payload + be32(payload + table + 6 * i + 2));
            m_tagNames.add(kToken(text));
        }
    }
}

void kAnimation::expandAnimation()
{
    // Does nothing unless a payload is wanted, absent and obtainable from a checked blob. The
    // contents are not validated again, as these bytes already passed in loadAnimation().
    if (m_payload || m_refCount == 0 || !m_checked || !m_blob)
        return;
    kString message;
    unsigned char* payload = expandFile(m_blob->getData(), m_blob->getSize(), getHeap(), message);
    if (!payload)
    {
        // The file expanded when it was checked: only memory can be short.
        m_failed = true;
        m_message.printf("%s: %s", m_path.asString().c_str(), message.c_str());
        return;
    }
    adoptPayload(payload);
}

// The track table points into the payload, so both are cleared together. The clip still counts as
// loaded afterwards.
void kAnimation::destroyAnimation()
{
    if (m_refCount != 0)
        return;
    deleteArray(m_payload);
    m_payload = nullptr;
    m_trackTable = nullptr;
}

// Validation demands a positive duration, so 0 means that no payload is expanded, even if
// isLoaded() is true.
float kAnimation::getDuration() const
{
    return m_payload ? beF(m_payload + 80) : 0.0f;
}

// countAt is the byte offset of the key count to test against: 0 for positions, 2 for rotations, 4
// for scales. Null means no payload, a track of another kind or a key past that count.
const unsigned char* kAnimation::boneRecord(unsigned long track, unsigned long key,
                                            std::uint32_t countAt) const
{
    if (!m_payload || !isTrackOfKind(track, TRACK_BONE))
        return nullptr;
    const unsigned char* record = m_payload + be32(m_trackTable + 4 * track);
    return key < be16(record + countAt) ? record : nullptr;
}

kVectorF3 kAnimation::restorePosition(unsigned long track, unsigned long key, long rangeSelector) const
{
    const unsigned char* record = boneRecord(track, key, 0);
    if (!record)
        return kVectorF3();
    const std::uint32_t keys = be16(record);
    const unsigned char* values = record + be16(record + 6);
    // The payload header holds two position ranges of 32 bytes, each with its minimums at byte 0
    // and its maximums at byte 16.
    const unsigned char* range = m_payload + (rangeSelector == 0 ? 0 : 32);
    float out[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const unsigned width = m_positionWidths[axis];
        out[axis] = restoreValImp(values, static_cast<std::uint32_t>(key), width, beF(range + 4 * axis),
                                  beF(range + 16 + 4 * axis));
        // For key 2 of 5 with widths 1, 2 and 1 in the newer layout, x is at byte 2, y at 6 + 4 =
        // 10 and z at 6 + 10 + 2 = 18.
        values += planeBytes(width, keys, m_version4);
    }
    return kVectorF3(out[0], out[1], out[2]);
}

kQuatF4 kAnimation::restoreRotation(unsigned long track, unsigned long key) const
{
    const unsigned char* record = boneRecord(track, key, 2);
    if (!record)
        return kQuatF4();
    return kHypersphereCompression32::decompress(be32(record + be16(record + 8) + 4 * key));
}

float kAnimation::restoreScale(unsigned long track, unsigned long key) const
{
    const unsigned char* record = boneRecord(track, key, 4);
    // A track without scale keys leaves the size unchanged.
    if (!record)
        return 1.0f;
    return restoreValImp(record + be16(record + 10), static_cast<std::uint32_t>(key), m_scaleWidth,
                         beF(m_payload + 64), beF(m_payload + 68));
}

namespace
{
// The map's entry, or NO_TRACK past the payload.
std::uint8_t mapEntry(const unsigned char* p, std::uint32_t size, std::uint32_t mapAt, std::uint32_t index)
{
    if (!p)
        return kAnimation::NO_TRACK;
    // mapAt is where the map's start is stored, not the map itself. The sum is 64-bit so that a
    // large index cannot wrap back into the payload.
    const std::uint64_t at = static_cast<std::uint64_t>(be32(p + mapAt)) + index;
    return at < size ? p[at] : kAnimation::NO_TRACK;
}

const char* kindName(int map)
{
    return map == 0 ? "bone" : map == 1 ? "texture" : "material";
}
} // namespace

// A track of another kind is reported as NO_TRACK, so callers never read its record in the wrong
// layout.
std::uint8_t kAnimation::getBoneTrack(std::uint32_t bone) const
{
    const std::uint8_t track = mapEntry(m_payload, m_payloadSize, 84, bone);
    return track != NO_TRACK && isTrackOfKind(track, TRACK_BONE) ? track : NO_TRACK;
}

std::uint8_t kAnimation::getTextureTrack(std::uint32_t group) const
{
    const std::uint8_t track = mapEntry(m_payload, m_payloadSize, 88, group);
    return track != NO_TRACK && isTrackOfKind(track, TRACK_TEXTURE) ? track : NO_TRACK;
}

std::uint8_t kAnimation::getMaterialTrack(std::uint32_t group) const
{
    const std::uint8_t track = mapEntry(m_payload, m_payloadSize, 92, group);
    return track != NO_TRACK && isTrackOfKind(track, TRACK_MATERIAL) ? track : NO_TRACK;
}

// Needs an expanded payload. Each map must lie wholly inside it, and each track it names must fit
// the map's kind.
bool kAnimation::checkMaps(std::uint32_t boneCount, std::uint32_t groupCount)
{
    if (!m_payload)
        return false;
    const std::uint32_t counts[3] = {boneCount, groupCount, groupCount};
    const eTrackKind kinds[3] = {TRACK_BONE, TRACK_TEXTURE, TRACK_MATERIAL};
    // The kind each track's map gives it (0: named by no map yet).
    ktArray<unsigned char> named;
    for (std::int32_t i = 0; i < m_trackKinds.getCount(); ++i)
        named.add(0);
    for (int m = 0; m < 3; ++m)
    {
        const std::uint32_t mapAt = 84 + 4 * static_cast<std::uint32_t>(m);
        const std::uint32_t start = be32(m_payload + mapAt);
        if (!inside(start, counts[m], m_payloadSize))
        {
            m_message.printf("%s: payload offset %u: map of %u entries past the end",
                             m_path.asString().c_str(), mapAt, counts[m]);
            return false;
        }
        for (std::uint32_t i = 0; i < counts[m]; ++i)
        {
            const std::uint8_t track = m_payload[start + i];
            if (track == NO_TRACK)
                continue;
            if (track >= m_trackKinds.getCount() || (m_trackKinds[track] & kinds[m]) == 0)
            {
                m_message.printf("%s: payload offset %u: track %u is not a %s track",
                                 m_path.asString().c_str(), start + i, track, kindName(m));
                return false;
            }
            // Several bones or groups may share a track within one map, but a track named by the
            // bone map cannot also be named by the texture map, even if its record fits both.
            if (named[track] != 0 && named[track] != kinds[m])
            {
                m_message.printf("%s: payload offset %u: track %u is named by the %s map and the %s map",
                                 m_path.asString().c_str(), start + i, track,
                                 kindName(named[track] == TRACK_BONE      ? 0
                                          : named[track] == TRACK_TEXTURE ? 1
                                                                          : 2),
                                 kindName(m));
                return false;
            }
            named[track] = kinds[m];
        }
    }
    // Stored only once all three maps have passed, so a failed check leaves the earlier kinds in
    // place.
    m_mapKinds = named;
    return true;
}

bool kAnimation::checkMaps(const kModel& model)
{
    // Borrows a reference so that the payload is expanded for the check, and gives it back
    // straight after.
    incRefCount();
    const bool expanded = m_payload != nullptr;
    const bool fits = expanded && checkMaps(model.getBoneCount(), model.getGroupCount());
    decRefCount();
    // If the clip had failed, m_message already says why; that text is kept and the model's name
    // added to it.
    if (!expanded && !m_failed)
        m_message.printf("%s: not loaded, so its maps cannot be checked", m_path.asString().c_str());
    else if (!fits)
    {
        const kString message = m_message;
        m_message.printf("%s (on the model %s)", message.c_str(), model.getModelPath().asString().c_str());
    }
    return fits;
}
