#pragma once
// Save and load sessions. The game's save and load screens start a session,
// query its state once per frame and answer its questions; the device
// manager walks the session through finding the storage device, checking
// its room, asking (format? overwrite?), transferring and showing the
// outcome. Device errors never come back as return codes: they become held
// states, reported by every query until the game acknowledges them with
// selectOk (or starts a new session).
//
// The platform supplies the device list (the manager's pure virtual
// operations) and the devices themselves (kABCSaveDevice).
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

// What a session query answers: one bit each.
enum keSaveSessionState : std::uint32_t
{
    PlatformCannotSaveError = 0x1,
    NotEnoughMemory = 0x2,
    NotEnoughFiles = 0x4,
    Corrupt = 0x8,
    Unformatted = 0x10,
    DeviceRemoved = 0x20,
    DeviceInvalid = 0x40,
    FailedToFormat = 0x80,
    FailedToSave = 0x100,
    FailedToLoad = 0x200,
    PromptForFormatting = 0x400,
    ConfirmForFormatting = 0x800,
    PromptForOverwriting = 0x1000,
    MenuSelectDevice = 0x2000,
    MenuSelectSlot = 0x4000,
    InfoInitialising = 0x8000,
    InfoFormatting = 0x10000,
    InfoSaving = 0x20000,
    InfoLoading = 0x40000,
    FormatSuccessful = 0x80000,
    SaveSuccessful = 0x100000,
    LoadSuccessful = 0x200000,
    SessionFinished = 0x400000
};

// A storage device.
class kABCSaveDevice
{
public:
    // What init answers.
    enum eCheck : std::uint32_t
    {
        CHECK_BUSY = 0,
        CHECK_UNFORMATTED = 1,
        CHECK_CORRUPT = 2,
        CHECK_NO_SPACE = 3,
        CHECK_NO_FILES = 4,
        CHECK_UNUSABLE = 5,
        CHECK_REMOVED = 6,
        CHECK_READY = 7 // any value from 7 on
    };
    // What isSpaceAvailable answers.
    enum eSpace : std::uint32_t
    {
        SPACE_AVAILABLE = 0,
        SPACE_LACKING = 1,
        FILES_LACKING = 2
    };
    static constexpr unsigned long NO_SLOT = 0xFFFFFFFFul;

    virtual ~kABCSaveDevice() = default;
    // Checks the device for a session: size is the payload of a save (0 for
    // a load), slot the session's slot (NO_SLOT when it has none), port the
    // session's controller port.
    virtual std::uint32_t init(unsigned long size, unsigned long port, unsigned long slot) = 0;
    virtual bool eject(unsigned long, unsigned long) = 0;
    virtual bool supportsEject() = 0;
    virtual bool format() = 0;
    virtual bool supportsFormat() = 0;
    virtual std::uint32_t getSerialNumber() = 0;
    virtual kToken getFriendlyName() = 0;
    virtual unsigned long getTotalMemory() = 0;
    virtual unsigned long getAvailableMemory() = 0;
    virtual kToken getMemoryRequired() = 0;
    virtual std::uint32_t getSlotMaximum() = 0;
    virtual bool slotExists(unsigned long slot) = 0;
    virtual std::uint32_t isSpaceAvailable(unsigned long slot, unsigned long size) = 0;
    virtual unsigned long getSlotBufferLength(unsigned long slot) = 0;
    virtual bool writeSlot(unsigned long slot, const kString& description, const unsigned char* data,
                           unsigned long length) = 0;
    virtual bool readSlot(unsigned long slot, unsigned char* buffer, unsigned long length) = 0;
    virtual bool readDescription(unsigned long slot, kString& description) = 0;
    virtual bool isLastComplete() = 0;
    virtual bool isLastErroneous() = 0;
};

class kDeviceManagerBase
{
public:
    static constexpr std::uint32_t NO_DEVICE = 0xFFFFFFFFu;
    // Queries that keep showing a finished operation before the session
    // moves on (90 more after the one that finished it).
    static constexpr std::uint32_t FINISHED_QUERIES = 90;

    enum eRequest : std::uint32_t
    {
        REQUEST_NONE = 0,
        REQUEST_SAVE = 1,
        REQUEST_LOAD = 2,
        REQUEST_FORMAT = 3
    };

