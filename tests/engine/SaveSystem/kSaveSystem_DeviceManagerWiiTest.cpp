// The console's save device over the host's flash-memory folder: slot
// files, the banner, room checks and what a failed or interrupted save
// leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/SaveSystem/kSaveSystem_Banner.h"
#include "kSaveSystem_TestFolder.h"
#include "platform/Nand/plNand_Banner.h"
#include "platform/Tpl/plTpl_Palette.h"
#include "platform/Nand/plNand_Sim.h"

using namespace savetest;

namespace
{

// With the 96-byte description in front, a slot file is 1120 bytes and fits in one 16,384-byte
// block. The block counts expected below rest on this.
constexpr std::size_t DEVICE_SAVE_SIZE = 1024;

using WiiSaveTest = SaveFolderFixture;

// Covers the fixed answers of the device before a session has run, and the lifetime of the
// manager: it is reachable through the singleton while the save system exists and gone after
// destroy.
TEST_F(WiiSaveTest, TheSaveSystemOwnsTheConsoleDeviceManager)
{
    ASSERT_TRUE(startSaveSystem());
    kDeviceManagerBase* manager = kSaveSystem::getDeviceManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, ktSingleton<kDeviceManagerBase>::get());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&wii()) % 64, 0u);
    EXPECT_EQ(manager->getTitle(), "Quorvel");
    EXPECT_EQ(manager->getStartupValue(), 50u);
    EXPECT_TRUE(manager->getSecondName().isEmpty());
    EXPECT_EQ(saves().getSessionState(), SessionFinished) << "no session yet";
    EXPECT_TRUE(saves().isUserSignedIn(0, false));
    saves().tick(0.016f);

    ktArray<kToken> names;
    EXPECT_EQ(saves().getDeviceList(names), 1);
    EXPECT_EQ(names[0], "System Memory");
    kDeviceManagerWii& w = wii();
    // Port 7 yields the same object as the manager itself, which is the one device in the list.
    EXPECT_EQ(w.getConnectedDevice(7), static_cast<kABCSaveDevice*>(&w));
    EXPECT_EQ(w.getTotalMemory(), 0x1000000ul);
    EXPECT_EQ(w.getSerialNumber(), 1u);
    EXPECT_EQ(w.getSlotMaximum(), 10u);
    EXPECT_FALSE(w.format());
    EXPECT_FALSE(w.supportsFormat());
    EXPECT_FALSE(w.eject(0, 0));
    EXPECT_FALSE(w.supportsEject());
    EXPECT_TRUE(w.isLastComplete());
    EXPECT_FALSE(w.isLastErroneous());

    kSaveSystem::destroy();
    EXPECT_EQ(ktSingleton<kDeviceManagerBase>::get(), nullptr);
}

// The files are put in place before the save system starts, so the tables checked here come from
// reading the folder and not from saves made in this run.
TEST_F(WiiSaveTest, InitialiseMirrorsTheArea)
{
    putFile("0", slotFile("First save", pattern(DEVICE_SAVE_SIZE, 1)));
    putFile("4", slotFile("Short data", pattern(10, 2)));
    putFile("7", pattern(50, 3)); // shorter than a description: damaged, not empty
    putFile("banner.bin", pattern(100, 4));
    putFile("notes", pattern(3, 5));
    ASSERT_TRUE(startSaveSystem());
    kDeviceManagerWii& w = wii();
    EXPECT_TRUE(w.slotExists(0));
    // The length counts the data behind the description: 1120 - 96 = 1024 here, and 106 - 96 = 10
    // for slot 4.
    EXPECT_EQ(w.getSlotBufferLength(0), DEVICE_SAVE_SIZE);
    EXPECT_TRUE(w.slotExists(4));
    EXPECT_EQ(w.getSlotBufferLength(4), 10u);
    EXPECT_TRUE(w.slotExists(7)) << "a damaged file is still there";
    EXPECT_EQ(w.getSlotBufferLength(7), 0u) << "and holds no record";
    EXPECT_FALSE(w.slotExists(8));
    // Slots run from 0 to 9, so 10 is the first number out of range; it answers as an empty slot
    // does.
    EXPECT_FALSE(w.slotExists(10));
    EXPECT_EQ(w.getSlotBufferLength(10), 0u);
    EXPECT_TRUE(w.isBannerPresent());
    // The unrelated file "notes" is counted as well, and it takes the last index because the names
    // come in sorted order: 0, 4, 7, banner.bin, notes.
    EXPECT_EQ(w.getFileCount(), 5u);
    EXPECT_STREQ(w.getFileName(4), "notes");
    // A 160-byte header, a 24,576-byte picture and a 4,608-byte icon add up to 29,344. This is the
    // size of the banner to be written, not the 100 bytes stored now.
    EXPECT_EQ(w.getBannerSize(), 29344u) << "header and picture, and the one icon";
    std::uint32_t freeBlocks = 0;
    ASSERT_EQ(pl::nandGetFreeSpace(&freeBlocks, nullptr), pl::NAND_OK);
    EXPECT_EQ(w.getFreeBlocks(), freeBlocks);
    EXPECT_EQ(w.getAvailableMemory(), static_cast<unsigned long>(freeBlocks) * 16384);
    kString text;
    EXPECT_TRUE(w.readDescription(0, text));
    EXPECT_EQ(text, "First save");
    EXPECT_FALSE(w.readDescription(7, text)) << "a damaged file has no description";
    EXPECT_FALSE(w.readDescription(8, text));
    EXPECT_EQ(text, "First save") << "unchanged when the slot has none";
}

