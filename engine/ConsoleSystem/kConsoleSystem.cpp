/*
 * Edits a command line from key presses and keeps a log of coloured lines, with GUI texts to show
 * both. A key enters at onKeyPress and either runs an editing handler or becomes a character at
 * the cursor; Enter passes the line to the receivers and then to the history. Log text enters
 * through addLine or printLine, which leave the texts alone and set m_linesChanged; the next tick
 * copies the lines before m_viewPosition into them. Logging and text building do nothing until
 * initialise has run, whereas key handling does not check for it.
 */
#include "engine/ConsoleSystem/kConsoleSystem.h"

#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"

namespace
{
// The characters of the key codes from "Key_1" to "Key_0" and from
// "Key_Minus" to "Key_ForwardSlash", plain and shifted ("Key_Tilde", between
// the two runs, only toggles the console).
constexpr char cDigitRow[] = "1234567890";
// Must keep the length and order of cDigitRow, because the same offset indexes both: offset 1
// gives '2' or '@'. The two punctuation tables are paired in the same way.
constexpr char cDigitRowShifted[] = "!@#$%^&*()";
constexpr char cPunctuation[] = "-=\\[];',./";
constexpr char cPunctuationShifted[] = "_+|{}:\"<>?";
constexpr char cNumpadSymbols[] = "*+-./";

// Screen layout in pixels: the prompt below the visible lines, the newest
// line just above the prompt.
constexpr float cTextLeft = 10.0f;
constexpr float cLineHeight = 15.0f;
constexpr float cTopMargin = 35.0f;
} // namespace

kConsoleSystem::~kConsoleSystem()
{
    destroyGuiText();
}

bool kConsoleSystem::initialise()
{
    if (m_initialised)
        return false;
    // Set before the texts are made, because createGuiText returns at once while the flag is
    // false.
    m_initialised = true;
    createGuiText();
    return true;
}

bool kConsoleSystem::shutdown()
{
    if (!m_initialised)
        return false;
    clear();
    destroyGuiText();
    m_initialised = false;
    return true;
}

void kConsoleSystem::tick(float)
{
    buildText();
}

bool kConsoleSystem::registerConsoleReceiver(kABCConsoleReceiver* receiver)
{
    return m_receivers.add(receiver);
}

void kConsoleSystem::unregisterConsoleReceiver(kABCConsoleReceiver* receiver)
{
    m_receivers.del(receiver);
}

// "a\n\nb\n" is cut into "a", "" and "b": printLine drops the empty part, and the loop ends when
// nothing is left after the last newline.
void kConsoleSystem::addLine(const kString& text, const kColour& colour)
{
    if (!m_initialised)
        return;
    // One line per newline-separated part; a trailing newline adds nothing.
    kString rest(text);
    for (;;)
    {
        const std::int32_t newline = rest.find(0, '\n');
        if (newline < 0)
        {
            printLine(rest, colour);
            return;
        }
        printLine(rest.substr(0, newline), colour);
        rest = rest.substr(newline + 1);
        if (rest.isEmpty())
            return;
    }
}

void kConsoleSystem::printLine(const kString& text, const kColour& colour)
{
    if (!m_initialised)
        return;
    kColouredString line{text, colour};
    // Trimming comes before the empty test, so a line of blanks alone is dropped too and never
    // pushes an old line out of a full log.
    line.text.clean(" \n\r\t");
    if (line.text.isEmpty())
        return;
    resyncPositions();

    if (m_lines.getCount() >= m_maxLines)
    {
        // The view must not be left on the node about to be freed.
        if (m_viewPosition == m_lines.begin())
            ++m_viewPosition;
        m_lines.delHead();
    }
    if (!m_lines.pushTail(line))
        return;
    // With 10 lines and the view at index 7, the new line makes 11 and the view moves to index 8,
    // still 3 from the end. A view at the end stays there and so follows the log.
    resyncPositions();
    // Scrolled back: stay as far from the newest line as before.
    if (m_viewPosition != m_lines.end())
        ++m_viewPosition;
    m_linesChanged = true;
}

