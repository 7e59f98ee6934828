/*
 * Asks whether to save the campaign and steers a save session through to its end. Each update
 * first lets a showing dialog take an answer, which names the next menu state; without one it runs
 * the current menu state. While data is processed, the save system's session state is polled,
 * queued so that short messages stay readable, and turned into a dialog or a call back to the save
 * system. SaveFinished ends the session and pops the screen, while some answers lead back to the
 * question or to a new session.
 */
#include "game/MenuStates/aMenuStates_SaveState.h"

#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_GameMediator.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aSaveState, aBaseUiFaceState)

const kToken aSaveState::STATUSCONTRACT_CLASS("LayerControlContract");

namespace
{
const kToken OK_EVENT("onStatusOk");
const kToken CANCEL_EVENT("onStatusCancel");
const kToken SHOW_SAVE_PROMPT("showSavePrompt");
const kToken SHOW_PROGRESS_WARNING_PROMPT("showProgressWarningPrompt");
const kToken ON_UP("onUp");
const kToken ON_DOWN("onDown");
const kToken ON_ACCEPT("onSelect");
constexpr long NO_TEXT = aSaveDialog::NO_TEXT;
} // namespace

void aSaveState::onInitialise()
{
    registerAction(OK_EVENT, &aSaveState::onOk);
    registerAction(CANCEL_EVENT, &aSaveState::onCancel);
    m_okPressed = false;
    m_cancelPressed = false;
    m_menuState = SaveQuery;
    // The screen sends the presentation its own input (below).
    m_inputEnabled = false;
    aiMenuServices* services = getMenuService();
    // A model set beforehand is kept. It may still be null after this, which the later uses check.
    if (!m_campaignModel && services)
        m_campaignModel = services->getCampaignModel();
}

void aSaveState::onFocus(aGameEngine& engine)
{
    aBaseUiFaceState::onFocus(engine);
    // Has to precede any recorded dialog, whose texts come from the collection loaded here.
    m_dialog.open();
}

void aSaveState::onDefocus(const aGameEngine& engine)
{
    aBaseUiFaceState::onDefocus(engine);
    m_dialog.shut();
}

// Only notes the press; the query states act on it in their next run, and onUpdate then drops it.
void aSaveState::onOk(aGameEngine&, const tMenuEvent&)
{
    m_okPressed = true;
}

void aSaveState::onCancel(aGameEngine&, const tMenuEvent&)
{
    m_cancelPressed = true;
}

// The seconds a session state is held before the next queued one may replace it; 0 lets the next
// one follow at once.
float aSaveState::minimumDisplayTime(std::uint32_t sessionState)
{
    switch (sessionState)
    {
    case InfoSaving:
        return INFO_SAVING_TIME;
    case SaveSuccessful:
        return SAVE_SUCCESSFUL_TIME;
    default:
        return 0.0f;
    }
}

// Tells whether the screen should close without asking: the campaign has no save slot, the level
// was not completed, no user is signed in for the first active controller, or a cheat is active.
// One of these is enough.
bool aSaveState::firstUpdateEndsScreen()
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return false;
    if (services->getSaveGameSlot() < 0)
        return true;
    if (!services->wasLastLevelCompleted())
        return true;
    const aControllerSystem* controllers = aControllerSystem::get();
    const std::int32_t port = controllers ? controllers->getActiveControllerPort(0) : -1;
    kSaveSystem* saves = kSaveSystem::get();
    if (!saves || !saves->isUserSignedIn(static_cast<std::uint32_t>(port), false))
        return true;
    ktArray<kToken> cheats;
    services->getActivatedCheats(cheats);
    return !cheats.isEmpty();
}

void aSaveState::render(const aGameEngine& engine)
{
    aBaseUiFaceState::render(engine);
    // Drawn after the base class so that the dialog lies on top of the presentation.
    if (isPresentationLoaded())
        m_dialog.render();
}

