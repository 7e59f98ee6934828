#pragma once
// A wave bank (.XWB): the sample data of a group of sounds, from a
// little-endian file of version 3. The bank keeps a private copy of the file
// for as long as it is loaded; every wave points into it. ADPCM waves are
// DSP-ADPCM blocks (a 96-byte big-endian header, then the data) kept as they
// are; 16-bit PCM samples are turned to the big-endian order the voices
// read. Every record and its data are bounded by the file's size; a bank
// that breaks a rule is refused as a whole with the offset at fault.
#include <cstdint>

#include "engine/SoundSystem/kSoundSystem_BankFile.h"
#include "engine/SoundSystem/kSoundSystem_Data.h"

class kWaveBank : public kSoundBankFile
{
public:
    static constexpr std::uint32_t MAGIC = 0x444E4257;
    static constexpr std::uint32_t VERSION = 3;
    static constexpr std::uint32_t HEADER_SIZE = 40;
    static constexpr std::uint32_t BANK_DATA_SIZE = 40;
    static constexpr std::uint32_t RECORD_SIZE = 24;

    ~kWaveBank() override;

    // Parses a file image; true on success, else false with getError().
    bool parseWavebank(const unsigned char* data, unsigned long size);
    // Hands the blob back and frees the copy; the waves stay (without data)
    // until the bank is destroyed.
    void unload();

    kSoundWave* getWave(std::uint32_t index);
    std::uint32_t getWaveCount() const { return static_cast<std::uint32_t>(m_waves.getCount()); }

protected:
    bool parse(const unsigned char* data, unsigned long size) override { return parseWavebank(data, size); }
    void onFailed() override { freeBuffer(); }

private:
    void freeBuffer();

    ktArray<kSoundWave> m_waves;
    unsigned char* m_buffer = nullptr;
};