TEST_F(WiiSaveTest, InitialiseFailsWhenTheFlashMemoryCannotBeUsed)
{
    // A plain file stands where a directory would have to be, so the folder below it cannot be
    // created or opened.
    std::ofstream(root + "/file") << "x";
    const std::string blocked = root + "/file/nand";
    pl::nandSetFolder(blocked.c_str());
    EXPECT_FALSE(startSaveSystem());
}

TEST_F(WiiSaveTest, ASaveSessionWritesTheSlotAndTheBanner)
{
    ASSERT_TRUE(startSaveSystem());
    const auto data = pattern(DEVICE_SAVE_SIZE, 7);
    saves().startSaveSession(DEVICE_SAVE_SIZE, 3, 0);
    // Asking for the state is what moves the session on: two queries with nothing between them
    // give different answers. A query added or dropped in these tests therefore shifts the states
    // that follow. The slot menu stays until a request comes.
    EXPECT_EQ(saves().getSessionState(), InfoInitialising);
    EXPECT_EQ(saves().getSessionState(), MenuSelectSlot);
    EXPECT_EQ(saves().getSessionState(), MenuSelectSlot);
    EXPECT_EQ(saves().getSpaceRequired(), "3 blocks")
        << "slot and banner, taken from the device at every query";
    EXPECT_FALSE(saves().slotExists(3));
    saves().requestSave(kString("Act 1 - 12%"), data.data());
    // The first InfoSaving comes back before anything is written, and the query that returns the
    // second one does the write. The file checks on either side pin down that order.
    EXPECT_EQ(saves().getSessionState(), InfoSaving);
    EXPECT_FALSE(hasFile("3"));
    EXPECT_EQ(saves().getSessionState(), InfoSaving);
    EXPECT_TRUE(hasFile("3"));
    // The loop takes 91 answers of SaveSuccessful and the next query must end the session, so the
    // number of queries the message lasts is part of what is tested.
    for (int i = 0; i < 91; ++i)
        ASSERT_EQ(saves().getSessionState(), SaveSuccessful) << i;
    EXPECT_EQ(saves().getSessionState(), SessionFinished);

    // The whole file is compared: description entry first, then the data as it was handed to
    // requestSave.
    EXPECT_EQ(fileBytes("3"), slotFile("Act 1 - 12%", data));
    EXPECT_TRUE(saves().slotExists(3));
    kString text;
    EXPECT_TRUE(saves().getSlotDescription(3, text));
    EXPECT_EQ(text, "Act 1 - 12%");
    EXPECT_TRUE(wii().isBannerPresent());
    EXPECT_EQ(wii().getFileCount(), 2u);

    std::vector<std::uint8_t> loaded(DEVICE_SAVE_SIZE);
    EXPECT_EQ(loadSession(3, loaded), LoadSuccessful);
    EXPECT_EQ(loaded, data);
    EXPECT_EQ(folderEntries(), 2u) << "no temporary file is left";
}

TEST_F(WiiSaveTest, TheBannerCarriesTheTitlePictureAndIcon)
{
    ASSERT_TRUE(startSaveSystem());
    ASSERT_EQ(saveSession(0, "x", pattern(DEVICE_SAVE_SIZE, 1)), SaveSuccessful);
    const auto banner = fileBytes("banner.bin");
    ASSERT_EQ(banner.size(), 29344u);
    // The signature contains zero bytes, so it is compared by length and not as a string.
    EXPECT_EQ(std::memcmp(banner.data(), "WIBN\0\0\0\x10", 8), 0);
    const char16_t title[] = u"Quorvel";
    // The loop runs through index 7, the NUL after the seven letters. Each UTF-16 unit is stored
    // high byte first, whatever the host's byte order is.
    for (std::size_t i = 0; i <= 7; ++i)
    {
        EXPECT_EQ(banner[pl::NAND_BANNER_TITLE_OFFSET + 2 * i], title[i] >> 8);
        EXPECT_EQ(banner[pl::NAND_BANNER_TITLE_OFFSET + 2 * i + 1], title[i] & 0xFF) << i;
    }
    // A zero first unit makes the subtitle empty, in line with the empty second name the manager
    // reports.
    EXPECT_EQ(banner[pl::NAND_BANNER_SUBTITLE_OFFSET], 0);
    EXPECT_EQ(banner[pl::NAND_BANNER_SUBTITLE_OFFSET + 1], 0);
    EXPECT_EQ(pl::nandGetBannerIconSpeed(banner.data(), 0), 3u);
    // Speed 0 for the second icon matches the banner size, which has room for one icon.
    EXPECT_EQ(pl::nandGetBannerIconSpeed(banner.data(), 1), 0u);

    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    unsigned char* picture = getBannerTpl(heap);
    unsigned char* icon = getIconTpl(heap);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(picture) % 16, 0u);
    pl::TplPalette pictures, icons;
    std::string error;
    ASSERT_TRUE(pl::tplBind(picture, BANNER_TPL.size, pictures, &error)) << error;
    ASSERT_TRUE(pl::tplBind(icon, ICON_TPL.size, icons, &error)) << error;
    pl::TplImage image;
    ASSERT_TRUE(pl::tplGetImage(pictures, 0, image));
    EXPECT_EQ(image.width, 192u);
    EXPECT_EQ(image.height, 64u);
    EXPECT_EQ(image.format, pl::TPL_FORMAT_RGB5A3);
    // RGB5A3 takes two bytes a pixel, so the picture is 192 * 64 * 2 = 24,576 bytes and starts
    // right behind the 160-byte header.
    EXPECT_EQ(std::memcmp(banner.data() + 160, image.data, 24576), 0);
    EXPECT_EQ(icons.imageCount, 1u);
    ASSERT_TRUE(pl::tplGetImage(icons, 0, image));
    EXPECT_EQ(image.width, 48u);
    EXPECT_EQ(image.height, 48u);
    // The icon follows the picture at 160 + 24,576 = 24,736 and takes 48 * 48 * 2 = 4,608 bytes,
    // which ends at the banner's full size of 29,344.
    EXPECT_EQ(std::memcmp(banner.data() + 24736, image.data, 4608), 0);
    // Both unpacked blocks are held until the last comparison with their pixels is done.
    returnBannerTpl(picture);
    returnIconTpl(icon);
    // Each unpacked palette is 64 bytes larger than its pixels: 24,576 + 64 and 4,608 + 64.
    EXPECT_EQ(BANNER_TPL.size, 24640u);
    EXPECT_EQ(ICON_TPL.size, 4672u);
}

