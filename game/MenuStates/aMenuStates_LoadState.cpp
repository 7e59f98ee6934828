#include "game/MenuStates/aMenuStates_LoadState.h"

#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_GameMediator.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(aLoadState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aLoadState, aBaseUiFaceState)

namespace
{
const kToken ATTEMPT_PROCEED_LOAD_EVENT("onAttemptProceedLoad");
const kToken MAINMENU_PRESENTATION("MAINMENU");
const kToken SLOT_NUMBER("slotNum");
const kToken PERCENTAGE_COMPLETE("percentage");
// Whether the highlighted slot holds a save. The percentage alone cannot
// tell: an empty slot reads 0, as does a save that has completed no story
// act yet.
const kToken SLOT_STATE("slotState");
constexpr long NO_TEXT = aSaveDialog::NO_TEXT;

// The slot a "slotNum" (counted from 1) names. The presentation is data:
// whatever it holds, the slot stays one of the three.
long slotFromProperty(long slotNum)
{
    const long n = slotNum - 1;
    return n < 0 ? 0 : (n >= aLoadState::SLOT_COUNT ? aLoadState::SLOT_COUNT - 1 : n);
}
} // namespace

void aLoadState::onInitialise()
{
    registerAction(ATTEMPT_PROCEED_LOAD_EVENT, &aLoadState::onAttempProceedLoad);
    m_menuState = StartLoad;
}

void aLoadState::onFocus(aGameEngine& engine)
{
    aBaseUiFaceState::onFocus(engine);
    m_dialog.open();
}

void aLoadState::onDefocus(const aGameEngine& engine)
{
    aBaseUiFaceState::onDefocus(engine);
    m_dialog.shut();
}

float aLoadState::minimumDisplayTime(std::uint32_t sessionState)
{
    switch (sessionState)
    {
    case InfoLoading:
        return INFO_LOADING_TIME;
    case LoadSuccessful:
        return LOAD_SUCCESSFUL_TIME;
    default:
        return 0.0f;
    }
}

void aLoadState::onAttempProceedLoad(aGameEngine&, const tMenuEvent&)
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    long slotNum = 0;
    getProperty(UICONTRACT_CLASS, SLOT_NUMBER, slotNum);
    services->setSaveGameSlot(slotFromProperty(slotNum));
    m_proceedRequested = true;
    m_inputEnabled = false;
    setProperty(UICONTRACT_CLASS, SLOT_STATE, SLOT_UNREAD);
}

void aLoadState::render(const aGameEngine& engine)
{
    aBaseUiFaceState::render(engine);
    if (isPresentationLoaded())
        m_dialog.render();
}

void aLoadState::onUpdate(float seconds, aGameEngine& engine)
{
    std::int32_t next = 0;
    if (m_dialog.answer(next))
    {
        m_menuState = static_cast<eMenuState>(next);
        return;
    }
    runMenuState(engine, seconds);
    m_dialog.show();
}

void aLoadState::runMenuState(aGameEngine& engine, float seconds)
{
    kSaveSystem* saves = kSaveSystem::get();
    aiMenuServices* services = getMenuService();
    switch (m_menuState)
    {
    case StartLoad:
    {
        if (saves)
            saves->endSession();
        if (!services)
            break;
        m_proceedRequested = false;
        m_deviceIndex = 0;
        m_slot = 0;
        m_lookedSlot = -1;
        m_refusalReported = false;
        services->setSaveGameSlot(aSaveGameData::INVALID_SAVE_SLOT);
        m_currentSessionState = 0;
        m_inputEnabled = false;
        m_displayTimeLeft = 0.0f;
        ktArray<std::int32_t> ports;
        if (const aControllerSystem* controllers = aControllerSystem::get())
            controllers->getLocalActiveControllerPorts(ports);
        if (!ports.isEmpty() && saves)
        {
            services->resetAll();
            saves->startLoadSession(static_cast<std::uint32_t>(ports[0]));
            m_menuState = Processing;
        }
        else
        {
            m_menuState = Finished;
        }
        break;
    }
    case Processing:
        processing(seconds);
        break;
    case LoadFinished:
    {
        if (!services)
            break;
        if (saves)
            saves->endSession();
        // More than the version word is judged here, on purpose: a record
        // overwritten inside but still reading 50 would otherwise be
        // half loaded as a campaign (see holdsASoundRecord).
        if (holdsASoundRecord())
        {
            services->loadGameData(m_saveBuffer.getBuffer(), aSaveGameData::SAVE_FILE_SIZE);
            m_menuState = Finished;
        }
        else
        {
            // Said once, while the message waits for its answer.
            kString why;
            holdsASoundRecord(&why);
            if (!why.isEmpty() && !m_refusalReported)
                pl::logLine(pl::LogLevel::Warning, "MenuStates", "%s; nothing restored\n", why.c_str());
            m_refusalReported = true;
            m_dialog.record(SessionFinished, 77, 11, 44, NO_TEXT, false, aSaveDialog::Ok, Finished);
        }
        break;
    }
    case Finished:
        if (!services)
            break;
        if (saves)
            saves->endSession();
        services->pushMenu(MAINMENU_PRESENTATION, engine, true);
        m_menuState = StartLoad;
        break;
    case SelectFile:
        if (saves)
            saves->endSession();
        m_inputEnabled = true;
        if (m_proceedRequested)
            m_menuState = Finished;
        break;
    case NoSlotSelected:
        if (!services)
            break;
        services->setSaveGameSlot(aSaveGameData::INVALID_SAVE_SLOT);
        m_menuState = Finished;
        break;
    case ReturnToWiiMenu:
        // The console's menu, once this frame has ended and the program has
        // been released.
        if (saves)
            saves->endSession();
        kErrorSystemWii::requestExit(kErrorSystemWii::EXIT_RETURN_TO_MENU);
        break;
    case WiiNoSpaceAvailable:
        m_dialog.record(SessionFinished, 90, m_noSpaceTextId, 49, NO_TEXT, false, aSaveDialog::Ok,
                        WiiNoSpaceAvailablePart2);
        break;
    case WiiNoSpaceAvailablePart2:
        m_dialog.record(SessionFinished, 90, 14, 44, 61, false, aSaveDialog::OkCancel, NoSlotSelected,
                        ReturnToWiiMenu);
        break;
    default:
        break;
    }
}

