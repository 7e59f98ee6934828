/*
 * Acts as both device manager and storage device for the console's flash memory, where a save slot
 * is a file named by its number and a banner file lies beside the slots. initialise reads the file
 * list, the free space and the slots into tables, from which descriptions and stored lengths are
 * later taken. A save writes the slot file, then the banner, and then rereads the list and free
 * space so that the tables follow the flash memory. Both kinds of file are replaced by a safe
 * write that takes effect at its commit. The answer of a room check is cached as a verdict, which
 * a write or a changed requirement makes invalid.
 */
#include "engine/SaveSystem/kSaveSystem_DeviceManagerWii.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/SaveSystem/kSaveSystem_Banner.h"
#include "platform/Nand/plNand_Banner.h"
#include "platform/Nand/plNand_FileSystem.h"
#include "platform/Tpl/plTpl_Palette.h"
#include "platform/Log/plLog_Channel.h"

const char* const kDeviceManagerWii::SYSTEM_MEMORY = "System Memory";
const char* const kDeviceManagerWii::BANNER_FILE = "banner.bin";

namespace
{

constexpr std::uint64_t blocksFor(std::uint64_t bytes)
{
    // Rounds up to whole blocks: 0 bytes take 0 blocks, 1 byte takes 1, and BLOCK_SIZE + 1 bytes
    // take 2.
    return (bytes + kDeviceManagerWii::BLOCK_SIZE - 1) / kDeviceManagerWii::BLOCK_SIZE;
}

// The file name of a slot is its number in decimal, so slot 3 is the file "3". Twelve characters
// are enough for the longest 32-bit number, 4294967295, and its NUL.
struct tSlotName
{
    explicit tSlotName(std::uint32_t slot) { std::snprintf(text, sizeof(text), "%u", slot); }
    char text[12];
};

} // namespace

kDeviceManagerWii::kDeviceManagerWii()
{
    std::memset(m_descriptions, 0, sizeof(m_descriptions));
    std::memset(m_slotLengths, 0, sizeof(m_slotLengths));
    std::memset(m_slotFiles, NO_FILE, sizeof(m_slotFiles));
    std::memset(m_fileNames, 0, sizeof(m_fileNames));
    m_fileCount = 0;
    m_bannerPresent = false;
    m_storedBannerLength = 0;
    m_bannerSize = 0;
    m_verdictValid = false;
    m_verdict = 0;
    m_freeBlocks = 0;
    m_requiredBlocks = 0;
    m_requiredFiles = 0;
}

kDeviceManagerWii::~kDeviceManagerWii() = default;

kABCHeap& kDeviceManagerWii::heap() const
{
    // Palettes and the banner record are taken from the heap that holds this object, so the
    // manager needs no heap pointer of its own.
    return *kMemorySystem::get().whatHeap(this);
}

kToken kDeviceManagerWii::getFriendlyName()
{
    return kToken(SYSTEM_MEMORY);
}

// Reads the requirement that init and isSpaceAvailable keep, so the text follows whichever ran
// last. After the check for a load it is "0 blocks".
kToken kDeviceManagerWii::getMemoryRequired()
{
    kString text;
    text.printf("%u blocks", m_requiredBlocks);
    return kToken(text);
}

// Unpacks the whole icon palette just to read its image count, on which the banner's size depends.
// saveBanner applies the same upper limit, so both arrive at the same size.
std::uint32_t kDeviceManagerWii::countIcons()
{
    unsigned char* icons = getIconTpl(heap());
    if (!icons)
        return 0;
    pl::TplPalette palette;
    const std::uint32_t count = pl::tplBind(icons, ICON_TPL.size, palette) ? palette.imageCount : 0;
    returnIconTpl(icons);
    return std::min(count, pl::NAND_BANNER_MAX_ICONS);
}

bool kDeviceManagerWii::initialise()
{
    if (pl::nandInit() != pl::NAND_OK)
        return false;
    // Has to be known before the first room check, because calcRequired counts the blocks of a
    // banner of this size.
    m_bannerSize = pl::nandBannerSize(countIcons());
    if (!readFileList() || !readFreeSpace())
        return false;
    // With no buffer and length 0, readSlot takes in the description and the stored length but not
    // the data. Its answer is ignored, since a slot without a file is no reason to stop the
    // start-up.
    for (std::uint32_t slot = 0; slot < SLOT_COUNT; ++slot)
        readSlot(slot, nullptr, 0);
    return true;
}

