/*
 * Holds one message box and takes it from recorded to shown to answered. Recording stores the
 * texts and the states the answers lead to, show builds the prompt from them, and answer ticks the
 * prompt, informs the save system where asked and closes the box. Texts are looked up when a
 * dialog is recorded, so open has to come first or they are empty. A caller may record and show on
 * every update: a repeat for the state already showing changes nothing.
 */
#include "game/MenuStates/aMenuStates_SaveDialog.h"

#include "engine/SaveSystem/kSaveSystem.h"
#include "game/LanguageSystem/aLanguageSystem.h"

const kToken aSaveDialog::LANGUAGE_FILE("LOAD_SAVE_DIALOGS_WII.XML");

// Gives the collection back even when the owner never lost the focus; after an earlier shut
// nothing is left to unload.
aSaveDialog::~aSaveDialog()
{
    shut();
}

void aSaveDialog::open()
{
    // A repeated open keeps the collection it has, so that the single unload in shut balances the
    // single load.
    if (m_collection != -1)
        return;
    if (aLanguageSystem* language = aLanguageSystem::get())
        m_collection = language->loadLanguageCollection(language->m_currentLanguage, LANGUAGE_FILE);
}

void aSaveDialog::shut()
{
    close();
    if (m_collection == -1)
        return;
    if (aLanguageSystem* language = aLanguageSystem::get())
        language->unloadLanguageCollection(m_collection);
    m_collection = -1;
}

const kToken& aSaveDialog::text(long id) const
{
    const aLanguageSystem* language = aLanguageSystem::get();
    if (!language || m_collection == -1)
        return kToken::EMPTY;
    return language->getLanguageText(m_collection, id);
}

kToken aSaveDialog::formatted(long id, const kToken* argument) const
{
    // Texts come from data: they are never handed to printf as formats.
    const char* format = text(id).str();
    kString out;
    // Copies the text character by character: "Needs %s" with the argument "12" gives "Needs 12",
    // and "50%%" gives "50%". A lone "%" at the end is copied as it is, since the next character
    // is then the terminating zero.
    for (const char* c = format; *c; ++c)
    {
        if (c[0] == '%' && c[1] == '%')
        {
            out += '%';
            ++c;
        }
        else if (c[0] == '%' && c[1] == 's')
        {
            if (argument)
                out += argument->str();
            ++c;
        }
        else
        {
            out += *c;
        }
    }
    return kToken(out);
}

void aSaveDialog::record(keSaveSessionState sessionState, std::int32_t okState, std::int32_t cancelState,
                         const kToken& title, const kToken& body, const kToken& buttonOne,
                         const kToken& buttonTwo, bool answersSaveSystem, eType type)
{
    // Without this early return, a caller recording on every update would set the state back to
    // pending and restart the prompt each time. A dialog that is still pending is simply
    // overwritten.
    if (m_state == SHOWING)
    {
        if (m_sessionState == static_cast<std::uint32_t>(sessionState))
            return;
        m_prompt.onDefocus();
    }
    m_sessionState = sessionState;
    m_okState = okState;
    m_cancelState = cancelState;
    m_texts[0] = title;
    m_texts[1] = body;
    m_texts[2] = buttonOne;
    m_texts[3] = buttonTwo;
    m_answersSaveSystem = answersSaveSystem;
    m_type = type;
    m_state = PENDING;
}

void aSaveDialog::record(keSaveSessionState sessionState, long title, long body, long buttonOne,
                         long buttonTwo, bool answersSaveSystem, eType type, std::int32_t okState,
                         std::int32_t cancelState)
{
    record(sessionState, title, body == NO_TEXT ? kToken::EMPTY : text(body), buttonOne, buttonTwo,
           answersSaveSystem, type, okState, cancelState);
}