void aSaveState::onUpdate(float seconds, aGameEngine& engine)
{
    // Decided once, before any menu state has run; the flag is cleared below after the first run.
    if (m_firstUpdate && getMenuService() && firstUpdateEndsScreen())
    {
        engine.popState(*this);
        return;
    }
    std::int32_t next = 0;
    // The new menu state runs from the next update on. Without the return, the press that answered
    // a dialog leading to SaveQuery could also reach the presentation as a select in this same
    // update.
    if (m_dialog.answer(next))
    {
        m_menuState = static_cast<eMenuState>(next);
        return;
    }
    runMenuState(engine, seconds);
    // Each press counts for one run. A cancel in SaveQuery moves to ConfirmDontSave; were it still
    // set there, the next run would go straight back.
    m_okPressed = false;
    m_cancelPressed = false;
    m_firstUpdate = false;
    // At most one event goes out per update: up comes before down, and both before select.
    if (m_menuState == SaveQuery || m_menuState == ConfirmDontSave)
    {
        if (saveDirectionTriggered(aMenuInputTokens::INPUT_UP_PAD, aMenuInputTokens::INPUT_UP_STICK))
            fireEvent(ON_UP, STATUSCONTRACT_CLASS);
        else if (saveDirectionTriggered(aMenuInputTokens::INPUT_DOWN_PAD, aMenuInputTokens::INPUT_DOWN_STICK))
            fireEvent(ON_DOWN, STATUSCONTRACT_CLASS);
        else if (saveButtonTriggered(aMenuInputTokens::INPUT_ACCEPT))
            fireEvent(ON_ACCEPT, STATUSCONTRACT_CLASS);
    }
}

void aSaveState::runMenuState(aGameEngine& engine, float seconds)
{
    kSaveSystem* saves = kSaveSystem::get();
    switch (m_menuState)
    {
    case SaveQuery:
        // Takes down what an earlier attempt left behind; session states still queued from it
        // would otherwise be replayed in the next one.
        m_dialog.close();
        m_sessionQueue.clear();
        setProperty(STATUSCONTRACT_CLASS, SHOW_SAVE_PROMPT, true);
        setProperty(STATUSCONTRACT_CLASS, SHOW_PROGRESS_WARNING_PROMPT, false);
        if (m_cancelPressed)
            m_menuState = ConfirmDontSave;
        else if (m_okPressed)
            m_menuState = StartSave;
        break;
    // The answers change meaning here: OK leaves without saving, cancel returns to the save
    // question.
    case ConfirmDontSave:
        setProperty(STATUSCONTRACT_CLASS, SHOW_SAVE_PROMPT, false);
        setProperty(STATUSCONTRACT_CLASS, SHOW_PROGRESS_WARNING_PROMPT, true);
        if (m_cancelPressed)
            m_menuState = SaveQuery;
        else if (m_okPressed)
            engine.popState(*this);
        break;
    case StartSave:
    {
        // A retry also starts here, so the old session is ended before a new one begins. The held
        // state and its remaining time are dropped, or a message of the last attempt could delay
        // the first state of the new session.
        m_dialog.close();
        m_displayTimeLeft = 0.0f;
        m_currentSessionState = 0;
        if (saves)
            saves->endSession();
        m_saveBuffer.seekTo(0);
        ktArray<std::int32_t> ports;
        if (const aControllerSystem* controllers = aControllerSystem::get())
            controllers->getLocalActiveControllerPorts(ports);
        // The session is started for the first local active port. Without a port or a save system
        // there is nothing to wait for, and the screen goes on to its end.
        if (!ports.isEmpty() && saves)
        {
            m_slot = static_cast<unsigned long>(m_campaignModel ? m_campaignModel->getSaveSlot() : 0);
            saves->startSaveSession(aSaveGameData::SAVE_FILE_SIZE, m_slot,
                                    static_cast<std::uint32_t>(ports[0]));
            m_menuState = ProcessingData;
        }
        else
        {
            m_menuState = SaveFinished;
        }
        break;
    }
    case ProcessingData:
        processData(seconds);
        break;
    case SaveFinished:
        if (saves)
            saves->endSession();
        engine.popState(*this);
        break;
    default:
        break;
    }
}

