/*
 * Runs a save or load session as a state machine that advances when the game asks for its state. A
 * start call resets the fields and opens the session; requestSave, requestLoad and selectYesNo
 * record what is wanted, and later calls of getSessionState check the device, start the transfer
 * and watch it to its end. Four shared fields decide the answer: the held state (an error waiting
 * for selectOk), the open question, the operation under way and the pending request. The selected
 * device is remembered by serial number and looked up anew when needed, so its disappearance is
 * noticed.
 */
#include "engine/SaveSystem/kSaveSystem_DeviceManagerBase.h"

namespace
{

// Picks out the outcomes that are shown for a while before the session moves on. Failures are not
// among them, because they live in the held state.
bool isFinished(std::uint32_t operation)
{
    return operation == FormatSuccessful || operation == SaveSuccessful || operation == LoadSuccessful;
}

// Session slots and ports are kept signed (-1: none) and handed to the
// devices as unsigned words, so that none becomes 0xFFFFFFFF.
unsigned long asDeviceWord(std::int32_t value)
{
    // Goes through 32 bits first: where unsigned long has 64, converting -1 directly would give a
    // larger number that no longer equals NO_SLOT.
    return static_cast<std::uint32_t>(value);
}

} // namespace

kDeviceManagerBase::kDeviceManagerBase()
{
    reset();
}

kDeviceManagerBase::~kDeviceManagerBase() = default;

void kDeviceManagerBase::setIdentity(const kToken& title, std::uint32_t value, const kToken& name)
{
    m_title = title;
    m_startupValue = value;
    m_secondName = name;
}

// Also drops the selected device. The identity from setIdentity survives, and the session stays
// ended until a start call opens it.
void kDeviceManagerBase::reset()
{
    m_requiredSpace = kToken::EMPTY;
    m_saveSession = false;
    m_payloadSize = 0;
    m_sessionSlot = -1;
    m_controllerPort = -1;
    m_selectedDevice = NO_DEVICE;
    m_question = 0;
    m_heldState = 0;
    m_operation = 0;
    m_finishedCount = 0;
    m_sessionEnded = true;
    m_requested = REQUEST_NONE;
    m_operationSlot = 0;
    m_data = nullptr;
    m_dataLength = 0;
}

void kDeviceManagerBase::startLoadSession(unsigned long port)
{
    // Has to come first, as it would wipe the port and mark the session ended again.
    reset();
    m_controllerPort = static_cast<std::int32_t>(port);
    m_saveSession = false;
    m_sessionEnded = false;
}

void kDeviceManagerBase::startSaveSession(unsigned long size, unsigned long slot, unsigned long port)
{
    reset();
    m_saveSession = true;
    // Used twice later: as the size the device checks its room for, and as the length requestSave
    // passes to the write.
    m_payloadSize = static_cast<std::uint32_t>(size);
    m_sessionSlot = static_cast<std::int32_t>(slot);
    m_controllerPort = static_cast<std::int32_t>(port);
    m_sessionEnded = false;
}

// A request not yet started is not carried out after this, since getSessionState answers
// SessionFinished before it reaches the device.
void kDeviceManagerBase::endSession()
{
    m_sessionEnded = true;
    onEndSession();
}

// Matching by serial number keeps the selection right when the list shifts. Null means either
// nothing selected or the selected device gone; getSessionState tells the two apart by
// m_selectedDevice.
kABCSaveDevice* kDeviceManagerBase::findSelectedDevice()
{
    if (m_selectedDevice == NO_DEVICE)
        return nullptr;
    const unsigned long count = getConnectedDeviceCount();
    for (unsigned long i = 0; i < count; ++i)
    {
        kABCSaveDevice* device = getConnectedDevice(i);
        if (device && device->getSerialNumber() == m_selectedDevice)
            return device;
    }
    return nullptr;
}

// Leaves m_requested as it is; a caller that means to drop the request does so itself.
keSaveSessionState kDeviceManagerBase::hold(std::uint32_t state)
{
    m_heldState = state;
    m_question = 0;
    m_operation = 0;
    return static_cast<keSaveSessionState>(state);
}

// Starts the requested transfer and clears the request, so that it is started once. Success turns
// it into an operation for runOperation to watch; a refusal becomes a held error.
void kDeviceManagerBase::perform(kABCSaveDevice& device)
{
    bool done = false;
    std::uint32_t busy = 0;
    std::uint32_t failed = 0;
    switch (m_requested)
    {
    case REQUEST_SAVE:
        done = device.writeSlot(m_operationSlot, m_description, m_data, m_dataLength);
        busy = InfoSaving;
        failed = FailedToSave;
        break;
    case REQUEST_LOAD:
        done = device.readSlot(m_operationSlot, m_data, m_dataLength);
        busy = InfoLoading;
        failed = FailedToLoad;
        break;
    case REQUEST_FORMAT:
        done = device.format();
        busy = InfoFormatting;
        failed = FailedToFormat;
        break;
    default:
        return;
    }
    if (done)
    {
        m_heldState = 0;
        m_operation = busy;
    }
    else
    {
        m_heldState = failed;
        m_operation = 0;
    }
    m_question = 0;
    m_requested = REQUEST_NONE;
    m_description.empty();
}