TEST_F(WiiSaveTest, DamagedPackedPalettesDoNotUnpack)
{
    std::vector<unsigned char> bytes(BANNER_TPL.bytes, BANNER_TPL.bytes + BANNER_TPL.packedSize);
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    // The stream stops half-way while the expected size stays the full one, so unpacking cannot
    // fill its block and must answer null.
    const kPackedPalette cut{bytes.data(), BANNER_TPL.packedSize / 2, BANNER_TPL.size, BANNER_TPL.method};
    EXPECT_EQ(unpackPalette(cut, heap), nullptr);
    const kPackedPalette tooSmall{bytes.data(), BANNER_TPL.packedSize, BANNER_TPL.size - 1,
                                  BANNER_TPL.method};
    EXPECT_EQ(unpackPalette(tooSmall, heap), nullptr) << "the stream must not write past its block";
    // The bytes and sizes are the good ones here, so the refusal can come only from the method
    // number.
    const kPackedPalette wrongMethod{bytes.data(), BANNER_TPL.packedSize, BANNER_TPL.size, 7};
    EXPECT_EQ(unpackPalette(wrongMethod, heap), nullptr);
}

TEST_F(WiiSaveTest, OverwritingIsAskedAndDecliningKeepsTheFile)
{
    ASSERT_TRUE(startSaveSystem());
    ASSERT_EQ(saveSession(2, "Old", pattern(DEVICE_SAVE_SIZE, 1)), SaveSuccessful);
    // The last argument is the answer to the overwrite question. With false the helper returns the
    // prompt itself, and the session goes back to the slot menu instead of ending.
    EXPECT_EQ(saveSession(2, "New", pattern(DEVICE_SAVE_SIZE, 2), false), PromptForOverwriting);
    EXPECT_EQ(saves().getSessionState(), MenuSelectSlot);
    EXPECT_EQ(fileBytes("2"), slotFile("Old", pattern(DEVICE_SAVE_SIZE, 1)));
    ASSERT_EQ(saveSession(2, "New", pattern(DEVICE_SAVE_SIZE, 2), true), SaveSuccessful);
    EXPECT_EQ(fileBytes("2"), slotFile("New", pattern(DEVICE_SAVE_SIZE, 2)));
}

// A slot file cut inside its description is damaged, not empty: loading it
// fails, and a save asks before it replaces it; it is left as it is.
TEST_F(WiiSaveTest, ACutFileIsDamagedNotEmpty)
{
    // Ten bytes do not even fill the 96-byte description, so there is no data part to load.
    const std::vector<std::uint8_t> cut = pattern(10, 7);
    putFile("3", cut);
    ASSERT_TRUE(startSaveSystem());
    std::vector<std::uint8_t> loaded(DEVICE_SAVE_SIZE);
    EXPECT_EQ(loadSession(3, loaded), FailedToLoad);
    EXPECT_EQ(saveSession(3, "New", pattern(DEVICE_SAVE_SIZE, 2), false), PromptForOverwriting);
    EXPECT_EQ(fileBytes("3"), cut) << "declined: the file is left as it is";
    ASSERT_EQ(saveSession(3, "New", pattern(DEVICE_SAVE_SIZE, 2), true), SaveSuccessful);
    EXPECT_EQ(fileBytes("3"), slotFile("New", pattern(DEVICE_SAVE_SIZE, 2)));
}

