#pragma once
// One animation clip: a file of quantised key tracks (bone positions,
// rotations and scales, texture-transform and material values) and named
// tags, packed with UCL NRV2B behind a 12-byte big-endian header
// {"TAFY", version 5 or 4, expanded size}. The packed file is held as a blob
// asset from load to unload; the expanded payload exists only while someone
// plays the clip (the reference count is above zero), so an idle clip costs
// its packed size.
//
// Files come from outside: when the file loads its payload is expanded once
// and checked (the header, the track table, every track record, the tag
// table and its zero-terminated names, the map offsets), then freed unless
// referenced. The maps hold no length of their own: they are checked
// against the model the clip plays on (checkMaps) when the element that
// holds both loads. Track numbers are laid out bone tracks first, then texture,
// then material tracks. The key decoders answer a neutral value (zero
// position, identity rotation, scale 1) for a track or key outside the clip.
// Failures set the failed flag and leave a message naming the file and the
// offset (getLoadMessage); nothing is printed.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kAssetBlob;
class kModel;

class kAnimation : public kPooledObject
{
public:
    static constexpr std::uint32_t FILE_HEADER_SIZE = 12;
    static constexpr std::uint32_t PAYLOAD_HEADER_SIZE = 112;
    // Far beyond any clip; a larger stored size is taken for corruption.
    static constexpr std::uint32_t MAX_PAYLOAD_SIZE = 16u << 20;
    static constexpr std::uint8_t NO_TRACK = 255;
    // What a track's record can be read as. Bone, texture and material
    // tracks share one offset table in any order: the maps say which track
    // is which, and a record is read only as a kind it was checked for.
    enum eTrackKind : unsigned char
    {
        TRACK_BONE = 1,
        TRACK_TEXTURE = 2,
        TRACK_MATERIAL = 4,
    };

    explicit kAnimation(const kTokenPath& path);
    ~kAnimation();
    kAnimation(const kAnimation&) = delete;
    kAnimation& operator=(const kAnimation&) = delete;

    void load();
    bool isLoaded();
    void unload();
    void incRefCount();
    void decRefCount();

    // Bone-track keys. rangeSelector 0 reads the root position range, any
    // other the bone range.
    kVectorF3 restorePosition(unsigned long track, unsigned long key, long rangeSelector) const;
    kQuatF4 restoreRotation(unsigned long track, unsigned long key) const;
    float restoreScale(unsigned long track, unsigned long key) const;

    // Checks the file held and expands it; false (failed) when it is not a
    // clip file or its payload is damaged.
    bool loadAnimation();
    // Expands the payload when referenced, checked and not yet expanded.
    void expandAnimation();
    // Frees the payload when unreferenced.
    void destroyAnimation();

    // Whether the track is one of that kind: the kind its map gave it once
    // checkMaps has passed, until then any kind its record was checked as
    // (reading it so stays inside the payload).
    bool isTrackOfKind(unsigned long track, eTrackKind kind) const
    {
        const ktArray<unsigned char>& kinds = m_mapKinds.isEmpty() ? m_trackKinds : m_mapKinds;
        return track < static_cast<unsigned long>(kinds.getCount()) &&
               (kinds[static_cast<std::int32_t>(track)] & kind) != 0;
    }
    // The track a bone or geometry group of the model uses, or NO_TRACK
    // (also for an index past the payload or a track whose record is not
    // one of that kind).
    std::uint8_t getBoneTrack(std::uint32_t bone) const;
    std::uint8_t getTextureTrack(std::uint32_t group) const;
    std::uint8_t getMaterialTrack(std::uint32_t group) const;
    // Whether the maps fit a model of that many bones and geometry groups
    // and name only tracks of their kind, no track under two kinds; a
    // message names the offset.
    bool checkMaps(std::uint32_t boneCount, std::uint32_t groupCount);
    // The same against the loaded model the clip plays on, its payload
    // expanded for the check when nobody holds it; the message names the
    // model too. A map holds one entry per bone or group of that model; the
    // file stores no map length, so a map written shorter than the model
    // shows only where the bytes read after it run off the payload or name
    // a track of another kind.
    bool checkMaps(const kModel& model);

    const kTokenPath& getPath() const { return m_path; }
    bool isFailed() const { return m_failed; }
    bool isVersion4() const { return m_version4; }
    std::uint32_t getRefCount() const { return m_refCount; }
    const ktFixedArray<unsigned char, 3>& getPositionWidths() const { return m_positionWidths; }
    unsigned char getScaleWidth() const { return m_scaleWidth; }
    // Null while not expanded.
    const unsigned char* getPayload() const { return m_payload; }
    std::uint32_t getPayloadSize() const { return m_payload ? m_payloadSize : 0; }
    const unsigned char* getTrackTable() const { return m_trackTable; }
    // Bone, texture and material track counts (0 while not expanded).
    std::uint32_t getBoneTrackCount() const { return m_payload ? m_payload[100] : 0; }
    std::uint32_t getTextureTrackCount() const { return m_payload ? m_payload[101] : 0; }
    std::uint32_t getMaterialTrackCount() const { return m_payload ? m_payload[102] : 0; }
    // Seconds; 0 while not expanded.
    float getDuration() const;
    const ktArray<kToken>& getTagNames() const { return m_tagNames; }
    const kString& getLoadMessage() const { return m_message; }

    // The steps of loading, on bytes held in memory. expandFile checks the
    // file header and expands the payload onto heap (exactly the stored
    // size, which must come out of the packed stream exactly); the payload
    // is freed with deleteArray. validatePayload checks everything the
    // decoders and the tag table read. Messages name the offset.
    static bool readHeader(const unsigned char* file, std::uint32_t size, bool& version4,
                           std::uint32_t& payloadSize, kString& message);
    static unsigned char* expandFile(const unsigned char* file, std::uint32_t size, kABCHeap& heap,
                                     kString& message);
    // kinds, when given, receives per track the eTrackKind bits its record
    // passes as.
    static bool validatePayload(const unsigned char* payload, std::uint32_t size, bool version4,
                                kString& message, ktArray<unsigned char>* kinds = nullptr);

private:
    void fail(const kString& message);
    void returnBlob();
    // The payload fields of the expanded payload (widths, track table, tag
    // names on the first expansion).
    void adoptPayload(unsigned char* payload);
    // The record of a bone track and the key count at offset 0, 2 or 4, or
    // null when the track or key is outside the clip.
    const unsigned char* boneRecord(unsigned long track, unsigned long key, std::uint32_t countAt) const;

    kTokenPath m_path;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_version4 = false;
    // The file held has been checked (its payload may be expanded).
    bool m_checked = false;
    ktFixedArray<unsigned char, 3> m_positionWidths{};
    unsigned char m_scaleWidth = 1;
    kAssetBlob* m_blob = nullptr;
    unsigned char* m_payload = nullptr;
    std::uint32_t m_payloadSize = 0;
    const unsigned char* m_trackTable = nullptr;
    std::uint32_t m_refCount = 0;
    ktArray<kToken> m_tagNames;
    // eTrackKind bits per track, from the check of the file.
    ktArray<unsigned char> m_trackKinds;
    // The one kind per track that the maps give, from the last checkMaps
    // that passed; empty before.
    ktArray<unsigned char> m_mapKinds;
    kString m_message;
};
