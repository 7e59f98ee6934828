#pragma once
// The console's error system. Each poll reads the RESET and POWER flags (set
// by the buttons' interrupt-time callbacks) and the drive's status. A status
// that needs the player (no disc, wrong disc, unreadable disc, fatal error)
// turns into a message in the engine's language; tick() then mutes the
// sound and keeps the message on screen, polling on, until the drive is idle
// again.
//
// Leaving the program is orderly: RESET, POWER, the HOME-button menu's
// choices and the game's own ways out (requestExit) only record the exit;
// tick() then answers true, the main loop ends its frame, the application
// releases the game and the engine systems, and onApplicationExit carries
// the exit out. The one exception is a press while the error screen holds
// the program (inside a disc read that cannot finish until the drive
// recovers): that exit is taken at once, as nothing can be released there.
#include <atomic>
#include <cstdint>

#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "platform/Disc/plDisc_Drive.h"

class kABCRenderer;

class kErrorSystemWii : public kErrorSystem
{
public:
    enum eDvdError
    {
        DVD_ERROR_NO_DISC = 0,
        DVD_ERROR_WRONG_DISC = 1,
        DVD_ERROR_RETRY = 2,
        DVD_ERROR_FATAL = 3,
        DVD_ERROR_COUNT = 4,
    };

    // What onApplicationExit does.
    enum eExitAction
    {
        EXIT_NONE = 0,
        EXIT_RESTART = 1,
        EXIT_RETURN_TO_MENU = 2,
        EXIT_SHUTDOWN = 3,
    };

    // The drive statuses the poll acts on.
    static constexpr std::int32_t DRIVE_FATAL_ERROR = -1;
    static constexpr std::int32_t DRIVE_IDLE = 0;
    static constexpr std::int32_t DRIVE_NO_DISC = 4;
    static constexpr std::int32_t DRIVE_WRONG_DISC = 6;
    static constexpr std::int32_t DRIVE_RETRY = 11;

    // Where render() puts the message.
    static constexpr long MESSAGE_X = 10;
    static constexpr long MESSAGE_Y = 10;
    // The formatted message is cut to this many bytes, NUL included.
    static constexpr std::int32_t MESSAGE_BUFFER_SIZE = 512;
    // The name that fills the insert-disc messages.
    static constexpr const char* APPLICATION_TITLE = "Quorvel";

    kErrorSystemWii();
    ~kErrorSystemWii() override = default;

    bool tick() override;
    void render() override;
    void onApplicationExit() override;
    void initialise() override;
    void displayText(const char* text, long x, long y) override;

    // The steps of the poll.
    void checkDVDState();
    void getErrorMessage(eDvdError error);
    void formatErrorMessage(const kToken* table, eDvdError error);
    void checkResetButton();
    void checkPowerButton();

    // Records the way out the program is to take once its loop has ended
    // (on the instance; made as by kErrorSystem::get when there is none). A
    // way out already recorded stands; EXIT_NONE is ignored.
    static void requestExit(eExitAction action);

    // The ways out, taken at once; none of them returns.
    [[noreturn]] static void returnToMenu();
    [[noreturn]] static void restart();
    [[noreturn]] static void shutdown();
    // Stops the movie player, audio, video output and the controllers'
    // callbacks before the program leaves.
    static void prepareForRestartShutdown();

    // The HOME-button menu opens and closes: RESET and POWER black it out
    // before they leave.
    void enteringHomeMenu() { m_inHomeMenu = true; }
    void leavingHomeMenu() { m_inHomeMenu = false; }

    // Interrupt-time callbacks and their installation.
    static void resetCallback();
    static void powerCallback();
    static void checkDiskAsyncCallback(std::int32_t result, pl::DiscCommandBlock* block);
    static void setResetCallback();
    static void setPowerCallback();

    // State, for the application and its tests.
    const kToken& getApplicationTitle() const { return m_applicationTitle; }
    std::int32_t getExitAction() const { return m_exitAction; }
    const kString& getMessage() const { return m_message; }
    std::int32_t getDriveStatus() const { return m_driveStatus; }
    bool isMessagePending() const { return m_messagePending; }
    bool isInHomeMenu() const { return m_inHomeMenu; }

    // The message tables, indexed by eDvdError.
    static const kToken s_dvdErrorMessagesEnglish[DVD_ERROR_COUNT];
    static const kToken s_dvdErrorMessagesGerman[DVD_ERROR_COUNT];
    static const kToken s_dvdErrorMessagesFrench[DVD_ERROR_COUNT];
    static const kToken s_dvdErrorMessagesSpanish[DVD_ERROR_COUNT];
    static const kToken s_dvdErrorMessagesItalian[DVD_ERROR_COUNT];
    static const kToken s_dvdErrorMessagesDutch[DVD_ERROR_COUNT];

    // Set at interrupt time, read and cleared by the main loop.
    static std::atomic<bool> s_resetCalled;
    static std::atomic<bool> s_powerCalled;
    static std::atomic<bool> s_checkDiskAsyncCallbackCalled;
    static std::atomic<bool> s_discIdentified;
    static pl::DiscCommandBlock s_checkDiskAsyncCommandBlock;

private:
    // One poll: RESET, POWER, then the drive.
    void tickInternal();
    // Makes sure a renderer exists (on this system's heap); null if it
    // cannot be made.
    kABCRenderer* renderer();

    kToken m_applicationTitle;
    std::int32_t m_exitAction = EXIT_NONE;
    kString m_message;
    std::int32_t m_driveStatus = DRIVE_IDLE;
    bool m_messagePending = false;
    bool m_inHomeMenu = false;
};