void aSaveDialog::record(keSaveSessionState sessionState, long title, const kToken& body, long buttonOne,
                         long buttonTwo, bool answersSaveSystem, eType type, std::int32_t okState,
                         std::int32_t cancelState)
{
    const auto textOf = [this](long id) -> const kToken& { return id == NO_TEXT ? kToken::EMPTY : text(id); };
    // The texts are copied before the record: a repeat of the showing
    // dialog must not change them.
    const kToken titleText = textOf(title);
    const kToken oneText = textOf(buttonOne);
    const kToken twoText = textOf(buttonTwo);
    record(sessionState, okState, cancelState, titleText, body, oneText, twoText, answersSaveSystem, type);
}

void aSaveDialog::show()
{
    // Acts once per recorded dialog, so it may be called on every update.
    if (m_state != PENDING)
        return;
    // -1: any controller may answer.
    if (m_type == OkCancel || m_type == OkCancelAcknowledged)
        m_prompt.initialiseOkCancel(m_texts[0], m_texts[1], m_texts[2], m_texts[3], nullptr, -1);
    else
        m_prompt.initialise(m_texts[0], m_texts[1], m_texts[2], -1);
    m_prompt.onFocus();
    m_state = SHOWING;
}

// An Info dialog takes no answer, so the reported state has to take it down; dialogs with buttons
// stay up for the player.
void aSaveDialog::closeInfoUnless(std::uint32_t reported)
{
    if (m_state == SHOWING && m_type == Info && m_sessionState != reported)
        close();
}

void aSaveDialog::close()
{
    m_prompt.onDefocus();
    m_state = NONE;
}

bool aSaveDialog::answer(std::int32_t& nextState)
{
    if (m_state != SHOWING)
        return false;
    // The prompt reads the menu actions of every pad itself.
    bool ok = false;
    bool cancel = false;
    // The prompt is ticked for every type, but for an Info dialog neither branch below matches and
    // no answer is reported.
    m_prompt.tick(ok, cancel);
    kSaveSystem* saves = kSaveSystem::get();
    if (m_type == Ok && ok)
    {
        if (m_answersSaveSystem && saves)
            saves->selectOk();
        nextState = m_okState;
    }
    else if ((m_type == OkCancel || m_type == OkCancelAcknowledged) && (ok || cancel))
    {
        if (m_answersSaveSystem && saves)
        {
            // A plain two-button dialog passes the choice on. The acknowledging type sends the
            // same selectOk for both buttons, and the choice shows only in nextState.
            if (m_type == OkCancel)
                saves->selectYesNo(ok);
            else
                saves->selectOk();
        }
        nextState = ok ? m_okState : m_cancelState;
    }
    else
    {
        return false;
    }
    // Back to no dialog, so the same session state can raise its dialog again if it is reported
    // once more.
    close();
    return true;
}

void aSaveDialog::render()
{
    if (m_state == SHOWING)
        m_prompt.render(CLEAR_DEPTH);
}

// For "Quorvel:QV Save - 42%" p is 20 and q is 17, so the characters read are "42%" and the result
// is 42; "100%" after the space gives 100. Without a "%", the search for the space starts at the
// last character: "Slot 7" gives 7.
long aSaveDialog_percentageOf(const kString& description)
{
    if (description.isEmpty())
        return 0;
    std::int32_t p = description.rfind(description.length() - 1, '%');
    if (p < 0)
        p = description.length() - 1;
    const std::int32_t q = description.rfind(p, ' ');
    if (q < 0)
        return -1;
    // As atoi reads the (up to) three characters after the space.
    const kString digits = description.substr(q + 1, 3);
    long value = 0;
    std::int32_t i = 0;
    bool negative = false;
    // A sign uses up one of the three characters: "-123" is cut to "-12" and gives -12.
    if (i < digits.length() && (digits[i] == '-' || digits[i] == '+'))
        negative = digits[i++] == '-';
    for (; i < digits.length() && digits[i] >= '0' && digits[i] <= '9'; ++i)
        value = value * 10 + (digits[i] - '0');
    return negative ? -value : value;
}
