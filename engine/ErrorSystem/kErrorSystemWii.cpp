#include "engine/ErrorSystem/kErrorSystemWii.h"

#include <cmath>
#include <limits>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"
#include "platform/Audio/plAudio_Device.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/HomeMenu/plHomeMenu_Library.h"
#include "platform/Input/plInput_Wpad.h"
#include "platform/Movie/plMovie_Player.h"
#include "platform/System/plSystem_Power.h"
#include "platform/Video/plVideo_Interface.h"

// The messages are 8-bit ISO 8859-1 text. Entries 0 and 1 (no disc, wrong
// disc) are one text with the application title in place of %s; they are
// formatted, the others are shown as they are.
const kToken kErrorSystemWii::s_dvdErrorMessagesEnglish[DVD_ERROR_COUNT] = {
    "Please insert the\n    %s\nGame Disc.",
    "Please insert the\n    %s\nGame Disc.",
    "The Game Disc could not be read.\nPlease read the Wii Operations Manual\nfor more information.",
    "An error has occurred.\n\nPress the EJECT Button, remove the Game Disc,\nand turn the power off.\n"
    "Please read the Wii Operations Manual\nfor more information.",
};

const kToken kErrorSystemWii::s_dvdErrorMessagesGerman[DVD_ERROR_COUNT] = {
    "Bitte schiebe die\n    %s-Disc ein.",
    "Bitte schiebe die\n    %s-Disc ein.",
    "Diese Disc kann nicht gelesen werden.\nBitte lies die Wii-Bedienungsanleitung,\n"
    "um weitere Informationen zu erhalten.",
    "Ein Fehler ist aufgetreten.\n\nDr\xFC"
    "cke den Ausgabeknopf, entnimm die Disc und schalte die Wii-Konsole aus. "
    "Bitte lies die Wii-Bedienungsanleitung, um weitere Informationen zu erhalten.",
};

const kToken kErrorSystemWii::s_dvdErrorMessagesFrench[DVD_ERROR_COUNT] = {
    "Veuillez ins\xE9rer le disque\n    %s.",
    "Veuillez ins\xE9rer le disque\n    %s.",
    "Impossible de lire le disque.\nVeuillez vous r\xE9"
    "f\xE9rer au mode d'emploi Wii\npour plus de d\xE9tails.",
    "Une erreur est survenue.\n\nAppuyez sur le bouton EJECT, retirez le disque et \xE9teignez la console. "
    "Veuillez vous r\xE9"
    "f\xE9rer au mode d'emploi Wii pour plus de d\xE9tails.",
};

const kToken kErrorSystemWii::s_dvdErrorMessagesSpanish[DVD_ERROR_COUNT] = {
    "Inserta el disco de\n    %s.",
    "Inserta el disco de\n    %s.",
    "No se puede leer el disco.\nConsulta el manual de instrucciones de la\n"
    "consola Wii para obtener m\xE1s informaci\xF3n.",
    "Se ha producido un error.\n\nPulsa el Bot\xF3n EJECT, extrae el disco y apaga la consola. "
    "Consulta el manual de instrucciones de la consola Wii para obtener m\xE1s informaci\xF3n.",
};

const kToken kErrorSystemWii::s_dvdErrorMessagesItalian[DVD_ERROR_COUNT] = {
    "Inserisci il disco di\n    %s.",
    "Inserisci il disco di\n    %s.",
    "Impossibile leggere il disco.\nPer maggiori informazioni, consulta il manuale\n"
    "di istruzioni della console Wii.",
    "Si \xE8 verificato un errore.\n\nPremi il pulsante EJECT, estrai il disco e spegni la console. "
    "Per maggiori informazioni, consulta il manuale di istruzioni della console Wii.",
};

const kToken kErrorSystemWii::s_dvdErrorMessagesDutch[DVD_ERROR_COUNT] = {
    "Voer de disk van\n    %s\nin.",
    "Voer de disk van\n    %s\nin.",
    "De disk kan niet worden gelezen.\nLees de Wii-handleiding voor meer informatie.",
    "Er is een fout opgetreden.\n\nDruk op de EJECT-knop, verwijder de disk en zet het Wii-systeem uit. "
    "Lees de handleiding voor meer informatie.",
};

std::atomic<bool> kErrorSystemWii::s_resetCalled{false};
std::atomic<bool> kErrorSystemWii::s_powerCalled{false};
std::atomic<bool> kErrorSystemWii::s_checkDiskAsyncCallbackCalled{false};
std::atomic<bool> kErrorSystemWii::s_discIdentified{false};
pl::DiscCommandBlock kErrorSystemWii::s_checkDiskAsyncCommandBlock;

namespace
{

// The decibel value of silence.
constexpr float SILENCE_DB = -80.0f;
// The sound ticks by one field per pass of the error loop.
constexpr float LOOP_TICK_SECONDS = 1.0f / 60.0f;

} // namespace

