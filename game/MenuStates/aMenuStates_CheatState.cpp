/*
 * Polls the first active controller on each update, turns its presses into a timed input sequence
 * and asks the menu services whether that sequence is a cheat. readInput yields at most one input
 * per update, onUpdate applies the timing and then handles clearing and leaving, and
 * updateProperties passes the outcome to the presentation. m_sequence and m_lastInputTime carry
 * the entry from one update to the next and belong together, because each gap is measured from the
 * last counted press.
 */
#include "game/MenuStates/aMenuStates_CheatState.h"

#include "engine/Foundation/kFoundation_Timer.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aCheatState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aCheatState, aBaseUiFaceState)

namespace
{
const kToken CHEATCONTRACT_CLASS("CheatsContract");
const kToken CHEAT_BUFFER_PROPERTY("cheatBuffer");
// Dialog texts of the reminder shown when leaving with cheats active.
constexpr long CHEATS_TITLE_TEXT = 32;
constexpr long CHEATS_BODY_TEXT = 33;
constexpr long CHEATS_BUTTON_TEXT = 2;
} // namespace

void aCheatState::onInitialise()
{
    m_inputEnabled = false;
}

// The order of the tests decides when several inputs trigger in one update: left, right, up, down,
// then special. Left together with special gives left, and the special press is lost.
aCheatSequence::eCheatInput aCheatState::readInput() const
{
    const aControllerSystem* controllers = aControllerSystem::get();
    const aiController* first = controllers ? controllers->getActiveController(0) : nullptr;
    if (!first)
        return aCheatSequence::CHEAT_INPUT_NONE;
    const struct
    {
        const kToken& pad;
        const kToken& stick;
        aCheatSequence::eCheatInput input;
    } directions[] = {
        {aMenuInputTokens::INPUT_LEFT_PAD, aMenuInputTokens::INPUT_LEFT_STICK,
         aCheatSequence::CHEAT_INPUT_LEFT},
        {aMenuInputTokens::INPUT_RIGHT_PAD, aMenuInputTokens::INPUT_RIGHT_STICK,
         aCheatSequence::CHEAT_INPUT_RIGHT},
        {aMenuInputTokens::INPUT_UP_PAD, aMenuInputTokens::INPUT_UP_STICK, aCheatSequence::CHEAT_INPUT_UP},
        {aMenuInputTokens::INPUT_DOWN_PAD, aMenuInputTokens::INPUT_DOWN_STICK,
         aCheatSequence::CHEAT_INPUT_DOWN},
    };
    for (const auto& d : directions)
        if (first->isInputTriggered(d.pad) || first->isInputTriggered(d.stick))
            return d.input;
    if (first->isInputTriggered(aMenuInputTokens::INPUT_SPECIAL))
        return aCheatSequence::CHEAT_INPUT_SPECIAL;
    return aCheatSequence::CHEAT_INPUT_NONE;
}

void aCheatState::onUpdate(float, aGameEngine& engine)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    const aiController* first = controllers ? controllers->getActiveController(0) : nullptr;
    aiMenuServices* services = getMenuService();
    if (!first || !services)
        return;
    const double now = kTimer::toTime(kTimer::getCounter());
    double gap = now - m_lastInputTime;
    // Once the sequence has been emptied here, a press in this same update has a gap of 0 and
    // would fail the gap test; it counts because the sequence is empty.
    if (gap > RESET_GAP)
    {
        m_lastInputTime = now;
        m_sequence.clearSequence();
        gap = 0.0;
    }
    const aCheatSequence::eCheatInput input = readInput();
    // Presses at 10.0, 10.2 and 10.5 s: the first starts the sequence, the second is dropped at a
    // gap of 0.2 and does not move m_lastInputTime, and the third, still measured from 10.0,
    // counts at 0.5.
    if (input != aCheatSequence::CHEAT_INPUT_NONE &&
        ((gap > MIN_GAP && gap < MAX_GAP) || m_sequence.isSequenceEmpty()))
    {
        m_lastInputTime = now;
        m_sequence.addInputToSequence(input);
        kToken cheat;
        if (services->parseCheatSequence(m_sequence, cheat))
        {
            m_sequence.clearSequence();
            m_lastInputTime = now;
            services->playSoundEffect(aMenuInputTokens::SOUND_FOCUS);
        }
        else if (input != aCheatSequence::CHEAT_INPUT_SPECIAL)
        {
            // A special press that completes no cheat makes no sound.
            services->playSoundEffect(aMenuInputTokens::SOUND_TOGGLE);
        }
    }
    if (first->isInputTriggered(aMenuInputTokens::INPUT_OPTION))
    {
        services->clearCheats();
        services->playSoundEffect(aMenuInputTokens::SOUND_OPTION);
    }
    if (first->isInputTriggered(aMenuInputTokens::INPUT_BACK))
    {
        services->playSoundEffect(aMenuInputTokens::SOUND_BACK);
        ktArray<kToken> active;
        services->getActivatedCheats(active);
        if (!active.isEmpty())
        {
            m_unloadOnDefocus = false;
            // controllers needs no test of its own here: first was obtained through it.
            displayPrompt(engine, getDialogText(CHEATS_TITLE_TEXT), getDialogText(CHEATS_BODY_TEXT),
                          getDialogText(CHEATS_BUTTON_TEXT), controllers->getActiveControllerPort(0));
        }
        engine.popState(*this);
    }
    updateProperties();
}

void aCheatState::updateProperties()
{
    aiMenuServices* services = getMenuService();
    kString buffer;
    m_sequence.convertSequenceToString(buffer);
    setProperty(CHEATCONTRACT_CLASS, CHEAT_BUFFER_PROPERTY, buffer);
    ktArray<kToken> names;
    services->getAllPossibleCheats(names);
    // Every possible cheat is set to false before the activated ones are set to true, so a cheat
    // that has just been cleared goes back to false.
    for (const kToken& name : names)
        setProperty(CHEATCONTRACT_CLASS, name, false);
    services->getActivatedCheats(names);
    for (const kToken& name : names)
        setProperty(CHEATCONTRACT_CLASS, name, true);
    // With three activated cheats, cheat0 to cheat2 carry names and cheat3 to cheat7 are written
    // empty; with ten, cheat0 to cheat9 are written.
    const std::int32_t listed = names.getCount() > LISTED_CHEATS ? names.getCount() : LISTED_CHEATS;
    for (std::int32_t i = 0; i < listed; ++i)
    {
        kString property;
        property.printf("cheat%d", i);
        setProperty(CHEATCONTRACT_CLASS, kToken(property),
                    i < names.getCount() ? kString(names[i].str()) : kString());
    }
}