// A save writes its whole 96-byte description entry: its text, the NUL and
// zeros, whatever file stood in the slot. Over a damaged file (its
// description without a NUL, or a short text followed by other bytes) the
// old bytes after the new text's NUL are not carried into the new save;
// the file is the one a save into an empty slot writes.
TEST_F(WiiSaveTest, ASaveOverADamagedFileWritesTheWholeDescription)
{
    std::vector<std::uint8_t> random = pattern(96 + DEVICE_SAVE_SIZE, 9);
    std::vector<std::uint8_t> shortText = pattern(96 + DEVICE_SAVE_SIZE, 4);
    const char* old = "Old";
    // Four bytes are copied, so the NUL goes with the text: the entry reads as "Old" while the
    // bytes from index 4 on are still the pattern.
    std::copy(old, old + 4, shortText.begin());
    const struct
    {
        const char* what;
        std::string slot;
        std::vector<std::uint8_t> file; // empty: no file
    } cases[] = {
        {"random bytes", "4", random},
        {"a short text, then other bytes", "7", shortText},
        {"an empty slot", "8", {}},
    };
    for (const auto& c : cases)
        if (!c.file.empty())
            putFile(c.slot, c.file);
    ASSERT_TRUE(startSaveSystem());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A slot's file is named by its number in decimal, so one string serves for both the file
        // name and the slot.
        const unsigned long slot = std::stoul(c.slot);
        ASSERT_EQ(saveSession(slot, "New", pattern(DEVICE_SAVE_SIZE, 2), true), SaveSuccessful);
        EXPECT_EQ(fileBytes(c.slot), slotFile("New", pattern(DEVICE_SAVE_SIZE, 2)));
    }
}

TEST_F(WiiSaveTest, RequirementsCountSlotBannerAndReplacedFile)
{
    ASSERT_TRUE(startSaveSystem());
    kDeviceManagerWii& w = wii();
    // The counters are cleared after the start, so only room checks made by the calls below are
    // counted.
    pl::nandResetStats();
    // 0 means that there is room. The call also stores the requirement that getRequiredBlocks and
    // getMemoryRequired report afterwards.
    EXPECT_EQ(w.isSpaceAvailable(1, DEVICE_SAVE_SIZE), 0u);
    // The slot file's 1,120 bytes round up to one 16,384-byte block and the banner's 29,344 bytes
    // to two.
    EXPECT_EQ(w.getRequiredBlocks(), 3u) << "1 for the slot, 2 for the banner";
    EXPECT_EQ(w.getMemoryRequired(), "3 blocks");
    std::uint32_t blocks = 0, files = 0;
    // Without a slot nothing is replaced, so the result is the same as for an empty slot. The
    // single room check counted below belongs to isSpaceAvailable; this call only calculates.
    w.calcRequired(DEVICE_SAVE_SIZE, kABCSaveDevice::NO_SLOT, blocks, files);
    EXPECT_EQ(blocks, 3u);
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(pl::nandGetStats().roomChecks, 1u);

    ASSERT_EQ(saveSession(1, "x", pattern(DEVICE_SAVE_SIZE, 1)), SaveSuccessful);
    pl::nandResetStats();
    EXPECT_EQ(w.isSpaceAvailable(1, DEVICE_SAVE_SIZE), 0u);
    EXPECT_EQ(w.getRequiredBlocks(), 0u);
    w.calcRequired(DEVICE_SAVE_SIZE, 1, blocks, files);
    EXPECT_EQ(files, 0u);
    EXPECT_EQ(pl::nandGetStats().roomChecks, 0u) << "nothing needed, nothing asked";
    // 40,000 bytes and the 96-byte description make 40,096, which takes three blocks since two
    // hold 32,768. The file in slot 1 gives one back.
    w.calcRequired(40000, 1, blocks, files);
    EXPECT_EQ(blocks, 2u) << "3 blocks for the larger file less the 1 it replaces";
    // Slot 2 is empty but the banner is already whole, so one new block and one new file are left.
    w.calcRequired(DEVICE_SAVE_SIZE, 2, blocks, files);
    EXPECT_EQ(blocks, 1u);
    EXPECT_EQ(files, 1u);
}