kErrorSystemWii::kErrorSystemWii() = default;

void kErrorSystemWii::initialise()
{
    m_applicationTitle = APPLICATION_TITLE;
    m_exitAction = EXIT_NONE;
    m_driveStatus = DRIVE_IDLE;
    m_inHomeMenu = false;
    setResetCallback();
    setPowerCallback();
}

kABCRenderer* kErrorSystemWii::renderer()
{
    if (!kRenderer::exists())
        kRenderer::create(getHeap());
    return kRenderer::get();
}

void kErrorSystemWii::displayText(const char* text, long x, long y)
{
    kABCRenderer* r = renderer();
    if (!r)
        return;
    r->beginDvdErrorRender();
    r->dvdErrorText(kString(text ? text : ""), static_cast<unsigned long>(x), static_cast<unsigned long>(y), kColour::WHITE);
    r->endDvdErrorRender();
}

void kErrorSystemWii::render()
{
    if (!m_messagePending)
        return;
    // Without a renderer (no memory for one) the message cannot be shown;
    // it still counts as drawn so that the loop goes on polling the drive.
    if (kABCRenderer* r = renderer())
    {
        r->beginDvdErrorRender();
        r->dvdErrorText(m_message, MESSAGE_X, MESSAGE_Y, kColour::WHITE);
        r->endDvdErrorRender();
    }
    m_messagePending = false;
}

void kErrorSystemWii::tickInternal()
{
    checkResetButton();
    checkPowerButton();
    checkDVDState();
}

bool kErrorSystemWii::tick()
{
    tickInternal();

    kSoundSystem* sound = kSoundSystem::get();
    const bool muted = m_messagePending && sound;
    float soundAmplitude = 0.0f;
    float streamAmplitude = 0.0f;
    if (muted)
    {
        soundAmplitude = kSoundUtil::decibelsToAmplitude(sound->getMasterSoundVolume());
        streamAmplitude = kSoundUtil::decibelsToAmplitude(sound->getMasterStreamVolume());
        sound->setMasterSoundVolume(SILENCE_DB);
        sound->setMasterStreamVolume(SILENCE_DB);
    }

    // Every pass polls the drive, so the loop ends as soon as the drive is
    // idle and the last message has been drawn. The program cannot unwind
    // from in here (it may be inside a disc read that waits for the drive),
    // so a way out asked for while the screen holds it, or just before it
    // came up, is taken at once. One asked for in the poll that found the
    // drive idle again waits for the end of the loop like any other.
    while (m_messagePending)
    {
        if (m_exitAction != EXIT_NONE)
            onApplicationExit();
        render();
        tickInternal();
        if (m_driveStatus != DRIVE_IDLE)
            m_messagePending = true;
        if (sound)
            sound->tick(LOOP_TICK_SECONDS);
    }

    if (muted)
    {
        sound->setMasterSoundVolume(kSoundUtil::amplitudeToDecibels(soundAmplitude));
        sound->setMasterStreamVolume(kSoundUtil::amplitudeToDecibels(streamAmplitude));
    }
    return m_exitAction != EXIT_NONE;
}

void kErrorSystemWii::checkDVDState()
{
    m_driveStatus = pl::discGetDriveStatus();
    switch (m_driveStatus)
    {
    case DRIVE_FATAL_ERROR:
        getErrorMessage(DVD_ERROR_FATAL);
        break;
    case DRIVE_NO_DISC:
        getErrorMessage(DVD_ERROR_NO_DISC);
        break;
    case DRIVE_WRONG_DISC:
        getErrorMessage(DVD_ERROR_WRONG_DISC);
        break;
    case DRIVE_RETRY:
        getErrorMessage(DVD_ERROR_RETRY);
        break;
    default:
        break;
    }
}

void kErrorSystemWii::getErrorMessage(eDvdError error)
{
    const kToken* table;
    switch (kLanguage::getLanguage())
    {
    case LANGUAGE_FRENCH:
        table = s_dvdErrorMessagesFrench;
        break;
    case LANGUAGE_GERMAN:
        table = s_dvdErrorMessagesGerman;
        break;
    case LANGUAGE_ITALIAN:
        table = s_dvdErrorMessagesItalian;
        break;
    case LANGUAGE_SPANISH:
        table = s_dvdErrorMessagesSpanish;
        break;
    case LANGUAGE_DUTCH:
        table = s_dvdErrorMessagesDutch;
        break;
    default:
        table = s_dvdErrorMessagesEnglish;
        break;
    }
    formatErrorMessage(table, error);
}