// Asks the flash memory twice: without a buffer for the count, then for the names themselves.
bool kDeviceManagerWii::readFileList()
{
    std::uint32_t count = 0;
    if (pl::nandListFiles(nullptr, &count) != pl::NAND_OK)
        return false;
    // names has room for FILE_MAXIMUM entries, so the count is limited before the second call uses
    // it.
    count = std::min(count, FILE_MAXIMUM);
    char names[FILE_MAXIMUM * FILE_NAME_SIZE];
    if (count > 0 && pl::nandListFiles(names, &count) != pl::NAND_OK)
        return false;
    // The listing has succeeded by now; a failed one returns above and leaves the old tables
    // untouched.
    std::memset(m_fileNames, 0, sizeof(m_fileNames));
    m_bannerPresent = false;
    const char* name = names;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The names lie back to back, so the next starts one byte past this one's NUL: after "0"
        // at offset 0, "banner.bin" starts at offset 2. The copy stops at FILE_NAME_SIZE - 1
        // characters, and the zeroed table supplies the NUL.
        const std::size_t length = std::strlen(name);
        std::memcpy(m_fileNames[i], name, std::min<std::size_t>(length, FILE_NAME_SIZE - 1));
        if (std::strcmp(m_fileNames[i], BANNER_FILE) == 0)
            m_bannerPresent = true;
        name += length + 1;
    }
    m_fileCount = count;
    m_storedBannerLength = 0;
    if (m_bannerPresent)
    {
        // A banner that cannot be measured counts as taking no room, so the
        // requirement holds the whole new one.
        pl::NandFile file;
        std::uint32_t length = 0;
        if (pl::nandOpenForReading(BANNER_FILE, &file) == pl::NAND_OK)
        {
            if (pl::nandGetLength(&file, &length) == pl::NAND_OK)
                m_storedBannerLength = length;
            pl::nandClose(&file);
        }
    }
    return true;
}

bool kDeviceManagerWii::readFreeSpace()
{
    std::uint32_t blocks = 0;
    std::uint32_t entries = 0;
    if (pl::nandGetFreeSpace(&blocks, &entries) != pl::NAND_OK)
        return false;
    m_freeBlocks = blocks;
    return true;
}

// Works out the blocks and files a save needs beyond what is already stored. Say the new slot file
// takes 3 blocks and a whole banner 2: with neither stored, the answer is 5 blocks and 2 files.
// With a whole banner in place and an old slot file of 2 blocks, it is 3 - 2 = 1 block and 0
// files.
void kDeviceManagerWii::calcRequired(unsigned long size, unsigned long slot, std::uint32_t& blocks,
                                     std::uint32_t& files)
{
    // Signed, because the old slot file is subtracted below: a 1-block save over a 3-block one
    // gives -2, which the clamp at the end turns into 0.
    std::int64_t b =
        static_cast<std::int64_t>(blocksFor(static_cast<std::uint64_t>(size) + DESCRIPTION_SIZE));
    std::int64_t f = 1;
    if (!m_bannerPresent)
    {
        b += static_cast<std::int64_t>(blocksFor(m_bannerSize));
        f += 1;
    }
    else
    {
        // The banner in place is replaced by a whole one, which needs the
        // blocks it takes beyond the old one's (a damaged banner cut short
        // frees fewer). A larger old banner frees its surplus only after the
        // slot file is written, so it never counts against the slot's needs.
        const std::uint64_t whole = blocksFor(m_bannerSize);
        const std::uint64_t stored = blocksFor(m_storedBannerLength);
        if (whole > stored)
            b += static_cast<std::int64_t>(whole - stored);
    }
    // Without a slot the save is counted as a new file.
    if (slot != NO_SLOT && slotExists(slot))
    {
        b -= static_cast<std::int64_t>(
            blocksFor(static_cast<std::uint64_t>(m_slotLengths[slot]) + DESCRIPTION_SIZE));
        f -= 1;
    }
    blocks = static_cast<std::uint32_t>(std::clamp<std::int64_t>(b, 0, UINT32_MAX));
    files = static_cast<std::uint32_t>(std::max<std::int64_t>(f, 0));
}

