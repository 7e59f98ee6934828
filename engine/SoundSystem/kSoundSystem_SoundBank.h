#pragma once
// A sound bank (.XSB): the cues, sounds, tracks and 3-D parameters of one
// group of sound effects, parsed once from a little-endian file of version
// 11; the samples live in the wave banks it names. Every offset and count in
// the file is bounded by the file's size before it is followed; a bank that
// breaks a rule is refused as a whole with the offset at fault.
#include <cstdint>

#include "engine/SoundSystem/kSoundSystem_BankFile.h"
#include "engine/SoundSystem/kSoundSystem_Data.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

class kSoundBank : public kSoundBankFile
{
public:
    static constexpr std::uint32_t MAGIC = 0x4B424453;
    static constexpr std::uint16_t VERSION = 11;
    static constexpr std::uint32_t HEADER_SIZE = 56;
    static constexpr std::uint32_t CUE_RECORD_SIZE = 20;
    static constexpr std::uint32_t SOUND_RECORD_SIZE = 20;
    static constexpr std::uint32_t NAME_ENTRY_SIZE = 16;
    static constexpr std::uint32_t BLOCK_3D_SIZE = 40;

    // The parameters of sounds without a 3-D block.
    static const k3dParameters s_default3dParameters;

    ~kSoundBank() override;

    // Parses a file image; true on success, else false with getError().
    bool parseFile(const unsigned char* data, unsigned long size);

    kSoundCue* getCue(const kToken& name) const;
    kSoundEffect* getSound(std::uint32_t index);
    std::uint32_t getCueCount() const { return static_cast<std::uint32_t>(m_cues.getCount()); }
    std::uint32_t getSoundCount() const { return static_cast<std::uint32_t>(m_sounds.getCount()); }
    std::uint32_t getTrackCount() const { return static_cast<std::uint32_t>(m_tracks.getCount()); }
    kSoundTrack& getTrack(std::uint32_t i) { return m_tracks[static_cast<std::int32_t>(i)]; }

    static std::int32_t convertVariationType(unsigned char code);

protected:
    bool parse(const unsigned char* data, unsigned long size) override { return parseFile(data, size); }
    void onFailed() override { clear(); }

private:
    struct Reader;

    void clear();
    bool parseCues(Reader& in, std::uint32_t& offset);
    bool parseSounds(Reader& in, std::uint32_t offset);
    // A cue's (sounds of this bank) or a track's (waves) variation table.
    // field: where the pointer to the table (or events) lies in the file.
    bool parseVariationTable(Reader& in, kSoundChoice& choice, std::uint32_t field, std::uint32_t offset,
                             bool waves);
    bool parseSoundTrackEvents(Reader& in, kSoundTrack& track, std::uint32_t field, std::uint32_t property);

    ktArray<kSoundCue> m_cues;
    ktArrayMap<kToken, kSoundCue*> m_cueMap;
    ktArray<kSoundEffect> m_sounds;
    ktArray<kSoundTrack> m_tracks;
    ktArray<k3dParameters> m_3dParameters;
};