// A banner in place is replaced by a whole one (29,344 bytes with the one
// icon, 2 blocks): the requirement holds the blocks the whole one takes
// beyond those the old one frees. A banner cut short to 100 bytes frees one
// block, so one more is needed; a larger old banner frees its surplus only
// after the slot file is written, so it lowers nothing.
TEST_F(WiiSaveTest, ReplacingADamagedBannerCountsTheBlocksTheWholeOneTakesMore)
{
    // The whole banner takes two blocks. 0 bytes free none, 100 and 16,384 bytes free one, and
    // 16,385 bytes already reach into a second, so nothing more is needed. 40,000 bytes hold three
    // blocks, yet the result stays at 0 and does not go negative.
    const struct
    {
        std::size_t stored; // bytes of the banner in place
        std::uint32_t blocks; // the requirement for replacing the slot's file
    } cases[] = {{100, 1}, {0, 2}, {16384, 1}, {16385, 0}, {29344, 0}, {40000, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        putFile("0", slotFile("old", pattern(DEVICE_SAVE_SIZE, 1)));
        putFile("banner.bin", pattern(c.stored, 2));
        ASSERT_TRUE(startSaveSystem());
        ASSERT_EQ(wii().getBannerSize(), 29344u);
        ASSERT_TRUE(wii().isBannerPresent());
        EXPECT_EQ(wii().getStoredBannerLength(), c.stored);
        // Starting from 99 makes an output that was not written visible, since 0 is an expected
        // result.
        std::uint32_t blocks = 99, files = 99;
        wii().calcRequired(DEVICE_SAVE_SIZE, 0, blocks, files);
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(files, 0u);
        // The next case changes the files in the folder, so the system is taken down here and
        // started again to read them afresh.
        kSaveSystem::destroy();
    }
}

// On a full area the check says so before anything is written: the slot's
// file and the damaged banner are left as they were. (Counting the damaged
// banner as whole, the check passed, the slot's file was replaced and only
// the banner then failed for want of room.)
TEST_F(WiiSaveTest, NoRoomForAWholeBannerIsSeenBeforeTheSlotIsWritten)
{
    const auto old = slotFile("old", pattern(DEVICE_SAVE_SIZE, 1));
    const auto damaged = pattern(100, 2);
    putFile("0", old);
    putFile("banner.bin", damaged);
    pl::NandLimits limits;
    limits.areaBlocks = 2; // the slot's block and the damaged banner's
    pl::nandSetLimits(limits);
    ASSERT_TRUE(startSaveSystem());
    // Replacing the slot's file needs no block, but the whole banner needs one more than the
    // damaged one frees, and both blocks of the area are in use.
    EXPECT_EQ(saveSession(0, "new", pattern(DEVICE_SAVE_SIZE, 3)), NotEnoughMemory);
    EXPECT_EQ(wii().getMemoryRequired(), "1 blocks");
    EXPECT_EQ(fileBytes("0"), old);
    EXPECT_EQ(fileBytes("banner.bin"), damaged);

    limits.areaBlocks = 3; // room for the whole banner's second block
    pl::nandSetLimits(limits);
    kSaveSystem::destroy();
    ASSERT_TRUE(startSaveSystem());
    EXPECT_EQ(saveSession(0, "new", pattern(DEVICE_SAVE_SIZE, 3)), SaveSuccessful);
    EXPECT_EQ(fileBytes("0"), slotFile("new", pattern(DEVICE_SAVE_SIZE, 3)));
    EXPECT_EQ(fileBytes("banner.bin").size(), 29344u);
}

TEST_F(WiiSaveTest, TheDeviceCheckCachesItsVerdictUntilSomethingChanges)
{
    ASSERT_TRUE(startSaveSystem());
    kDeviceManagerWii& w = wii();
    pl::nandResetStats();
    EXPECT_EQ(w.init(DEVICE_SAVE_SIZE, 0, 4), static_cast<std::uint32_t>(kABCSaveDevice::CHECK_READY));
    // The same question a second time is answered from the stored verdict: the counter below stays
    // at one room check.
    EXPECT_EQ(w.init(DEVICE_SAVE_SIZE, 0, 4), static_cast<std::uint32_t>(kABCSaveDevice::CHECK_READY));
    EXPECT_EQ(pl::nandGetStats().roomChecks, 1u);

    // A space question about another size must not leave its requirement
    // paired with the verdict of the previous one.
    pl::NandLimits limits;
    limits.areaBlocks = 3;
    pl::nandSetLimits(limits);
    // 40,096 bytes take three blocks and the banner two, so five are needed where the area has
    // three.
    EXPECT_EQ(w.init(40000, 0, 4), static_cast<std::uint32_t>(kABCSaveDevice::CHECK_NO_SPACE));
    // This fits in the three blocks and overwrites the stored requirement while the last verdict
    // was for 40,000 bytes. The next init must therefore judge its own size again and not repeat
    // the refusal.
    EXPECT_EQ(w.isSpaceAvailable(4, DEVICE_SAVE_SIZE), 0u);
    EXPECT_EQ(w.init(DEVICE_SAVE_SIZE, 0, 4), static_cast<std::uint32_t>(kABCSaveDevice::CHECK_READY));
    limits.areaBlocks = 2;
    pl::nandSetLimits(limits);
    EXPECT_EQ(w.init(40000, 0, 4), static_cast<std::uint32_t>(kABCSaveDevice::CHECK_NO_SPACE));
    // Size 0 stands for a load and is ready even in an area that has just refused a save; the
    // requirement drops to 0 with it.
    EXPECT_EQ(w.init(0, 0, 4), static_cast<std::uint32_t>(kABCSaveDevice::CHECK_READY))
        << "a load needs nothing";
    EXPECT_EQ(w.getRequiredBlocks(), 0u);

    limits = pl::NandLimits{};
    // The block limit is back at its default and one entry is allowed, while a first save needs
    // two files. The refusal is thus about files and not about space.
    limits.areaEntries = 1;
    pl::nandSetLimits(limits);
    EXPECT_EQ(w.init(DEVICE_SAVE_SIZE, 0, 4), static_cast<std::uint32_t>(kABCSaveDevice::CHECK_NO_FILES));
}

// The room check assumes that the session's slot is replaced, whatever the
// controller port is.
TEST_F(WiiSaveTest, TheSpaceCheckUsesTheSessionSlotNotThePort)
{
    pl::NandLimits limits;
    limits.areaBlocks = 3; // one slot and the banner
    pl::nandSetLimits(limits);
    ASSERT_TRUE(startSaveSystem());
    ASSERT_EQ(saveSession(1, "x", pattern(DEVICE_SAVE_SIZE, 1)), SaveSuccessful);

    struct Case
    {
        unsigned long slot, port;
        std::uint32_t state;
    };
    // The area is full after the save into slot 1. Replacing slot 1 needs nothing, while slots 0
    // and 2 need one more block. In {0, 1} the port equals the occupied slot's number, so a check
    // that took the port for the slot would wrongly pass.
    const Case cases[] = {
        {1, 0, MenuSelectSlot}, {0, 1, NotEnoughMemory}, {1, 3, MenuSelectSlot}, {2, 2, NotEnoughMemory}};
    for (const Case& c : cases)
    {
        // The previous case's session is not ended first: starting a new one replaces it, and the
        // states begin again at InfoInitialising.
        saves().startSaveSession(DEVICE_SAVE_SIZE, c.slot, c.port);
        EXPECT_EQ(saves().getSessionState(), InfoInitialising);
        EXPECT_EQ(saves().getSessionState(), c.state) << "slot " << c.slot << ", port " << c.port;
    }
    // A result other than 0 means that room is lacking, here for the empty slot 0.
    EXPECT_EQ(saves().isSpaceAvailable(0, DEVICE_SAVE_SIZE), 1u);
    EXPECT_EQ(saves().isSpaceAvailable(1, DEVICE_SAVE_SIZE), 0u);
}

TEST_F(WiiSaveTest, DescriptionsAreCutTo94Characters)
{
    ASSERT_TRUE(startSaveSystem());
    std::string longText;
    // The alphabet repeats every 26 letters, so a text cut at the wrong place or shifted would not
    // match.
    for (int i = 0; i < 120; ++i)
        longText += static_cast<char>('a' + i % 26);
    ASSERT_EQ(saveSession(5, longText.c_str(), pattern(DEVICE_SAVE_SIZE, 1)), SaveSuccessful);
    const auto bytes = fileBytes("5");
    // The file has its usual length however long the text was: the description entry stays at 96
    // bytes, with 94 characters and a NUL at index 94.
    ASSERT_EQ(bytes.size(), 96 + DEVICE_SAVE_SIZE);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 94), longText.substr(0, 94));
    EXPECT_EQ(bytes[94], 0);
    kString text;
    ASSERT_TRUE(saves().getSlotDescription(5, text));
    EXPECT_EQ(text.length(), 94);
    EXPECT_EQ(std::string(text.c_str()), longText.substr(0, 94));
}