keSaveSessionState kDeviceManagerBase::runOperation(kABCSaveDevice& device, eRequest request,
                                                    std::uint32_t busy, std::uint32_t failed,
                                                    std::uint32_t finished)
{
    if (m_requested == request)
    {
        // Even a refused start is answered as busy: perform has set the held state, and the next
        // query reports it.
        perform(device);
        return static_cast<keSaveSessionState>(busy);
    }
    // Reached once the request has been cleared. The error flag is read after the device says it
    // is complete, not while it is still working.
    if (!device.isLastComplete())
        return static_cast<keSaveSessionState>(busy);
    if (device.isLastErroneous())
        return hold(failed);
    m_operation = finished;
    m_finishedCount = 0;
    return static_cast<keSaveSessionState>(finished);
}

// Answers by priority: ended session, no supported device, held error, finished outcome, and then
// the device itself. The early returns mean that an error hides the device until it is cleared,
// and that a transfer advances no further unless this is called.
keSaveSessionState kDeviceManagerBase::getSessionState()
{
    if (m_sessionEnded)
        return SessionFinished;
    if (getSupportedDeviceCount() == 0)
        return PlatformCannotSaveError;
    if (m_heldState != 0)
        return static_cast<keSaveSessionState>(m_heldState);

    if (isFinished(m_operation))
    {
        // Counts before comparing: with FINISHED_QUERIES at 90, the 90 queries after the finishing
        // one repeat the outcome and the 91st moves on.
        if (++m_finishedCount <= FINISHED_QUERIES)
            return static_cast<keSaveSessionState>(m_operation);
        if (m_operation != FormatSuccessful)
        {
            m_sessionEnded = true;
            return SessionFinished;
        }
        // A finished format goes back to checking the device.
        m_heldState = 0;
        m_operation = 0;
        m_question = 0;
        m_finishedCount = 0;
    }

    if (kABCSaveDevice* device = findSelectedDevice())
    {
        m_deviceName = device->getFriendlyName();
        m_requiredSpace = device->getMemoryRequired();

        // An operation under way goes straight to runOperation, so the device is not checked again
        // in the middle of a transfer.
        switch (m_operation)
        {
        case InfoFormatting:
            return runOperation(*device, REQUEST_FORMAT, InfoFormatting, FailedToFormat, FormatSuccessful);
        case InfoSaving:
            return runOperation(*device, REQUEST_SAVE, InfoSaving, FailedToSave, SaveSuccessful);
        case InfoLoading:
            return runOperation(*device, REQUEST_LOAD, InfoLoading, FailedToLoad, LoadSuccessful);
        default:
            break;
        }

        // A load passes size 0, which asks for no room. The check also runs while a question is
        // open, so a device that fails it replaces the question with an error.
        const std::uint32_t code = device->init(m_saveSession ? m_payloadSize : 0,
                                                asDeviceWord(m_controllerPort), asDeviceWord(m_sessionSlot));
        // The check works out what it needs anew: the text read above is
        // the previous check's, and a failed check is held (and its text
        // shown) from this query on.
        m_requiredSpace = device->getMemoryRequired();
        switch (code)
        {
        case kABCSaveDevice::CHECK_BUSY:
            return InfoInitialising;
        case kABCSaveDevice::CHECK_CORRUPT:
            return hold(Corrupt);
        case kABCSaveDevice::CHECK_NO_SPACE:
            return hold(NotEnoughMemory);
        case kABCSaveDevice::CHECK_NO_FILES:
            return hold(NotEnoughFiles);
        case kABCSaveDevice::CHECK_UNUSABLE:
            return hold(DeviceInvalid);
        case kABCSaveDevice::CHECK_REMOVED:
            return hold(DeviceRemoved);
        default:
            break;
        }

        if (m_question != 0)
            return static_cast<keSaveSessionState>(m_question);
        // Requests are looked at before the unformatted code: a confirmed format has to get
        // through on a device that still answers CHECK_UNFORMATTED, instead of being asked about
        // again.
        switch (m_requested)
        {
        case REQUEST_SAVE:
            m_operation = InfoSaving;
            break;
        case REQUEST_LOAD:
            m_operation = InfoLoading;
            break;
        case REQUEST_FORMAT:
            m_operation = InfoFormatting;
            break;
        default:
            if (code == kABCSaveDevice::CHECK_UNFORMATTED)
            {
                // Formatting is offered in a save session; for a load the unformatted device is an
                // error to acknowledge.
                if (!m_saveSession)
                    return hold(Unformatted);
                m_question = PromptForFormatting;
                return PromptForFormatting;
            }
            return static_cast<keSaveSessionState>(m_operation != 0 ? m_operation : MenuSelectSlot);
        }
        // The transfer itself runs at the next query.
        return static_cast<keSaveSessionState>(m_operation);
    }

    if (m_selectedDevice != NO_DEVICE)
    {
        // The selected device has gone: what was under way has failed.
        std::uint32_t state = DeviceRemoved;
        // A started transfer shows in m_operation, a request not yet picked up in m_requested, so
        // both are tested.
        if (m_operation == InfoFormatting || m_requested == REQUEST_FORMAT)
            state = FailedToFormat;
        else if (m_operation == InfoSaving || m_requested == REQUEST_SAVE)
            state = FailedToSave;
        else if (m_operation == InfoLoading || m_requested == REQUEST_LOAD)
            state = FailedToLoad;
        if (state != DeviceRemoved)
        {
            m_requested = REQUEST_NONE;
            m_description.empty();
        }
        return hold(state);
    }

    m_deviceName = kToken::EMPTY;
    m_requiredSpace = kToken::EMPTY;
    m_operation = 0;
    m_question = 0;
    // A lone connected device is picked without asking when the platform supports just one. With
    // more supported, the player chooses even if one is connected.
    if (getConnectedDeviceCount() == 1 && getSupportedDeviceCount() == 1)
    {
        selectDevice(0);
        return InfoInitialising;
    }
    return MenuSelectDevice;
}