    kDeviceManagerBase();
    virtual ~kDeviceManagerBase();

    // A hook for the platform (the console's does nothing).
    virtual void getPlatform() = 0;
    virtual void update(float seconds) = 0;
    virtual bool supportsUsers() { return false; }
    virtual bool requestUsersSignedIn(unsigned long, bool) { return true; }
    virtual bool isUserSignedIn(unsigned long, bool) { return true; }
    virtual bool isSignInUIShowing() { return false; }
    virtual unsigned long getSupportedDeviceCount() = 0;
    virtual unsigned long getConnectedDeviceCount() = 0;
    // Null when there is no such device.
    virtual kABCSaveDevice* getConnectedDevice(unsigned long index) = 0;
    // Readies the platform's devices at start-up; false stops the start-up.
    virtual bool initialise() = 0;
    virtual void onStartSession() {}
    virtual void onEndSession() {}

    // The values the save system is initialised with; the title is what the
    // platform shows with the saved data. The value and the name are kept
    // for the platform and not read on the console.
    void setIdentity(const kToken& title, std::uint32_t value, const kToken& name);

    void startLoadSession(unsigned long port);
    void startSaveSession(unsigned long size, unsigned long slot, unsigned long port);
    void endSession();
    // Moves the session on by one step and answers where it stands.
    keSaveSessionState getSessionState();

    // Appends the names of the connected devices; answers how many.
    std::int32_t getDeviceList(ktArray<kToken>& names);
    void selectDevice(unsigned long index);

    // Asked of the selected device; with none selected: false, SPACE_LACKING,
    // false.
    bool slotExists(unsigned long slot);
    std::uint32_t isSpaceAvailable(unsigned long slot, unsigned long size);
    bool getSlotDescription(unsigned long slot, kString& description);

    // Writes the session's payload size of bytes from data into the
    // session's slot with the description (data must stay valid until the
    // session reports the outcome). A slot that exists is asked about first.
    void requestSave(const kString& description, const unsigned char* data);
    // Reads the slot's data into buffer (length bytes; valid until the
    // outcome is reported).
    void requestLoad(unsigned long slot, unsigned char* buffer, unsigned long length);
    void selectYesNo(bool yes);
    // Acknowledges an error state.
    void selectOk();

    const kToken& getTitle() const { return m_title; }
    std::uint32_t getStartupValue() const { return m_startupValue; }
    const kToken& getSecondName() const { return m_secondName; }
    const kToken& getSpaceRequired() const { return m_requiredSpace; }
    const kToken& getDeviceName() const { return m_deviceName; }
    std::uint32_t getSelectedDevice() const { return m_selectedDevice; }

protected:
    // The connected device whose serial number is the selected one.
    kABCSaveDevice* findSelectedDevice();

private:
    void reset();
    // Reports state until selectOk; a held state ends any question and
    // operation.
    keSaveSessionState hold(std::uint32_t state);
    // Steps b to d of a query: runs or watches the operation in progress.
    keSaveSessionState runOperation(kABCSaveDevice& device, eRequest request, std::uint32_t busy,
                                    std::uint32_t failed, std::uint32_t finished);
    void perform(kABCSaveDevice& device);
    void deselect() { m_selectedDevice = NO_DEVICE; }

    kToken m_title;
    std::uint32_t m_startupValue = 0;
    kToken m_secondName;
    kToken m_requiredSpace;
    bool m_saveSession = false;
    std::uint32_t m_payloadSize = 0;
    std::int32_t m_sessionSlot = -1;
    std::int32_t m_controllerPort = -1;
    std::uint32_t m_selectedDevice = NO_DEVICE;
    std::uint32_t m_question = 0;
    std::uint32_t m_heldState = 0;
    std::uint32_t m_operation = 0;
    std::uint32_t m_finishedCount = 0;
    bool m_sessionEnded = true;
    kToken m_deviceName;
    std::uint32_t m_requested = REQUEST_NONE;
    std::uint32_t m_operationSlot = 0;
    kString m_description;
    // A save's payload (only read) or a load's destination; not owned.
    unsigned char* m_data = nullptr;
    std::uint32_t m_dataLength = 0;
};