void kErrorSystemWii::formatErrorMessage(const kToken* table, eDvdError error)
{
    switch (error)
    {
    case DVD_ERROR_NO_DISC:
    case DVD_ERROR_WRONG_DISC:
    {
        // Bounded: a long title is cut, never written past the buffer.
        char buffer[MESSAGE_BUFFER_SIZE];
        if (kSystem::snprintf(buffer, sizeof(buffer), table[error].str(), m_applicationTitle.str()) < 0)
            buffer[0] = '\0';
        m_message.set(buffer);
        break;
    }
    case DVD_ERROR_RETRY:
    case DVD_ERROR_FATAL:
        m_message.set(table[error].str());
        break;
    default:
        return;
    }
    // A message that could not be stored (no memory) leaves the previous
    // text; the screen still comes up.
    m_messagePending = true;
}

void kErrorSystemWii::checkResetButton()
{
    if (!s_resetCalled.load())
        return;
    m_driveStatus = pl::discGetDriveStatus();
    if (m_driveStatus == DRIVE_FATAL_ERROR)
    {
        // The player must switch off: the press is dropped, the next one is
        // waited for again.
        setResetCallback();
        return;
    }
    // The press is taken (its callback is spent): a second press before the
    // program has left changes nothing.
    s_resetCalled.store(false);
    if (m_inHomeMenu)
        pl::homeMenuStartBlackOut();
    requestExit(EXIT_RESTART);
}

void kErrorSystemWii::checkPowerButton()
{
    if (!s_powerCalled.load())
        return;
    m_driveStatus = pl::discGetDriveStatus();
    if (m_driveStatus == DRIVE_FATAL_ERROR)
    {
        setPowerCallback();
        return;
    }
    s_powerCalled.store(false);
    if (m_inHomeMenu)
        pl::homeMenuStartBlackOut();
    requestExit(EXIT_SHUTDOWN);
}

void kErrorSystemWii::requestExit(eExitAction action)
{
    auto* self = static_cast<kErrorSystemWii*>(kErrorSystem::get());
    if (self && action != EXIT_NONE && self->m_exitAction == EXIT_NONE)
        self->m_exitAction = action;
}

void kErrorSystemWii::onApplicationExit()
{
    switch (m_exitAction)
    {
    case EXIT_RESTART:
        restart();
    case EXIT_RETURN_TO_MENU:
        returnToMenu();
    case EXIT_SHUTDOWN:
        shutdown();
    default:
        break;
    }
}

void kErrorSystemWii::prepareForRestartShutdown()
{
    if (pl::moviePlayerIsInit())
        pl::moviePlayerQuit();
    // The host's audio device is the voice mixer and the audio interface in
    // one: stopping it stops both.
    if (pl::audioIsRunning())
        pl::audioShutdown();

    // Black from the next field on; a lift of the start-up black screen
    // still pending in the renderer must not undo it.
    NiNGCRenderer::ms_turnOffBlackScreen = false;
    pl::viSetBlack(true);
    pl::viFlush();
    pl::viWaitForRetrace();

    if (kInputSystem* input = kInputSystem::get())
        input->stopRumbleOnAllControllers();
    for (std::int32_t port = 0; port < 4; ++port)
    {
        pl::padSetConnectCallback(port, nullptr);
        pl::padSetExtensionCallback(port, nullptr);
        pl::padSetSamplingCallback(port, nullptr);
    }

    pl::viSetPreRetraceCallback(nullptr);
    pl::viSetPostRetraceCallback(nullptr);
    pl::gxSetBreakPointCallback(nullptr);
}

void kErrorSystemWii::returnToMenu()
{
    prepareForRestartShutdown();
    pl::systemReturnToMenu();
}

void kErrorSystemWii::shutdown()
{
    prepareForRestartShutdown();
    pl::systemShutdown();
}

void kErrorSystemWii::restart()
{
    s_checkDiskAsyncCallbackCalled.store(false);
    if (!pl::discCheckDiskAsync(&s_checkDiskAsyncCommandBlock, checkDiskAsyncCallback))
    {
        prepareForRestartShutdown();
        pl::systemReturnToMenu();
    }
    prepareForRestartShutdown();
    // The check ends in the drive's interrupt; polling the command is what
    // moves it on here.
    while (!s_checkDiskAsyncCallbackCalled.load())
        pl::discPollCheckDisk(&s_checkDiskAsyncCommandBlock);
    s_checkDiskAsyncCallbackCalled.store(false);
    if (s_discIdentified.load())
        pl::systemRestart(1);
    pl::systemReturnToMenu();
}

void kErrorSystemWii::resetCallback() { s_resetCalled.store(true); }

void kErrorSystemWii::powerCallback() { s_powerCalled.store(true); }

void kErrorSystemWii::checkDiskAsyncCallback(std::int32_t result, pl::DiscCommandBlock*)
{
    s_discIdentified.store(result != 0);
    s_checkDiskAsyncCallbackCalled.store(true);
}

void kErrorSystemWii::setResetCallback()
{
    s_resetCalled.store(false);
    pl::setResetCallback(resetCallback);
}

void kErrorSystemWii::setPowerCallback()
{
    s_powerCalled.store(false);
    pl::setPowerCallback(powerCallback);
}