// Handles one session state per update, in the order they were reported. If SaveSuccessful is
// reported while InfoSaving still has display time, it waits in the queue and InfoSaving is
// handled again; once the time is used up, SaveSuccessful is taken from the head and gets its own
// minimum time.
void aSaveState::processData(float seconds)
{
    kSaveSystem* saves = kSaveSystem::get();
    if (!saves)
        return;
    std::uint32_t s = saves->getSessionState();
    m_dialog.closeInfoUnless(s);
    // FailedToLoad, InfoLoading and LoadSuccessful have empty handlers;
    // every state the save system defines is handled.
    if (s != m_currentSessionState)
    {
        // A waiting state is reported on every update; comparing it with the tail queues it once.
        if (m_sessionQueue.isEmpty() || m_sessionQueue.tail() != s)
            m_sessionQueue.add(s);
        if (m_displayTimeLeft > 0.0f)
        {
            s = m_currentSessionState;
        }
        else
        {
            // Takes the oldest waiting state, which need not be the one reported now, so no queued
            // message is skipped.
            s = m_sessionQueue.head();
            m_sessionQueue.delHead();
            m_displayTimeLeft = minimumDisplayTime(s);
            m_currentSessionState = s;
        }
    }
    if (m_displayTimeLeft > 0.0f)
        m_displayTimeLeft -= seconds;
    // Runs on every update, not only on a change. Handlers must bear repetition, as record does
    // for a dialog already showing.
    handleSessionState(s);
    m_dialog.show();
}

// Maps a session state to its reaction. The numbers passed to record are entries of the text
// collection for title, body and the two buttons; the flag tells whether the answer goes to the
// save system, and the menu states at the end are where OK and cancel lead. The save system must
// exist, which processData checks first.
void aSaveState::handleSessionState(std::uint32_t state)
{
    kSaveSystem* saves = kSaveSystem::get();
    const auto s = static_cast<keSaveSessionState>(state);
    using D = aSaveDialog;
    switch (s)
    {
    case PlatformCannotSaveError:
        m_dialog.record(s, 82, 34, 43, NO_TEXT, true, D::Ok, SaveFinished);
        break;
    case NotEnoughMemory:
    {
        // The space needed takes the place of "%s" in text 21. The answer stays within the menu:
        // OK returns to the save question, cancel finishes.
        const kToken space = saves->getSpaceRequired();
        m_dialog.record(s, 71, m_dialog.formatted(21, &space), 42, 55, false, D::OkCancel, SaveQuery,
                        SaveFinished);
        break;
    }
    case NotEnoughFiles:
        m_dialog.record(s, 71, m_dialog.formatted(101, nullptr), 42, 55, false, D::OkCancel, SaveQuery,
                        SaveFinished);
        break;
    case Corrupt:
        // OK is passed to the save system and the menu stays in ProcessingData, so the same
        // session carries on from there.
        m_dialog.record(s, 82, 22, 40, NO_TEXT, true, D::Ok, ProcessingData);
        break;
    case Unformatted:
        // Acknowledged without asking the player; no dialog is recorded for this state.
        saves->selectOk();
        break;
    case DeviceRemoved:
        // Acknowledging is not enough here: StartSave ends this session and opens a new one.
        m_dialog.record(s, 82, 23, 40, NO_TEXT, true, D::Ok, StartSave);
        break;
    case DeviceInvalid:
        m_dialog.record(s, 72, 20, 42, 55, false, D::OkCancel, StartSave, SaveFinished);
        break;
    case FailedToFormat:
        m_dialog.record(s, 84, 24, 40, NO_TEXT, true, D::Ok, ProcessingData);
        break;
    case FailedToSave:
        // OK alone would send the session straight back to the same write
        // (or to the overwrite question, whose No only asks to save again):
        // while the flash memory keeps failing the player could never leave.
        // So the dialog asks whether to try again; No leaves, nothing saved.
        // Either answer acknowledges the failure, as OK would have.
        m_dialog.record(s, 83, 25, 42, 55, true, D::OkCancelAcknowledged, StartSave, SaveFinished);
        break;
    case PromptForFormatting:
        // Both answers stay in ProcessingData because the choice itself goes to the save system,
        // and the state it reports next decides what follows.
        m_dialog.record(s, 85, 27, 41, 57, true, D::OkCancel, ProcessingData, ProcessingData);
        break;
    case ConfirmForFormatting:
        m_dialog.record(s, 86, 28, 41, 57, true, D::OkCancel, ProcessingData, ProcessingData);
        break;
    case PromptForOverwriting:
        // No is passed on as well, but the menu returns to the save question, where the queue is
        // cleared.
        m_dialog.record(s, 87, 26, 41, 57, true, D::OkCancel, ProcessingData, SaveQuery);
        break;
    case MenuSelectDevice:
    {
        ktArray<kToken> devices;
        // The first device is taken without asking; a dialog appears only when the list is empty.
        if (saves->getDeviceList(devices) > 0)
        {
            m_deviceIndex = 0;
            saves->selectDevice(0);
        }
        else
        {
            m_dialog.record(s, 74, 34, 43, NO_TEXT, false, D::Ok, SaveFinished);
        }
        break;
    }
    case MenuSelectSlot:
        writeRecord();
        break;
    case InfoInitialising:
        // Info dialogs name no menu states, since they take no answer.
        m_dialog.record(s, 79, 29, NO_TEXT, NO_TEXT, false, D::Info);
        break;
    case InfoFormatting:
        m_dialog.record(s, 89, 30, NO_TEXT, NO_TEXT, false, D::Info);
        break;
    case InfoSaving:
        m_dialog.record(s, 88, 31, NO_TEXT, NO_TEXT, false, D::Info);
        break;
    case FormatSuccessful:
        m_dialog.record(s, 80, 32, NO_TEXT, NO_TEXT, false, D::Info);
        break;
    case SaveSuccessful:
        m_dialog.record(s, 80, 33, NO_TEXT, NO_TEXT, false, D::Info);
        break;
    case SessionFinished:
        if (m_menuState == ProcessingData)
            m_menuState = SaveFinished;
        break;
    case FailedToLoad:
    case InfoLoading:
    case LoadSuccessful:
    default:
        break;
    }
}