void aLoadState::processing(float seconds)
{
    kSaveSystem* saves = kSaveSystem::get();
    if (!saves)
        return;
    std::uint32_t s = saves->getSessionState();
    m_dialog.closeInfoUnless(s);
    // The one state without a handler here.
    if (s == NotEnoughFiles)
        return;
    if (s != m_currentSessionState)
    {
        if (m_displayTimeLeft > 0.0f)
        {
            s = m_currentSessionState;
        }
        else
        {
            m_currentSessionState = s;
            m_displayTimeLeft = minimumDisplayTime(s);
        }
    }
    if (m_displayTimeLeft > 0.0f)
        m_displayTimeLeft -= seconds;
    handleSessionState(s);
}

void aLoadState::handleSessionState(std::uint32_t state)
{
    kSaveSystem* saves = kSaveSystem::get();
    const auto s = static_cast<keSaveSessionState>(state);
    using D = aSaveDialog;
    switch (s)
    {
    case PlatformCannotSaveError:
        m_dialog.record(s, 70, 2, 43, NO_TEXT, true, D::Ok, Finished);
        break;
    case NotEnoughMemory:
        saves->selectOk();
        break;
    case Corrupt:
        m_dialog.record(s, 70, 3, 40, NO_TEXT, true, D::Ok, Finished);
        break;
    case Unformatted:
        m_dialog.record(s, 70, 4, 40, 58, false, D::OkCancel, SelectFile, StartLoad);
        break;
    case DeviceRemoved:
        m_dialog.record(s, 70, 5, 40, NO_TEXT, true, D::Ok, StartLoad);
        break;
    case DeviceInvalid:
        m_dialog.record(s, 72, 0, 42, 56, false, D::OkCancel, StartLoad, Finished);
        break;
    case FailedToLoad:
        m_dialog.record(s, 73, 6, 41, NO_TEXT, true, D::Ok, Finished);
        break;
    case PromptForOverwriting:
        saves->selectYesNo(false);
        break;
    case MenuSelectDevice:
    {
        ktArray<kToken> devices;
        if (saves->getDeviceList(devices) > 0)
        {
            m_deviceIndex = 0;
            saves->selectDevice(m_deviceIndex);
        }
        else
        {
            m_dialog.record(s, 74, 2, 43, NO_TEXT, false, D::Ok, Finished);
        }
        break;
    }
    case MenuSelectSlot:
        chooseSlot();
        break;
    case InfoInitialising:
        m_dialog.record(s, 79, 8, NO_TEXT, NO_TEXT, false, D::Info);
        break;
    case InfoLoading:
        m_dialog.record(s, 78, 9, NO_TEXT, NO_TEXT, false, D::Info);
        break;
    case LoadSuccessful:
        // The save system has read the bytes whole, but only the record
        // itself says whether they are a campaign: one of another version,
        // or with values the game never writes, goes straight to the
        // damaged file's message, so "Loaded." never shows for a file that
        // is not loaded.
        if (!holdsASoundRecord())
            m_menuState = LoadFinished;
        else
            m_dialog.record(s, 80, 10, NO_TEXT, NO_TEXT, false, D::Info);
        break;
    case SessionFinished:
        m_menuState = LoadFinished;
        break;
    default:
        break;
    }
}