// Blocks are judged before files, so when both are lacking the answer is SPACE_LACKING. The limits
// of the save area and of the whole memory count alike.
std::uint32_t kDeviceManagerWii::isAvailable(std::uint32_t blocks, std::uint32_t files)
{
    // The case of a save that fits in the blocks of the file it replaces: the flash memory need
    // not be asked.
    if (blocks == 0 && files == 0)
        return SPACE_AVAILABLE;
    std::uint32_t answer = 0;
    // An unanswered question counts as no room, so a save is not begun on a guess.
    if (pl::nandCheckRoom(blocks, files, &answer) != pl::NAND_OK)
        return SPACE_LACKING;
    if (answer & (pl::NAND_ROOM_AREA_BLOCKS | pl::NAND_ROOM_MEMORY_BLOCKS))
        return SPACE_LACKING;
    if (answer & (pl::NAND_ROOM_AREA_ENTRIES | pl::NAND_ROOM_MEMORY_ENTRIES))
        return FILES_LACKING;
    return SPACE_AVAILABLE;
}

std::uint32_t kDeviceManagerWii::init(unsigned long size, unsigned long, unsigned long slot)
{
    // A load needs no room, so it is ready at once and clears the requirement.
    if (size == 0)
    {
        m_requiredBlocks = 0;
        m_requiredFiles = 0;
        return CHECK_READY;
    }
    std::uint32_t blocks, files;
    calcRequired(size, slot, blocks, files);
    // getSessionState calls this on repeated queries. The flash memory is asked again when the
    // requirement has changed or a write has cleared m_verdictValid; otherwise the stored verdict
    // answers.
    if (blocks != m_requiredBlocks || files != m_requiredFiles)
    {
        m_requiredBlocks = blocks;
        m_requiredFiles = files;
        m_verdictValid = false;
    }
    if (!m_verdictValid)
    {
        m_verdict = isAvailable(blocks, files);
        m_verdictValid = true;
    }
    switch (m_verdict)
    {
    case SPACE_LACKING:
        return CHECK_NO_SPACE;
    case FILES_LACKING:
        return CHECK_NO_FILES;
    default:
        return CHECK_READY;
    }
}

std::uint32_t kDeviceManagerWii::isSpaceAvailable(unsigned long slot, unsigned long size)
{
    std::uint32_t blocks, files;
    calcRequired(size, slot, blocks, files);
    // The cached verdict belongs to the stored requirement: changing that
    // requirement makes the verdict stale.
    if (blocks != m_requiredBlocks)
    {
        m_requiredBlocks = blocks;
        m_verdictValid = false;
    }
    // Asked directly and not stored as the verdict, which init works out for itself.
    return isAvailable(blocks, files);
}

// Answered from the table, without reading the flash memory. A slot marked CUT_FILE is refused
// just as an empty one is, since it has no description to give.
bool kDeviceManagerWii::readDescription(unsigned long slot, kString& description)
{
    if (slot >= SLOT_COUNT || m_slotFiles[slot] != READ_FILE)
        return false;
    const char* text = m_descriptions[slot];
    return description.set(text, static_cast<std::int32_t>(strnlen(text, DESCRIPTION_MAXIMUM)));
}

// Stores a slot as a description entry of fixed size followed by the data. The tables change after
// the commit has succeeded, so after a failed write they still describe the earlier file.
bool kDeviceManagerWii::writeSlotFile(std::uint32_t slot, const kString& description,
                                      const unsigned char* data, std::uint32_t length)
{
    const tSlotName name(slot);
    const std::int32_t created = pl::nandCreateFile(name.text);
    // A file that exists already is the normal overwrite. created is kept, because a failure below
    // may delete the file only if this call made it.
    if (created != pl::NAND_OK && created != pl::NAND_ERROR_EXISTS)
        return false;

    // The entry as it will be stored: the new text, its NUL and zeros. What
    // the slot's entry held after its text is not kept (no reader looks at
    // those bytes): over a damaged file it would be the damaged bytes,
    // written again into a new save.
    char entry[DESCRIPTION_SIZE] = {};
    const std::size_t count = strnlen(description.c_str(), DESCRIPTION_MAXIMUM);
    std::memcpy(entry, description.c_str(), count);
    entry[count] = '\0';

    pl::NandFile file;
    // written links the steps: after the first failure the remaining ones are skipped, so an
    // incomplete file is not committed.
    bool written = pl::nandOpenForSafeWriting(name.text, &file) == pl::NAND_OK;
    written = written &&
              pl::nandWrite(&file, entry, DESCRIPTION_SIZE) == static_cast<std::int32_t>(DESCRIPTION_SIZE);
    // An empty record skips this write, which is why writeSlot can accept null data with length 0.
    written =
        written && (length == 0 || pl::nandWrite(&file, data, length) == static_cast<std::int32_t>(length));
    // The commit closes the file whatever its outcome.
    written = written && pl::nandCommit(&file) == pl::NAND_OK;
    if (!written)
    {
        if (file.descriptor >= 0)
            pl::nandClose(&file); // without committing: the previous file stays
        if (created == pl::NAND_OK)
            pl::nandDeleteFile(name.text); // the empty file made for this write
        return false;
    }
    std::memcpy(m_descriptions[slot], entry, DESCRIPTION_SIZE);
    m_slotLengths[slot] = length;
    m_slotFiles[slot] = READ_FILE;
    return true;
}