// Called before a position is stepped or compared, since the arrow and page handlers read the
// node's links and cannot work from a null node.
void kConsoleSystem::resyncPositions()
{
    // A list whose end node could not be allocated when the console was made
    // gets one with its first item; a position taken before then meant the
    // end.
    if (!m_historyPosition.getNode())
        m_historyPosition = m_history.end();
    if (!m_viewPosition.getNode())
        m_viewPosition = m_lines.end();
}

void kConsoleSystem::clear()
{
    m_lines.clear();
    m_history.clear();
    // The nodes the two positions referred to went with the lists, so both are put back to the
    // end.
    m_historyPosition = m_history.end();
    m_viewPosition = m_lines.end();
}

void kConsoleSystem::onKeyPress(kKeyCode key, unsigned long modifiers)
{
    // Tested before the open check, otherwise a closed console could not be opened by its own key.
    if (key == K_KEY_TILDE)
    {
        onTilde();
        return;
    }
    if (!m_open)
        return;
    switch (static_cast<int>(key))
    {
    case 0:
        break;
    case K_KEY_BACKSPACE:
        onBackspace();
        break;
    case K_KEY_TAB:
        onTab();
        break;
    case K_KEY_ENTER:
        onReturn();
        break;
    case K_KEY_DELETE:
        onDelete();
        break;
    case K_KEY_HOME:
        onHome();
        break;
    case K_KEY_END:
        onEnd();
        break;
    case K_KEY_PAGEUP:
        onPageUp();
        break;
    case K_KEY_PAGEDOWN:
        onPageDown();
        break;
    case K_KEY_UP:
        onUpArrow();
        break;
    case K_KEY_DOWN:
        onDownArrow();
        break;
    case K_KEY_LEFT:
        onLeftArrow();
        break;
    case K_KEY_RIGHT:
        onRightArrow();
        break;
    default:
        onCharacter(key, modifiers);
        break;
    }
}

void kConsoleSystem::onTilde()
{
    m_open = !m_open;
    if (kInputSystem* input = kInputSystem::get())
        input->setPassiveMode(m_open);
}

// Hands the line to the receivers, then files it in the history and starts an empty one. The open
// state does not change.
void kConsoleSystem::onReturn()
{
    // A receiver may unregister itself (or others) while it handles the
    // line: the count is read again after every call, and a receiver that
    // took itself out does not make its successor miss the line. Receivers
    // registered meanwhile wait for the next line.
    const std::int32_t registered = m_receivers.getCount();
    // With A, B and C registered, B removing itself leaves C at index 1; that is no longer B, so i
    // stays 1 and C is called next. The calls limit keeps receivers added at the tail from being
    // reached in this round.
    for (std::int32_t i = 0, calls = 0; i < m_receivers.getCount() && calls < registered; ++calls)
    {
        kABCConsoleReceiver* receiver = m_receivers[i];
        receiver->onCommand(m_commandLine);
        if (i < m_receivers.getCount() && m_receivers[i] == receiver)
            ++i;
    }
    // Stored after the calls, so a receiver that reads the history does not find this line yet,
    // and one that calls clear() does not remove it. Empty lines are stored as well.
    m_history.pushTail(m_commandLine);
    m_commandLine.empty();
    m_cursor = 0;
}

// The cursor moves only if the character was really removed. This keeps it between 0 and the
// length of the line, which getCommandPrompt relies on when it offsets the text pointer.
void kConsoleSystem::onBackspace()
{
    if (m_cursor > 0 && m_commandLine.replace(m_cursor - 1, 1, ""))
        --m_cursor;
}

void kConsoleSystem::onDelete()
{
    if (m_cursor < m_commandLine.length())
        m_commandLine.replace(m_cursor, 1, "");
}