// The campaign's reader takes what it can of any record of this version
// (up to an act it does not know, the values as they lie); the screen
// refuses the whole file instead when anything in it is outside what the
// game writes, so that a record overwritten inside is never half taken for
// a campaign and then saved over.
bool aLoadState::holdsASoundRecord(kString* why)
{
    const unsigned char* b = m_saveBuffer.getBuffer();
    if (!b)
        return false;
    aiMenuServices* services = getMenuService();
    if (aGameMediator* campaign = services ? services->getCampaignModel() : nullptr)
    {
        kString unused;
        return campaign->isSoundSaveRecord(b, aSaveGameData::SAVE_FILE_SIZE, why ? *why : unused);
    }
    const std::uint32_t version = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                                  std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
    return version == aSaveGameData::SAVE_FILE_VERSION;
}

bool aLoadState::slotFitsARecord(unsigned long slot) const
{
    kDeviceManagerBase* manager = kSaveSystem::getDeviceManager();
    kABCSaveDevice* device = manager ? manager->getConnectedDevice(m_deviceIndex) : nullptr;
    return device && device->getSlotBufferLength(slot) == aSaveGameData::SAVE_FILE_SIZE &&
           m_saveBuffer.isValid();
}

long aLoadState::lookAtSlot(unsigned long slot)
{
    if (!kSaveSystem::get()->slotExists(slot))
        return SLOT_EMPTY;
    // What the load will ask of the file, asked now: a record's length, read
    // whole, of this version and sound inside. The record read is the load's own buffer,
    // which a load fills again before it looks.
    kDeviceManagerBase* manager = kSaveSystem::getDeviceManager();
    kABCSaveDevice* device = manager ? manager->getConnectedDevice(m_deviceIndex) : nullptr;
    if (!slotFitsARecord(slot) ||
        !device->readSlot(slot, m_saveBuffer.getBuffer(), aSaveGameData::SAVE_FILE_SIZE) ||
        !holdsASoundRecord())
        return SLOT_DAMAGED;
    return SLOT_SAVED;
}

void aLoadState::showSlotPercentage()
{
    long slotNum = 0;
    if (!getProperty(UICONTRACT_CLASS, SLOT_NUMBER, slotNum))
        return;
    const long n = slotNum - 1;
    if (n < 0 || n >= SLOT_COUNT)
        return;
    kSaveSystem* saves = kSaveSystem::get();
    kString description;
    const bool saved = saves->slotExists(static_cast<unsigned long>(n));
    if (!saved || !saves->getSlotDescription(static_cast<unsigned long>(n), description))
        description.empty();
    const long percentage = aSaveDialog_percentageOf(description);
    if (percentage >= 0)
        setProperty(UICONTRACT_CLASS, PERCENTAGE_COMPLETE, percentage);
    // A file the load would call damaged is listed so, whatever its
    // description says. The file is looked at once each time the slot
    // becomes the highlighted one, not every frame it stays so.
    if (n != m_lookedSlot)
    {
        m_lookedSlot = n;
        m_lookedState = lookAtSlot(static_cast<unsigned long>(n));
    }
    setProperty(UICONTRACT_CLASS, SLOT_STATE, m_lookedState);
}

void aLoadState::chooseSlot()
{
    aiMenuServices* services = getMenuService();
    kSaveSystem* saves = kSaveSystem::get();
    if (!m_proceedRequested)
    {
        showSlotPercentage();
        m_inputEnabled = true;
        return;
    }
    if (!services || m_menuState != Processing)
        return;
    m_slot = static_cast<unsigned long>(slotFromProperty(services->getSaveGameSlot() + 1));
    using D = aSaveDialog;
    if (saves->slotExists(m_slot))
    {
        if (slotFitsARecord(m_slot))
            saves->requestLoad(m_slot, m_saveBuffer.getBuffer(), aSaveGameData::SAVE_FILE_SIZE);
        else
            m_dialog.record(MenuSelectSlot, 77, 11, 44, NO_TEXT, false, D::Ok, Finished);
        return;
    }
    const std::uint32_t room = saves->isSpaceAvailable(m_slot, aSaveGameData::SAVE_FILE_SIZE);
    if (room == kABCSaveDevice::SPACE_AVAILABLE)
    {
        m_dialog.record(MenuSelectSlot, 76, 7, 44, NO_TEXT, false, D::Ok, Finished);
        return;
    }
    m_noSpaceTextId = room == kABCSaveDevice::FILES_LACKING ? 18 : 17;
    m_dialog.record(MenuSelectSlot, 71, m_dialog.formatted(13, nullptr), 49, NO_TEXT, false, D::Ok,
                    WiiNoSpaceAvailable);
}