TEST_F(WiiSaveTest, AStoredDescriptionWithoutItsNulIsCut)
{
    // All 96 bytes of the entry are filled, so there is no NUL to stop at. The text must end after
    // 94 characters and not run on into the save data.
    std::vector<std::uint8_t> file(96, 'Z');
    const auto data = pattern(DEVICE_SAVE_SIZE, 3);
    file.insert(file.end(), data.begin(), data.end());
    putFile("6", file);
    ASSERT_TRUE(startSaveSystem());
    kString text;
    ASSERT_TRUE(wii().readDescription(6, text));
    EXPECT_EQ(std::string(text.c_str()), std::string(94, 'Z'));
    std::vector<std::uint8_t> loaded(DEVICE_SAVE_SIZE);
    // The data begins at byte 96 whatever the description holds, so the slot still loads.
    EXPECT_EQ(loadSession(6, loaded), LoadSuccessful);
    EXPECT_EQ(loaded, data);
}

TEST_F(WiiSaveTest, ReadingDemandsExactlyTheStoredLength)
{
    putFile("2", slotFile("d", pattern(DEVICE_SAVE_SIZE, 1)));
    ASSERT_TRUE(startSaveSystem());
    kDeviceManagerWii& w = wii();
    struct Case
    {
        unsigned long length;
        bool withBuffer;
        bool result;
    };
    // With a buffer the length must be exactly the stored 1024; both a longer and a shorter one
    // fail. Without a buffer a length up to the stored one passes, as 0 and 512 do, and 2048
    // fails.
    const Case cases[] = {{DEVICE_SAVE_SIZE, true, true},
                          {2048, true, false},
                          {512, true, false},
                          {0, false, true},
                          {512, false, true},
                          {2048, false, false}};
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> buffer(std::max<std::size_t>(c.length, 1), 0xEE);
        EXPECT_EQ(w.readSlot(2, c.withBuffer ? buffer.data() : nullptr, c.length), c.result)
            << c.length << (c.withBuffer ? " with buffer" : " header only");
        if (c.result && c.withBuffer)
        {
            EXPECT_EQ(buffer, pattern(DEVICE_SAVE_SIZE, 1));
        }
    }
    // The refused reads above leave the recorded length alone.
    EXPECT_EQ(w.getSlotBufferLength(2), DEVICE_SAVE_SIZE);
    std::uint8_t byte = 0;
    EXPECT_FALSE(w.readSlot(3, &byte, 1)) << "no file";
    EXPECT_FALSE(w.slotExists(3));
    // Slot 10 is out of range for reading and for writing, and the write must not create a file
    // named after it.
    EXPECT_FALSE(w.readSlot(10, &byte, 1));
    EXPECT_FALSE(w.writeSlot(10, kString("x"), &byte, 1));
    EXPECT_FALSE(hasFile("10"));

    std::vector<std::uint8_t> loaded(2048);
    EXPECT_EQ(loadSession(2, loaded), FailedToLoad) << "the session reports a wrong length as a failed load";
}