bool kDeviceManagerWii::writeSlot(unsigned long slot, const kString& description, const unsigned char* data,
                                  unsigned long length)
{
    if (slot >= SLOT_COUNT || length > DATA_MAXIMUM || (!data && length != 0))
        return false;
    // The banner in place stays until the new one replaces it whole (a safe
    // write, as the slot's): a save that fails or is cut off at any moment
    // leaves the save area with a banner.
    const bool written = writeSlotFile(static_cast<std::uint32_t>(slot), description, data,
                                       static_cast<std::uint32_t>(length));
    // Dropped on failure too, since the attempt may have changed what is stored.
    m_verdictValid = false;
    if (!written)
    {
        // Keep the tables true to the flash memory.
        readFileList();
        readFreeSpace();
        return false;
    }
    // The three results are gathered before they are combined, so the tables are reread even when
    // the banner fails. The slot file is already committed here, so false can also mean that the
    // data was written but a later step was not completed.
    const bool banner = saveBanner();
    const bool listed = readFileList();
    const bool measured = readFreeSpace();
    return banner && listed && measured;
}

// Builds the complete record in memory before touching the file. A palette that does not unpack,
// an image of the wrong size or a failed allocation therefore leaves the stored banner as it was.
bool kDeviceManagerWii::saveBanner()
{
    kABCHeap& h = heap();
    unsigned char* picture = getBannerTpl(h);
    unsigned char* icons = getIconTpl(h);
    unsigned char* record = nullptr;
    std::uint32_t size = 0;
    bool ready = false;
    pl::TplPalette pictures, iconPalette;
    pl::TplImage image;
    // The order matters: a palette is bound only after both have unpacked. The picture's size must
    // match exactly, because the copy below takes that many bytes from it.
    if (picture && icons && pl::tplBind(picture, BANNER_TPL.size, pictures) &&
        pl::tplBind(icons, ICON_TPL.size, iconPalette) && pl::tplGetImage(pictures, 0, image) &&
        image.dataSize == pl::NAND_BANNER_PICTURE_SIZE)
    {
        const std::uint32_t iconCount = std::min(iconPalette.imageCount, pl::NAND_BANNER_MAX_ICONS);
        size = pl::nandBannerSize(iconCount);
        record = static_cast<unsigned char*>(kMemorySystem::get().malloc(size, 32, &h, __FILE__, __LINE__));
        if (record)
        {
            wchar_t title[pl::NAND_BANNER_TEXT_UNITS] = {};
            // mbstowcs answers -1 for bytes that form no character in the current locale; the
            // title is then left empty instead of half converted. One unit is kept back for the
            // closing NUL.
            if (std::mbstowcs(title, getTitle().str(), pl::NAND_BANNER_TEXT_UNITS - 1) ==
                static_cast<std::size_t>(-1))
                title[0] = L'\0';
            title[pl::NAND_BANNER_TEXT_UNITS - 1] = L'\0';
            pl::nandInitBanner(record, BANNER_FLAGS, title, L"");
            std::memcpy(pl::nandBannerPicture(record), image.data, pl::NAND_BANNER_PICTURE_SIZE);
            ready = true;
            // One missing or wrongly sized icon clears ready, which ends the loop and keeps the
            // record from being written.
            for (std::uint32_t i = 0; i < iconCount && ready; ++i)
            {
                pl::TplImage icon;
                ready = pl::tplGetImage(iconPalette, i, icon) && icon.dataSize == pl::NAND_BANNER_ICON_SIZE;
                if (ready)
                {
                    std::memcpy(pl::nandBannerIcon(record, i), icon.data, pl::NAND_BANNER_ICON_SIZE);
                    pl::nandSetBannerIconSpeed(record, i, ICON_SPEED);
                }
            }
            // The place after the last icon gets speed 0, unlike the icons in use. A full set has
            // no such place, hence the test.
            if (iconCount < pl::NAND_BANNER_MAX_ICONS)
                pl::nandSetBannerIconSpeed(record, iconCount, 0);
        }
    }
    // The images have been copied into the record, so the palettes can go before the write. Null
    // is accepted, whichever one failed to unpack.
    returnBannerTpl(picture);
    returnIconTpl(icons);

    bool written = false;
    if (ready)
    {
        const std::int32_t created = pl::nandCreateFile(BANNER_FILE);
        pl::NandFile file;
        written = (created == pl::NAND_OK || created == pl::NAND_ERROR_EXISTS) &&
                  pl::nandOpenForSafeWriting(BANNER_FILE, &file) == pl::NAND_OK;
        written = written && pl::nandWrite(&file, record, size) == static_cast<std::int32_t>(size);
        written = written && pl::nandCommit(&file) == pl::NAND_OK;
        if (file.descriptor >= 0)
            pl::nandClose(&file);
        // An empty banner made for this write would pass for a real one.
        if (!written && created == pl::NAND_OK)
            pl::nandDeleteFile(BANNER_FILE);
        // The stored banner's length is part of what calcRequired counts, so an earlier verdict
        // may no longer hold.
        m_verdictValid = false;
    }
    if (record)
        kMemorySystem::get().free(record);
    return written;
}