// Packs the campaign into the save buffer and requests the write. Each failure on the way leads to
// SaveFinished, so the session is ended without a save request from here.
void aSaveState::writeRecord()
{
    kSaveSystem* saves = kSaveSystem::get();
    // Without a record to write the session would wait for one for ever:
    // the screen leaves instead, nothing saved.
    if (!m_campaignModel || !m_saveBuffer.isValid())
    {
        m_menuState = SaveFinished;
        return;
    }
    m_slot = static_cast<unsigned long>(m_campaignModel->getSaveSlot());
    kSink sink;
    char* bytes = nullptr;
    std::int32_t count = 0;
    // When the model cannot produce its record, bytes stays null and the check below leaves the
    // screen.
    if (m_campaignModel->saveGameData(sink, aSaveGameData::SAVE_FILE_SIZE))
        sink.getBuffer(&bytes, count);
    // Starts at the front on every call. After a record of 600 bytes a second one would otherwise
    // begin at 600, pass 1024 and be refused.
    m_saveBuffer.seekTo(0);
    // A record longer than the buffer is refused as a whole and not cut short.
    if (!bytes ||
        !m_saveBuffer.write(reinterpret_cast<const unsigned char*>(bytes), static_cast<std::uint32_t>(count)))
    {
        m_menuState = SaveFinished;
        return;
    }
    kString title;
    aSaveGameData::formatTitle(static_cast<std::uint32_t>(m_campaignModel->getPercentageComplete()), title);
    // Hands over the member buffer, which outlives this call; the local sink that produced the
    // bytes does not.
    saves->requestSave(title, m_saveBuffer.getBuffer());
}

// When there is a first active controller, it alone decides and presses on other pads are ignored.
// Without one, the controller system as a whole is asked. Pad and stick count alike.
bool aSaveState::saveDirectionTriggered(const kToken& pad, const kToken& stick)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    if (!controllers)
        return false;
    if (const aiController* first = controllers->getActiveController(0))
        return first->isInputTriggered(pad) || first->isInputTriggered(stick);
    return controllers->isInputTriggered(pad) || controllers->isInputTriggered(stick);
}

// Follows the same rule as the directions, so the player who moves the selection is also the one
// who confirms it.
bool aSaveState::saveButtonTriggered(const kToken& input)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    if (!controllers)
        return false;
    if (const aiController* first = controllers->getActiveController(0))
        return first->isInputTriggered(input);
    return controllers->isInputTriggered(input);
}