TEST_F(WiiSaveTest, OnlyThirtyTwoNamesAreKept)
{
    pl::NandLimits limits;
    // The area must hold 41 files here, the 40 made in the loop and the banner.
    limits.areaEntries = 64;
    pl::nandSetLimits(limits);
    for (int i = 0; i < 40; ++i)
    {
        char name[16];
        // Two digits keep the sorted order equal to the numeric one, so index 31 is a31 and
        // banner.bin sorts behind the forty names.
        std::snprintf(name, sizeof(name), "a%02d", i);
        putFile(name, {});
    }
    putFile("banner.bin", pattern(10, 1));
    ASSERT_TRUE(startSaveSystem());
    EXPECT_EQ(wii().getFileCount(), 32u);
    EXPECT_STREQ(wii().getFileName(31), "a31");
    EXPECT_FALSE(wii().isBannerPresent()) << "the banner is beyond the 32 names kept";
    std::uint32_t blocks = 0, files = 0;
    wii().calcRequired(DEVICE_SAVE_SIZE, kABCSaveDevice::NO_SLOT, blocks, files);
    // A banner that is not among the kept names counts as missing, so a file for it is required
    // again although one is stored.
    EXPECT_EQ(files, 2u);
}

// A save that fails part-way keeps the previous save, on the flash memory
// and in the manager's tables.
struct tFaultCase
{
    const char* what;
    pl::NandFault fault;
    // How many matching operations pass before the fault strikes. A save writes the description
    // first and then the data, so for a write fault 0 hits the description and 1 hits the data.
    std::uint32_t after;
    bool existing; // the slot had a save before
};

class WiiFailedSave : public SaveFolderFixture, public ::testing::WithParamInterface<tFaultCase>
{
};

TEST_P(WiiFailedSave, KeepsThePreviousSave)
{
    const tFaultCase& c = GetParam();
    ASSERT_TRUE(startSaveSystem());
    const auto oldData = pattern(DEVICE_SAVE_SIZE, 1);
    if (c.existing)
    {
        ASSERT_EQ(saveSession(4, "Old save", oldData), SaveSuccessful);
    }
    // Taken before the fault is set, so that the files can be compared byte for byte after the
    // failed save.
    const auto before = c.existing ? fileBytes("4") : std::vector<std::uint8_t>();
    const auto bannerBefore = c.existing ? fileBytes("banner.bin") : std::vector<std::uint8_t>();

    // The fault waits through the start of the session: the check still reaches the slot menu, and
    // the failure appears only once the save is written.
    pl::nandInjectFault(c.fault, 1, c.after);
    saves().startSaveSession(DEVICE_SAVE_SIZE, 4, 0);
    EXPECT_EQ(saves().getSessionState(), InfoInitialising);
    EXPECT_EQ(saves().getSessionState(), MenuSelectSlot);
    const auto newData = pattern(DEVICE_SAVE_SIZE, 2);
    saves().requestSave(kString("New save"), newData.data());
    // An occupied slot puts one more state in between, which has to be answered before the session
    // goes on to save.
    if (c.existing)
    {
        EXPECT_EQ(saves().getSessionState(), PromptForOverwriting);
        saves().selectYesNo(true);
    }
    EXPECT_EQ(saves().getSessionState(), InfoSaving);
    EXPECT_EQ(saves().getSessionState(), InfoSaving);
    // The failure message stays through repeated queries until selectOk dismisses it further down.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(saves().getSessionState(), FailedToSave) << c.what;

    EXPECT_EQ(hasFile("4"), c.existing) << c.what;
    EXPECT_EQ(saves().slotExists(4), c.existing);
    if (c.existing)
    {
        EXPECT_EQ(fileBytes("4"), before) << c.what;
        kString text;
        EXPECT_TRUE(saves().getSlotDescription(4, text));
        EXPECT_EQ(text, "Old save") << "the tables keep the previous save too";
        EXPECT_EQ(wii().getSlotBufferLength(4), DEVICE_SAVE_SIZE);
    }
    // The banner of the previous save stays as it was (a new slot had none).
    EXPECT_EQ(wii().isBannerPresent(), c.existing) << c.what;
    EXPECT_EQ(hasFile("banner.bin"), c.existing) << c.what;
    if (c.existing)
    {
        EXPECT_EQ(fileBytes("banner.bin"), bannerBefore) << c.what;
    }
    // The new file is built under a name that begins with a dot, so such a name in the folder
    // means a copy was not removed.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();

    // Dismissing the failure starts the session over with a new check and the slot menu, so it has
    // to be ended by hand before the helpers run sessions of their own.
    saves().selectOk();
    EXPECT_EQ(saves().getSessionState(), InfoInitialising);
    EXPECT_EQ(saves().getSessionState(), MenuSelectSlot);
    saves().endSession();
    if (c.existing)
    {
        std::vector<std::uint8_t> loaded(DEVICE_SAVE_SIZE);
        EXPECT_EQ(loadSession(4, loaded), LoadSuccessful);
        EXPECT_EQ(loaded, oldData);
    }
    pl::nandClearFaults();
    // A normal save into the same slot must work after the failure, which shows that neither the
    // tables nor the folder were left in a state that blocks it.
    ASSERT_EQ(saveSession(4, "Retry", newData), SaveSuccessful);
    const auto after = fileBytes("4");
    ASSERT_EQ(after.size(), 96 + DEVICE_SAVE_SIZE);
    EXPECT_EQ(std::memcmp(after.data(), "Retry", 6), 0)
        << "the text and its NUL; the rest of the entry is not significant";
    EXPECT_TRUE(std::equal(newData.begin(), newData.end(), after.begin() + 96));
    EXPECT_TRUE(wii().isBannerPresent());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WiiFailedSave,
    ::testing::Values(tFaultCase{"description write fails", pl::NAND_FAULT_WRITE_ERROR, 0, true},
                      tFaultCase{"data write cut short", pl::NAND_FAULT_WRITE_ERROR, 1, true},
                      tFaultCase{"no space for the data", pl::NAND_FAULT_NO_SPACE, 1, true},
                      tFaultCase{"new slot: data write cut short", pl::NAND_FAULT_WRITE_ERROR, 1, false},
                      tFaultCase{"new slot: no entry", pl::NAND_FAULT_NO_ENTRIES, 0, false}));