void kConsoleSystem::onTab() {}

void kConsoleSystem::onLeftArrow()
{
    if (m_cursor > 0)
        --m_cursor;
}

void kConsoleSystem::onRightArrow()
{
    if (m_cursor < m_commandLine.length())
        ++m_cursor;
}

// Steps towards the oldest entry and stops there, showing it again on further presses. With an
// empty history begin and end coincide, and the typed line is left alone.
void kConsoleSystem::onUpArrow()
{
    resyncPositions();
    if (m_historyPosition != m_history.begin())
        m_historyPosition = kHistoryList::kIterator(m_historyPosition.getNode()->previous);
    if (m_historyPosition != m_history.end())
    {
        m_commandLine = *m_historyPosition;
        m_cursor = m_commandLine.length();
    }
}

// Steps towards the newest entry; going past it reaches the end position, which stands for a
// fresh, empty command line.
void kConsoleSystem::onDownArrow()
{
    resyncPositions();
    if (m_historyPosition != m_history.end())
        ++m_historyPosition;
    if (m_historyPosition != m_history.end())
    {
        m_commandLine = *m_historyPosition;
        m_cursor = m_commandLine.length();
    }
    else
    {
        m_commandLine.empty();
        m_cursor = 0;
    }
}

void kConsoleSystem::onHome()
{
    m_cursor = 0;
}

void kConsoleSystem::onEnd()
{
    m_cursor = m_commandLine.length();
}

// Moves the view back by as many lines as there are line texts, normally 4, or fewer when the
// oldest line is reached first.
void kConsoleSystem::onPageUp()
{
    resyncPositions();
    for (std::int32_t i = 0; i < m_lineTexts.getCount() && m_viewPosition != m_lines.begin(); ++i)
        m_viewPosition = kLineList::kIterator(m_viewPosition.getNode()->previous);
}

void kConsoleSystem::onPageDown()
{
    resyncPositions();
    for (std::int32_t i = 0; i < m_lineTexts.getCount() && m_viewPosition != m_lines.end(); ++i)
        ++m_viewPosition;
}

char kConsoleSystem::getKeyCharacter(kKeyCode key, unsigned long modifiers)
{
    const bool shift = (modifiers & (cModifierShiftLeft | cModifierShiftRight)) != 0;
    const bool capsLock = (modifiers & cModifierCapsLock) != 0;
    const int k = static_cast<int>(key);
    if (k == K_KEY_SPACE)
        return ' ';
    if (k >= K_KEY_NUMPAD0 && k <= K_KEY_NUMPAD9)
        return static_cast<char>('0' + (k - K_KEY_NUMPAD0));
    if (k >= K_KEY_MULTIPLY && k <= K_KEY_DIVIDE)
        return cNumpadSymbols[k - K_KEY_MULTIPLY];
    // Shift and caps lock cancel each other: either one alone gives a capital, both together a
    // small letter. The digit and punctuation rows below look at shift only.
    if (k >= K_KEY_A && k <= K_KEY_Z)
        return static_cast<char>((shift != capsLock ? 'A' : 'a') + (k - K_KEY_A));
    if (k >= K_KEY_1 && k <= K_KEY_0)
        return (shift ? cDigitRowShifted : cDigitRow)[k - K_KEY_1];
    if (k >= K_KEY_MINUS && k <= K_KEY_FORWARDSLASH)
        return (shift ? cPunctuationShifted : cPunctuation)[k - K_KEY_MINUS];
    return 0;
}

void kConsoleSystem::onCharacter(kKeyCode key, unsigned long modifiers)
{
    if (const char c = getKeyCharacter(key, modifiers))
        insertCharacter(c);
}

void kConsoleSystem::insertCharacter(char c)
{
    // replace takes a terminated string, hence the second element; replacing 0 characters makes it
    // an insertion.
    const char text[2] = {c, '\0'};
    if (m_commandLine.replace(m_cursor, 0, text))
        ++m_cursor;
}

