#pragma once
// The console's save device manager and its one device, the console's
// internal flash memory ("System Memory"). Ten save slots are files of the
// title's own area, named by the slot number ("0" to "9"):
//
//   offset  size  field
//   0       96    description: at most 94 characters and a NUL (the bytes
//                 after the NUL are not significant)
//   96      n     the game's data (n = file length - 96)
//
// After every save the console's banner file "banner.bin" (title, picture,
// icon) is written again. Every flash operation has finished when its call
// returns. Space is counted in 16 KB blocks and file entries and checked
// with the platform before a save; the answer is cached until the
// requirement changes or a file is written.
//
// The manager mirrors the area in its tables (slot descriptions and
// lengths, directory listing, banner presence, free blocks), filled at
// initialise and refreshed after every save. A slot's entries change only
// when its file has been written or read successfully.
#include <cstdint>

#include "engine/SaveSystem/kSaveSystem_DeviceManagerBase.h"

class kDeviceManagerWii : public kDeviceManagerBase, public kABCSaveDevice
{
public:
    static constexpr std::uint32_t SLOT_COUNT = 10;
    static constexpr std::uint32_t DESCRIPTION_SIZE = 96;
    static constexpr std::uint32_t DESCRIPTION_MAXIMUM = 94;
    static constexpr std::uint32_t FILE_MAXIMUM = 32;
    static constexpr std::uint32_t FILE_NAME_SIZE = 13;
    static constexpr std::uint32_t BLOCK_SIZE = 16384;
    static constexpr unsigned long TOTAL_MEMORY = 0x1000000;
    static constexpr std::uint32_t SERIAL_NUMBER = 1;
    static constexpr std::uint32_t BANNER_FLAGS = 0x10;
    static constexpr std::uint32_t ICON_SPEED = 3;
    // Longest data a slot file holds (its length must fit the platform's
    // signed 32-bit transfer counts).
    static constexpr unsigned long DATA_MAXIMUM = 0x7FFFFFFFul - DESCRIPTION_SIZE;
    static const char* const SYSTEM_MEMORY;
    static const char* const BANNER_FILE;

    kDeviceManagerWii();
    ~kDeviceManagerWii() override;

    // kDeviceManagerBase
    void getPlatform() override {}
    void update(float) override {}
    unsigned long getSupportedDeviceCount() override { return 1; }
    unsigned long getConnectedDeviceCount() override { return 1; }
    kABCSaveDevice* getConnectedDevice(unsigned long) override { return this; }
    // Readies the flash memory, works out the banner's size, reads the
    // listing, the free space and every slot's header. False when the flash
    // memory, its listing or its free space cannot be read.
    bool initialise() override;

    // kABCSaveDevice
    // The requirement assumes that the session's slot (when it has one and
    // the slot exists) is replaced; the port is not used.
    std::uint32_t init(unsigned long size, unsigned long port, unsigned long slot) override;
    bool eject(unsigned long, unsigned long) override { return false; }
    bool supportsEject() override { return false; }
    bool format() override { return false; }
    bool supportsFormat() override { return false; }
    std::uint32_t getSerialNumber() override { return SERIAL_NUMBER; }
    kToken getFriendlyName() override;
    unsigned long getTotalMemory() override { return TOTAL_MEMORY; }
    unsigned long getAvailableMemory() override
    {
        return static_cast<unsigned long>(m_freeBlocks) * BLOCK_SIZE;
    }
    // "<required blocks> blocks".
    kToken getMemoryRequired() override;
    std::uint32_t getSlotMaximum() override { return SLOT_COUNT; }
    // A slot exists while a file stands for it, even one too short to hold
    // its description: such a file is damaged, not empty, and a save must
    // ask before it replaces it.
    bool slotExists(unsigned long slot) override { return slot < SLOT_COUNT && m_slotFiles[slot] != NO_FILE; }
    // Stores the requirement's blocks as the required blocks and answers the
    // platform's verdict on it.
    std::uint32_t isSpaceAvailable(unsigned long slot, unsigned long size) override;
    unsigned long getSlotBufferLength(unsigned long slot) override
    {
        return slot < SLOT_COUNT ? m_slotLengths[slot] : 0;
    }
    // Replaces the slot's file as a whole (a failed write leaves the
    // previous file and the tables as they were), then the banner as a whole
    // (the previous banner stays until the new one is complete), and
    // refreshes the tables. True only when all of it succeeded.
    bool writeSlot(unsigned long slot, const kString& description, const unsigned char* data,
                   unsigned long length) override;
    // Reads the slot's header into the tables and, with a buffer, its data,
    // which must be exactly length bytes long. With no buffer only the header
    // is read.
    bool readSlot(unsigned long slot, unsigned char* buffer, unsigned long length) override;
    bool readDescription(unsigned long slot, kString& description) override;
    bool isLastComplete() override { return true; }
    bool isLastErroneous() override { return false; }

    // Works out what a write of size bytes needs: the slot file, the banner
    // when it is missing (or the blocks a whole banner takes beyond those of
    // the one in place, which may be cut short), less the slot's present
    // file when slot exists.
    void calcRequired(unsigned long size, unsigned long slot, std::uint32_t& blocks, std::uint32_t& files);
    // 0 when blocks and files fit (no platform call when both are 0), 1 when
    // space is lacking, 2 when file entries are.
    std::uint32_t isAvailable(std::uint32_t blocks, std::uint32_t files);
    bool saveBanner();

    bool isBannerPresent() const { return m_bannerPresent; }
    std::uint32_t getStoredBannerLength() const { return m_storedBannerLength; }
    std::uint32_t getBannerSize() const { return m_bannerSize; }
    std::uint32_t getFileCount() const { return m_fileCount; }
    const char* getFileName(std::uint32_t index) const
    {
        return index < m_fileCount ? m_fileNames[index] : "";
    }
    std::uint32_t getFreeBlocks() const { return m_freeBlocks; }
    std::uint32_t getRequiredBlocks() const { return m_requiredBlocks; }
    std::uint32_t getRequiredFiles() const { return m_requiredFiles; }

private:
    bool readFileList();
    bool readFreeSpace();
    bool writeSlotFile(std::uint32_t slot, const kString& description, const unsigned char* data,
                       std::uint32_t length);
    std::uint32_t countIcons();
    kABCHeap& heap() const;

    char m_descriptions[SLOT_COUNT][DESCRIPTION_SIZE];
    std::uint32_t m_slotLengths[SLOT_COUNT];
    // What stands for each slot: no file, a file too short to hold its
    // description (its length 0), or a file whose description was read.
    enum : std::uint8_t
    {
        NO_FILE,
        CUT_FILE,
        READ_FILE
    };
    std::uint8_t m_slotFiles[SLOT_COUNT];
    char m_fileNames[FILE_MAXIMUM][FILE_NAME_SIZE];
    std::uint32_t m_fileCount;
    bool m_bannerPresent;
    // The bytes of the banner in place (0 when there is none, or when it
    // cannot be measured).
    std::uint32_t m_storedBannerLength;
    std::uint32_t m_bannerSize;
    bool m_verdictValid;
    std::uint32_t m_verdict;
    std::uint32_t m_freeBlocks;
    std::uint32_t m_requiredBlocks;
    std::uint32_t m_requiredFiles;
};