TEST_F(WiiSaveTest, AFailedBannerFailsTheSaveButKeepsTheSlot)
{
    ASSERT_TRUE(startSaveSystem());
    pl::nandInjectFault(pl::NAND_FAULT_WRITE_ERROR, 1, 2); // description, data, then the banner
    // The slot file is finished before the banner is begun. The session therefore reports a
    // failure although the new save is complete and stays in its slot.
    EXPECT_EQ(saveSession(0, "x", pattern(DEVICE_SAVE_SIZE, 1)), FailedToSave);
    EXPECT_TRUE(saves().slotExists(0));
    EXPECT_EQ(fileBytes("0"), slotFile("x", pattern(DEVICE_SAVE_SIZE, 1)));
    EXPECT_FALSE(hasFile("banner.bin"));
}

// The banner is replaced as the slot file is: a write of the new one that
// fails leaves the previous banner whole.
TEST_F(WiiSaveTest, AFailedBannerKeepsThePreviousBanner)
{
    ASSERT_TRUE(startSaveSystem());
    ASSERT_EQ(saveSession(0, "first", pattern(DEVICE_SAVE_SIZE, 1)), SaveSuccessful);
    const auto banner = fileBytes("banner.bin");
    ASSERT_FALSE(banner.empty());
    pl::nandInjectFault(pl::NAND_FAULT_WRITE_ERROR, 1, 2); // description, data, then the banner
    EXPECT_EQ(saveSession(0, "second", pattern(DEVICE_SAVE_SIZE, 2)), FailedToSave);
    // The slot already holds the second save while the banner is still the first one's: the two
    // files are replaced one after the other, not as a unit.
    EXPECT_EQ(fileBytes("0"), slotFile("second", pattern(DEVICE_SAVE_SIZE, 2)));
    EXPECT_EQ(fileBytes("banner.bin"), banner);
    EXPECT_TRUE(wii().isBannerPresent());
    EXPECT_EQ(folderEntries(), 2u) << "no temporary file is left";
}

TEST_F(WiiSaveTest, AKillInTheMiddleOfASaveLeavesThePreviousSaveReadable)
{
    ASSERT_TRUE(startSaveSystem());
    const auto oldData = pattern(DEVICE_SAVE_SIZE, 1);
    ASSERT_EQ(saveSession(1, "Before", oldData), SaveSuccessful);

    // The child works on its own copy of the save system's memory, so only its changes in the
    // folder reach the parent. The parent's tables still describe the first save until it starts
    // the system again.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Writing past 600 bytes of any file kills this process (SIGXFSZ):
        // the slot's new data is cut off in the middle.
        struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // The 96-byte description fits under the limit, but the data would take the file to 1,120
        // bytes, so the process dies while writing it.
        struct rlimit size = {600, 600};
        ::setrlimit(RLIMIT_FSIZE, &size);
        // The exit behind this call is reached only if the save was not killed; the parent then
        // sees a normal exit with status 3, and its signal check fails.
        saveSession(1, "After", pattern(DEVICE_SAVE_SIZE, 2));
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    // Checked before the system starts again: the old file is whole because the new bytes went
    // into a separate copy, not because a later start repaired it.
    EXPECT_EQ(fileBytes("1"), slotFile("Before", oldData));

    // The next start of the game finds the previous save.
    ASSERT_TRUE(startSaveSystem());
    kString text;
    saves().startLoadSession(0);
    EXPECT_EQ(saves().getSessionState(), InfoInitialising);
    EXPECT_TRUE(saves().getSlotDescription(1, text));
    EXPECT_EQ(text, "Before");
    saves().endSession();
    std::vector<std::uint8_t> loaded(DEVICE_SAVE_SIZE);
    EXPECT_EQ(loadSession(1, loaded), LoadSuccessful);
    EXPECT_EQ(loaded, oldData);
    // The two entries are the slot file and the banner. The killed child had no chance to remove
    // its copy, so the start above must have done it.
    EXPECT_EQ(folderEntries(), 2u) << "the cut-off copy is cleared; the banner is still there";
    EXPECT_TRUE(hasFile("banner.bin"));
}
} // namespace
