#pragma once
// aSaveGameData: the 1,024-byte buffer that carries one save record between
// the campaign model and the save system, with a write position. The
// record's layout is the campaign model's (aGameMediator::saveGameData);
// this buffer only guarantees that nothing lands outside its bytes.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aSaveGameData : public kPooledObject
{
public:
    static constexpr std::uint32_t SAVE_FILE_VERSION = 50;
    static constexpr std::uint32_t SAVE_FILE_SIZE = 1024;
    // The campaign's slot when the player plays without saving.
    static constexpr std::int32_t INVALID_SAVE_SLOT = -1;

    // The game's subtitle, shortened, as the save titles carry it.
    static const char* const SUBTITLE_ABBREVIATION;

    // The title a slot stores as its description: "Quorvel:", the subtitle
    // abbreviation, " Save - ", the percentage complete and "%". The load
    // screen reads the percentage back from its last word.
    static void formatTitle(std::uint32_t percentComplete, kString& title);

    // SAVE_FILE_SIZE zero bytes, 64-byte aligned, on the heap that holds
    // this object; the position at the start.
    aSaveGameData();
    ~aSaveGameData();
    aSaveGameData(const aSaveGameData&) = delete;
    aSaveGameData& operator=(const aSaveGameData&) = delete;

    // False when the buffer could not be allocated (then every write is
    // refused and getBuffer is null).
    bool isValid() const { return m_buffer != nullptr; }

    // Moves the position; an offset past the end is refused (false, the
    // position unchanged).
    bool seekTo(std::uint32_t offset);
    // Copies length bytes to the position and advances it. Bytes that would
    // pass the end of the buffer are refused: false, nothing written.
    bool write(const unsigned char* bytes, std::uint32_t length);

    unsigned char* getBuffer() { return m_buffer; }
    const unsigned char* getBuffer() const { return m_buffer; }
    std::uint32_t getPosition() const { return m_position; }

private:
    unsigned char* m_buffer = nullptr;
    std::uint32_t m_position = 0;
};