// Serves two uses: initialise passes no buffer and fills the tables, while a load passes one and
// gets the data as well. The description is read and stored first in both cases.
bool kDeviceManagerWii::readSlot(unsigned long slot, unsigned char* buffer, unsigned long length)
{
    if (slot >= SLOT_COUNT || length > DATA_MAXIMUM)
        return false;
    const tSlotName name(static_cast<std::uint32_t>(slot));
    pl::NandFile file;
    if (pl::nandOpenForReading(name.text, &file) != pl::NAND_OK)
        return false;
    std::uint32_t fileLength = 0;
    bool read = pl::nandGetLength(&file, &fileLength) == pl::NAND_OK;
    if (read && fileLength < DESCRIPTION_SIZE)
    {
        // Not even the description is there: the slot holds a damaged file,
        // which is neither empty nor readable.
        std::memset(m_descriptions[slot], 0, DESCRIPTION_SIZE);
        m_slotLengths[slot] = 0;
        m_slotFiles[slot] = CUT_FILE;
    }
    // With length 0 this catches just the files too short for their description; a load also needs
    // its whole record to be there.
    if (read && fileLength < length + DESCRIPTION_SIZE)
    {
        // A cut file is refused whole; the file itself is left alone.
        pl::logLine(pl::LogLevel::Error, "SaveSystem",
                    "save slot file %s: %u bytes, shorter than its %u-byte description and %lu-byte record\n",
                    name.text, fileLength, static_cast<unsigned>(DESCRIPTION_SIZE), length);
        read = false;
    }
    char entry[DESCRIPTION_SIZE] = {};
    read =
        read && pl::nandRead(&file, entry, DESCRIPTION_SIZE) == static_cast<std::int32_t>(DESCRIPTION_SIZE);
    if (read)
    {
        // A stored text without its NUL ends where the longest text would.
        entry[DESCRIPTION_MAXIMUM] = '\0';
        std::memcpy(m_descriptions[slot], entry, DESCRIPTION_SIZE);
        // What follows the description counts as data: a file of DESCRIPTION_SIZE + 100 bytes has
        // a slot length of 100.
        m_slotLengths[slot] = fileLength - DESCRIPTION_SIZE;
        m_slotFiles[slot] = READ_FILE;
    }
    if (read && buffer)
    {
        // The stored data must be exactly as long as asked for.
        if (m_slotLengths[slot] != length)
            pl::logLine(pl::LogLevel::Error, "SaveSystem",
                        "save slot file %s: a record of %u bytes at offset %u, not %lu; not read\n",
                        name.text, static_cast<unsigned>(m_slotLengths[slot]),
                        static_cast<unsigned>(DESCRIPTION_SIZE), length);
        // Reading goes on where the description ended. The length is compared first, so a record
        // that is too long is refused before buffer is touched.
        read = m_slotLengths[slot] == length &&
               pl::nandRead(&file, buffer, static_cast<std::uint32_t>(length)) ==
                   static_cast<std::int32_t>(length);
    }
    // The steps above clear read instead of returning, so a file that was opened is closed
    // whatever failed.
    pl::nandClose(&file);
    return read;
}