kString kConsoleSystem::getCommandPrompt()
{
    // The count is compared after it is raised, so with a period of 10 the cursor flips on every
    // 11th call. buildText calls this only while the console is open, so the blink stands still
    // when it is closed.
    if (++m_blinkCounter > m_blinkPeriod)
    {
        m_blinkCounter = 0;
        m_cursorShown = !m_cursorShown;
    }
    kString prompt("> ");
    // Joins the text before the cursor, the cursor mark and the rest: "help" with the cursor at 2
    // becomes "> he|lp".
    prompt.add(m_commandLine.c_str(), m_cursor);
    prompt += m_cursorShown ? '|' : ' ';
    prompt.add(m_commandLine.c_str() + m_cursor);
    return prompt;
}

void kConsoleSystem::buildText()
{
    if (!m_initialised)
        return;
    if (m_promptText)
    {
        if (m_open)
        {
            m_promptText->m_text = getCommandPrompt();
            m_promptText->m_colour = kColour::WHITE;
            m_promptText->update();
        }
        m_promptText->m_visible = m_open;
    }
    if (m_linesChanged && m_lineTexts.getCount() > 0)
    {
        resyncPositions();
        kListLink* node = m_viewPosition.getNode();
        // The view position lies one past the newest line to show, so the walk steps back before
        // it reads. Text 0 gets that newest line, text 1 the one before it, until the texts or the
        // lines run out.
        for (std::int32_t i = 0; i < m_lineTexts.getCount() && node != m_lines.begin().getNode(); ++i)
        {
            node = node->previous;
            const kColouredString& line = *kLineList::kIterator(node);
            kGuiText* text = m_lineTexts[i];
            text->m_text = line.text;
            text->m_colour = line.colour;
            text->update();
        }
        m_linesChanged = false;
    }
}

void kConsoleSystem::createGuiText()
{
    if (!m_initialised)
        return;
    // Texts from an earlier call are released first, so calling this again does not leave a second
    // set behind.
    destroyGuiText();
    kGuiSystem* gui = kGuiSystem::get();
    if (!gui)
        return;

    // With 4 visible lines the prompt is at 15 * 4 + 35 = 95 pixels, line text 0 at 80 and line
    // text 3 at the top margin, 35.
    const float promptY = cLineHeight * static_cast<float>(m_visibleLines) + cTopMargin;
    m_promptText = gui->createText();
    if (m_promptText)
    {
        m_promptText->m_x = cTextLeft * kGuiFont::cFontPixelScaleX;
        m_promptText->m_y = promptY * kGuiFont::cFontPixelScaleY;
        m_promptText->update();
    }
    for (std::int32_t i = 0; i < m_visibleLines; ++i)
    {
        kGuiText* text = gui->createText();
        if (!text)
            break;
        // A text that cannot be stored is destroyed here, as destroyGuiText would not find it. The
        // console then runs with fewer lines, which is why other methods use the array's count and
        // not m_visibleLines.
        if (!m_lineTexts.add(text))
        {
            gui->destroyText(text);
            break;
        }
        text->m_x = cTextLeft * kGuiFont::cFontPixelScaleX;
        text->m_y = (promptY - cLineHeight * static_cast<float>(i + 1)) * kGuiFont::cFontPixelScaleY;
        text->update();
    }
}

void kConsoleSystem::destroyGuiText()
{
    // Without a GUI system the texts are gone already (they are its objects).
    if (kGuiSystem* gui = kGuiSystem::get())
    {
        for (kGuiText* text : m_lineTexts)
            gui->destroyText(text);
        gui->destroyText(m_promptText);
    }
    // The pointers are dropped whether or not a GUI system exists, so buildText finds no prompt
    // and no line texts afterwards.
    m_lineTexts.clear();
    m_promptText = nullptr;
}