std::int32_t kDeviceManagerBase::getDeviceList(ktArray<kToken>& names)
{
    std::int32_t added = 0;
    const unsigned long count = getConnectedDeviceCount();
    // A device that is null, or whose name add refuses, is not counted.
    for (unsigned long i = 0; i < count; ++i)
        if (kABCSaveDevice* device = getConnectedDevice(i); device && names.add(device->getFriendlyName()))
            ++added;
    return added;
}

// An index past the connected devices leaves nothing selected, which sends the session back to
// choosing a device.
void kDeviceManagerBase::selectDevice(unsigned long index)
{
    kABCSaveDevice* device = index < getConnectedDeviceCount() ? getConnectedDevice(index) : nullptr;
    m_selectedDevice = device ? device->getSerialNumber() : NO_DEVICE;
}

bool kDeviceManagerBase::slotExists(unsigned long slot)
{
    kABCSaveDevice* device = findSelectedDevice();
    return device && device->slotExists(slot);
}

std::uint32_t kDeviceManagerBase::isSpaceAvailable(unsigned long slot, unsigned long size)
{
    kABCSaveDevice* device = findSelectedDevice();
    return device ? device->isSpaceAvailable(slot, size)
                  : static_cast<std::uint32_t>(kABCSaveDevice::SPACE_LACKING);
}

bool kDeviceManagerBase::getSlotDescription(unsigned long slot, kString& description)
{
    kABCSaveDevice* device = findSelectedDevice();
    return device && device->readDescription(slot, description);
}

void kDeviceManagerBase::requestSave(const kString& description, const unsigned char* data)
{
    m_operationSlot = static_cast<std::uint32_t>(m_sessionSlot);
    m_description = description;
    // Only read: the same field holds a load's destination.
    m_data = const_cast<unsigned char*>(data);
    m_dataLength = m_payloadSize;
    m_question = 0;
    m_heldState = 0;
    m_operation = 0;
    // An existing slot makes no request yet: selectYesNo makes it on yes, and on no just closes
    // the question.
    if (slotExists(m_operationSlot))
        m_question = PromptForOverwriting;
    else
        m_requested = REQUEST_SAVE;
}

void kDeviceManagerBase::requestLoad(unsigned long slot, unsigned char* buffer, unsigned long length)
{
    m_operationSlot = static_cast<std::uint32_t>(slot);
    m_data = buffer;
    m_dataLength = static_cast<std::uint32_t>(length);
    m_question = 0;
    m_heldState = 0;
    m_operation = 0;
    m_requested = REQUEST_LOAD;
}

// Formatting takes two yeses: the first turns PromptForFormatting into ConfirmForFormatting, the
// second makes the request. Overwriting takes one. No to the first format question also deselects
// the device; no to the confirmation keeps it, so a check that still finds it unformatted asks the
// first question again.
void kDeviceManagerBase::selectYesNo(bool yes)
{
    if (yes)
    {
        if (m_question == PromptForFormatting)
            m_question = ConfirmForFormatting;
        else
        {
            if (m_question == ConfirmForFormatting)
                m_requested = REQUEST_FORMAT;
            else if (m_question == PromptForOverwriting)
                m_requested = REQUEST_SAVE;
            m_question = 0;
        }
    }
    else
    {
        if (m_question == PromptForFormatting)
            deselect();
        m_question = 0;
    }
    m_heldState = 0;
    m_operation = 0;
}

void kDeviceManagerBase::selectOk()
{
    switch (m_heldState)
    {
    case NotEnoughMemory:
    case NotEnoughFiles:
    case Corrupt:
    case Unformatted:
    case DeviceRemoved:
    case DeviceInvalid:
    case FailedToFormat:
    case FailedToSave:
        // The device is examined afresh at the next query.
        deselect();
        [[fallthrough]];
    // A failed load keeps the device selected, so the next query checks the same one. If it has
    // gone, that query reports DeviceRemoved, and acknowledging that deselects it.
    case FailedToLoad:
        m_heldState = 0;
        m_operation = 0;
        m_question = 0;
        break;
    default:
        break;
    }
}
