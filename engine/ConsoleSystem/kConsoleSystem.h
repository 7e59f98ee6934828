#pragma once
// The developer console: a log of coloured lines, the newest few of which are
// drawn over the game, and a command line with a blinking cursor, editing
// keys and a history, typed on a keyboard. Entered lines are handed to the
// registered console receivers.
//
// The console is ticked once per frame (it only rebuilds its on-screen texts
// then) and takes key presses as the input system's keyboard receiver. Tilde
// opens and closes it; while it is open the input system is put into passive
// mode so the game does not see the keys.
#include <cstdint>

#include "engine/ConsoleSystem/kConsoleSystem_ConsoleReceiver.h"
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/InputSystem/kInputSystem_KeyboardReceiver.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kGuiText;

class kConsoleSystem : public ktBaseSingletonSystem<kConsoleSystem>,
                       public kABCKeyboardReceiver,
                       public kABCTemporalSystem
{
public:
    struct kColouredString
    {
        kString text;
        kColour colour;
    };

    using kLineList = ktLinkedList<kColouredString>;
    using kHistoryList = ktLinkedList<kString>;

    // Modifier bits of a key press.
    static constexpr unsigned long cModifierShiftLeft = 0x40;
    static constexpr unsigned long cModifierShiftRight = 0x80;
    static constexpr unsigned long cModifierCapsLock = 0x100;

    kConsoleSystem() = default;
    ~kConsoleSystem() override;

    // False when already initialised; otherwise creates the on-screen texts
    // (through the GUI system, when one exists) and starts taking lines.
    bool initialise();
    // False when not initialised; otherwise empties the log and the history,
    // destroys the on-screen texts and stops taking lines. The command line
    // and the open state are kept.
    bool shutdown();

    // Rebuilds the on-screen texts; the time step is not used.
    void tick(float seconds) override;

    // Receivers get every entered line in registration order. Registering
    // makes no duplicate check and answers false when the list cannot grow;
    // unregistering removes every entry of the receiver.
    bool registerConsoleReceiver(kABCConsoleReceiver* receiver);
    void unregisterConsoleReceiver(kABCConsoleReceiver* receiver);

    // Adds one log line per newline-separated part of text (ignored unless
    // initialised).
    void addLine(const kString& text, const kColour& colour);
    // Adds one log line, trimmed of blanks, newlines, carriage returns and
    // tabs at both ends; an empty result is dropped. The log keeps the newest
    // cMaxLines lines.
    void printLine(const kString& text, const kColour& colour);
    // Empties the log and the history.
    void clear();

    void onKeyPress(kKeyCode key, unsigned long modifiers) override;

    // Key handlers (onKeyPress dispatches to them while the console is open).
    void onTilde();
    void onReturn();
    void onBackspace();
    void onDelete();
    void onTab();
    void onLeftArrow();
    void onRightArrow();
    void onUpArrow();
    void onDownArrow();
    void onHome();
    void onEnd();
    void onPageUp();
    void onPageDown();
    // Inserts the key's character (keys that give none are ignored).
    void onCharacter(kKeyCode key, unsigned long modifiers);
    // Inserts c at the cursor and moves the cursor past it; nothing when the
    // command line cannot grow.
    void insertCharacter(char c);

    // "> ", the command line with the cursor ('|', or ' ' in the off phase of
    // its blink) at its place. Each call advances the blink.
    kString getCommandPrompt();
    void buildText();
    void createGuiText();
    void destroyGuiText();

    // The character a key gives, 0 for none.
    static char getKeyCharacter(kKeyCode key, unsigned long modifiers);

    const kLineList& getLines() const { return m_lines; }
    const kHistoryList& getHistory() const { return m_history; }
    const kString& getCommandLine() const { return m_commandLine; }
    std::int32_t getCursor() const { return m_cursor; }
    bool isOpen() const { return m_open; }
    bool isInitialised() const { return m_initialised; }
    const ktArray<kGuiText*>& getLineTexts() const { return m_lineTexts; }
    kGuiText* getPromptText() const { return m_promptText; }
    std::int32_t getReceiverCount() const { return m_receivers.getCount(); }

    static constexpr std::int32_t cMaxLines = 100;
    static constexpr std::int32_t cVisibleLines = 4;
    static constexpr std::int32_t cBlinkPeriod = 10;

private:
    void resyncPositions();

    kLineList m_lines;
    kHistoryList m_history;
    kString m_commandLine;
    std::int32_t m_cursor = 0;
    kHistoryList::kIterator m_historyPosition{m_history.end()};
    kLineList::kIterator m_viewPosition{m_lines.end()};
    ktArray<kGuiText*> m_lineTexts;
    kGuiText* m_promptText = nullptr;
    std::int32_t m_maxLines = cMaxLines;
    std::int32_t m_visibleLines = cVisibleLines;
    std::int32_t m_blinkCounter = 0;
    bool m_cursorShown = true;
    std::int32_t m_blinkPeriod = cBlinkPeriod;
    bool m_open = false;
    bool m_initialised = false;
    bool m_linesChanged = true;
    ktArray<kABCConsoleReceiver*> m_receivers;
};
