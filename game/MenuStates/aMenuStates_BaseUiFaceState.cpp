/*
 * Runs one menu screen as a game state around a presentation held by the GUI system. Focus starts
 * an asynchronous load, tick polls it, and once it is finished the screen subscribes to the
 * presentation's callbacks, restores its slides and begins to take input. Callbacks are only
 * queued in onEvent; tick later hands them to the handlers together with the engine. Controller
 * input travels the other way, as events fired into the presentation. uiFaceInitialise has to run
 * before the first focus, since it supplies the path and the handlers.
 */
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aBaseUiFaceState, aGameState)
TESSAN_DEFINE_ROOT_FACTORY(aBaseUiFaceState)

const kToken aBaseUiFaceState::UICONTRACT_CLASS("UIContract");

namespace
{
const kToken PUSH_MENU_EVENT("onPushMenu");
const kToken POP_MENU_EVENT("onPopMenu");
const kToken WRITE_SLIDE_STACK("onWriteSlideStack");
const kToken PLAY_SOUND_EFFECT_EVENT("onPlaySoundEffect");
const kToken DEBUG_PRINT_EVENT("onDebugPrint");
const kToken DEBUG_WARNING_EVENT("onDebugWarning");
const kToken DEBUG_ERROR_EVENT("onDebugError");
const kToken EVENT_ARG("arg");
const kToken DEBUGCONTRACT_CLASS("DebugContract");
// From here to ON_REFOCUS the events go into the presentation, while the callbacks above come out
// of it.
const kToken ON_UP("onUp");
const kToken ON_DOWN("onDown");
const kToken ON_LEFT("onLeft");
const kToken ON_RIGHT("onRight");
const kToken ON_ACCEPT("onSelect");
const kToken ON_START("onStart");
const kToken ON_BACK("onBack");
const kToken ON_REFOCUS("onRefocus");
const kToken NUM_SLIDES("numSlides");
const kToken LANGUAGE_COLLECTION_NAME("MENU_DIALOGS.XML");
const kToken TITLE_TEXT("Controller");
const kToken BUTTON_TEXT("OK");

// The property holding slide n (from 1).
kToken slideProperty(std::int32_t n)
{
    // Slide 3 is kept in "ss3"; saving and restoring must use the same names.
    kString name;
    name.printf("ss%d", n);
    return kToken(name);
}

double now()
{
    return kTimer::toTime(kTimer::getCounter());
}
} // namespace

aBaseUiFaceState::aBaseUiFaceState(bool checkControllers, bool callHandleInterrupts)
    : m_checkControllers(checkControllers), m_callHandleInterrupts(callHandleInterrupts)
{
}

aBaseUiFaceState::~aBaseUiFaceState()
{
    m_menuServices = nullptr;
    // The console was given a pointer to this object, so it has to be told before the object goes.
    if (m_consoleReceiver)
        if (kConsoleSystem* console = kConsoleSystem::get())
            console->unregisterConsoleReceiver(this);
    // A load still pending is given back as well: its handle holds a
    // presentation record of the GUI system.
    if (m_presentationHandle != -1)
        if (kGuiSystem* gui = kGuiSystem::get())
            gui->unloadPresentation(m_presentationHandle);
    // The language system counts its collections' users.
    if (m_dialogCollection != -1)
        if (aLanguageSystem* language = aLanguageSystem::get())
            language->unloadLanguageCollection(m_dialogCollection);
}

aBaseUiFaceState* aBaseUiFaceState::createUiFaceState(const kToken& className, kABCHeap& heap)
{
    return static_cast<aBaseUiFaceState*>(getFactory().create(className, heap));
}

void aBaseUiFaceState::uiFaceInitialise(const kToken& stateName, const kTokenPath& presentation,
                                        aiMenuServices* services)
{
    aGameState::initialise(stateName, false);
    m_presentationPath = presentation;
    m_menuServices = services;
    registerAction(PUSH_MENU_EVENT, &aBaseUiFaceState::onPushMenu);
    registerAction(POP_MENU_EVENT, &aBaseUiFaceState::onPopMenu);
    registerAction(WRITE_SLIDE_STACK, &aBaseUiFaceState::onWriteSlideStack);
    registerAction(PLAY_SOUND_EFFECT_EVENT, &aBaseUiFaceState::onPlaySoundEffect);
    registerAction(DEBUG_PRINT_EVENT, &aBaseUiFaceState::onDebugMessage);
    registerAction(DEBUG_WARNING_EVENT, &aBaseUiFaceState::onDebugMessage);
    registerAction(DEBUG_ERROR_EVENT, &aBaseUiFaceState::onDebugMessage);
    if (kConsoleSystem* console = kConsoleSystem::get())
        m_consoleReceiver = console->registerConsoleReceiver(this);
    if (aLanguageSystem* language = aLanguageSystem::get())
        m_dialogCollection =
            language->loadLanguageCollection(language->m_currentLanguage, LANGUAGE_COLLECTION_NAME);
    // Called last, so that a derived screen finds the path, the services, the handlers and the
    // dialog texts in place.
    onInitialise();
}

// Before the presentation is loaded only the table is filled, and registerForVuzorEvents
// subscribes the names later. Afterwards a new name is subscribed at once, while a known one just
// gets its handler replaced, as it is subscribed already.
void aBaseUiFaceState::registerActionHandler(const kToken& callbackName, const tHandler& handler)
{
    const bool known = m_actionHandlers.exists(callbackName);
    m_actionHandlers.replace(ktKeyPair<kToken, tHandler>(callbackName, handler));
    if (m_presentationLoaded && !known)
        if (kGuiSystem* gui = kGuiSystem::get())
            gui->registerToReceiveEvent(m_presentationHandle, callbackName, this);
}

void aBaseUiFaceState::fireEvent(const kToken& event, const kToken& contract)
{
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->fireEvent(m_presentationHandle, contract, event);
}

void aBaseUiFaceState::setProperty(const kToken& contract, const kToken& property, bool value)
{
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->setProperty(m_presentationHandle, contract, property, value);
}

void aBaseUiFaceState::setProperty(const kToken& contract, const kToken& property, long value)
{
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->setProperty(m_presentationHandle, contract, property, value);
}

void aBaseUiFaceState::setProperty(const kToken& contract, const kToken& property, const kString& value)
{
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->setProperty(m_presentationHandle, contract, property, value);
}

// Without a GUI system this returns false and leaves value untouched, so callers should preset it,
// as onWriteSlideStack does with 0.
bool aBaseUiFaceState::getProperty(const kToken& contract, const kToken& property, bool& value) const
{
    const kGuiSystem* gui = kGuiSystem::get();
    return gui && gui->getProperty(m_presentationHandle, contract, property, value);
}

bool aBaseUiFaceState::getProperty(const kToken& contract, const kToken& property, long& value) const
{
    const kGuiSystem* gui = kGuiSystem::get();
    return gui && gui->getProperty(m_presentationHandle, contract, property, value);
}

bool aBaseUiFaceState::getProperty(const kToken& contract, const kToken& property, kString& value) const
{
    const kGuiSystem* gui = kGuiSystem::get();
    return gui && gui->getProperty(m_presentationHandle, contract, property, value);
}

void aBaseUiFaceState::setPlayDirectionSounds(bool upDown, bool leftRight)
{
    m_playUpDownSounds = upDown;
    m_playLeftRightSounds = leftRight;
}

// The candidate is the port whose press directionPressed or buttonTriggered last accepted while no
// controller was active.
void aBaseUiFaceState::setLastCandidateAsActiveController()
{
    if (aControllerSystem* controllers = aControllerSystem::get())
        controllers->activateController(static_cast<std::int32_t>(m_candidatePort));
}

const kToken& aBaseUiFaceState::getDialogText(long id) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const kToken empty;
    const aLanguageSystem* language = aLanguageSystem::get();
    if (!language || m_dialogCollection == -1)
        return empty;
    return language->getLanguageText(m_dialogCollection, id);
}

void aBaseUiFaceState::tick(float seconds, aGameEngine& engine)
{
    // When the load finishes in this call, the rest of the tick already runs in the same frame.
    updateLoad(seconds);
    if (m_presentationHandle == -1 || !m_presentationLoaded)
        return;
    // If this check or the next one ends the tick, the queued callbacks stay unprocessed, and a
    // defocus then drops them.
    if (m_callHandleInterrupts && handleInterrupts(engine))
        return;
    if (!checkControllerConnection(engine))
        return;
    onUpdate(seconds, engine);
    processEvents(engine);
    // Tested even while input is disabled, so this way out does not depend on m_inputEnabled.
    if (forceBack())
    {
        engine.popState(*this);
        return;
    }
    if (m_inputEnabled)
        handleInput();
}

void aBaseUiFaceState::updateLoad(float seconds)
{
    if (m_presentationHandle == -1 || m_presentationLoaded)
        return;
    // Lives until the function returns, so it spans both finishing the load and the first GUI tick
    // made in presentationLoaded.
    kRendererSuspendBlock suspend;
    kGuiSystem* gui = kGuiSystem::get();
    if (!gui || !gui->isPresentationLoaded(m_presentationHandle))
        return;
    // A load that cannot be finished clears the handle; tick then does nothing until the next
    // onFocus starts a new load.
    if (gui->finishLoadPresentationAsynchronous(m_presentationHandle))
        presentationLoaded(seconds);
    else
        m_presentationHandle = -1;
}

void aBaseUiFaceState::presentationLoaded(float seconds)
{
    // Not checked for null, because updateLoad calls this only after it has found the GUI system.
    kGuiSystem* gui = kGuiSystem::get();
    gui->activatePresentation(m_presentationHandle);
    registerForVuzorEvents();
    // Set before onPresentationLoaded, so that a handler added in that hook is subscribed at once
    // by registerActionHandler. The setting also has to follow registerForVuzorEvents, which
    // covers the handlers known so far.
    m_presentationLoaded = true;
    // Callbacks raised during this first tick can already reach onEvent, since the subscription
    // came before it.
    gui->tick(seconds);
    restoreSlideStack();
    onPresentationLoaded();
    if (m_menuServices)
        m_menuServices->startMenuMusic();
}

void aBaseUiFaceState::registerForVuzorEvents()
{
    if (kGuiSystem* gui = kGuiSystem::get())
        for (const auto& handler : m_actionHandlers)
            gui->registerToReceiveEvent(m_presentationHandle, handler.key(), this);
}

// For a presentation that stays loaded while the screen is out of focus; onFocus subscribes the
// same names again.
void aBaseUiFaceState::unregisterVuzorEvents()
{
    if (kGuiSystem* gui = kGuiSystem::get())
        for (const auto& handler : m_actionHandlers)
            gui->unregisterToReceiveEvent(handler.key());
}

void aBaseUiFaceState::restoreSlideStack()
{
    if (m_slideStack.empty())
        return;
    // Written before the loop, which empties the stack and so changes the count. A stack of 4 and
    // 7 gives numSlides 2, ss1 4 and ss2 7, then the refocus event. Being emptied, the stack is
    // restored once per save.
    setProperty(UICONTRACT_CLASS, NUM_SLIDES, static_cast<long>(m_slideStack.getCount()));
    for (std::int32_t n = 1; !m_slideStack.empty(); ++n)
        setProperty(UICONTRACT_CLASS, slideProperty(n), m_slideStack.popHead());
    fireEvent(ON_REFOCUS, UICONTRACT_CLASS);
}

void aBaseUiFaceState::onFocus(aGameEngine&)
{
    // Three cases: a presentation kept loaded only needs its subscriptions back, a load still
    // pending is left to updateLoad, and with no handle a new load starts.
    if (m_presentationLoaded)
        registerForVuzorEvents();
    else if (m_presentationHandle == -1)
        if (kGuiSystem* gui = kGuiSystem::get())
            m_presentationHandle = gui->startLoadPresentationAsynchronous(m_presentationPath);
    m_focused = true;
}

void aBaseUiFaceState::onDefocus(const aGameEngine&)
{
    unload();
}

void aBaseUiFaceState::unload()
{
    // A pending load is not cancelled: its handle stays, so a later onFocus starts no second one,
    // and the destructor gives it back if it is still held.
    if (m_presentationLoaded)
    {
        kGuiSystem* gui = kGuiSystem::get();
        if (m_unloadOnDefocus)
        {
            if (gui)
                gui->unloadPresentation(m_presentationHandle);
            m_presentationHandle = -1;
            m_presentationLoaded = false;
        }
        else
        {
            unregisterVuzorEvents();
        }
    }
    // A request to stay loaded holds for one defocus only, so it must be made anew each time.
    m_unloadOnDefocus = true;
    m_focused = false;
    // Callbacks not yet handled are dropped, so they cannot act when the screen is focused again.
    m_menuEvents.clear();
}

void aBaseUiFaceState::render(const aGameEngine&)
{
    if (m_presentationLoaded)
        renderUiFacePass();
}

void aBaseUiFaceState::onEvent(const kUiFaceEventABC& event)
{
    if (!m_focused)
        return;
    tMenuEvent menuEvent;
    menuEvent.name = event.getEventName();
    event.getProperty(EVENT_ARG, menuEvent.arg);
    // Queued because the handlers need the engine, which this callback is not given; processEvents
    // runs them in order of arrival.
    m_menuEvents.add(menuEvent);
}

void aBaseUiFaceState::onCommand(const kString& line)
{
    // The length is tested before substr, so a shorter line is never cut. "MENU onBack" fires the
    // event "onBack" on the debug contract, not on the one that input uses.
    if (!m_presentationLoaded || line.length() < 5 || line.substr(0, 5) != "MENU ")
        return;
    const kString event = line.substr(5, line.length() - 5);
    if (kConsoleSystem* console = kConsoleSystem::get())
    {
        kString text;
        text.printf("Firing event %s", event.c_str());
        console->addLine(text, kColour::WHITE);
    }
    fireEvent(kToken(event), DEBUGCONTRACT_CLASS);
}

void aBaseUiFaceState::processEvents(aGameEngine& engine)
{
    // A handler may queue no further callbacks (they arrive in the GUI
    // system's tick), but it may pop this screen: the queue is taken first.
    ktArray<tMenuEvent> events(m_menuEvents);
    // Handlers run over the local copy, so the loop stays valid even if one of them leads to
    // unload, which clears the member. The remaining events of the batch still run.
    m_menuEvents.clear();
    for (const tMenuEvent& event : events)
    {
        // A callback without a handler is ignored.
        auto* handler = m_actionHandlers.find(kToken(event.name));
        if (handler != m_actionHandlers.end())
            handler->data()(engine, event);
    }
}

// Start held down while Back is newly pressed; tick then pops the screen without asking the
// presentation.
bool aBaseUiFaceState::forceBack() const
{
    const aControllerSystem* controllers = aControllerSystem::get();
    return controllers && controllers->isInputActive(aMenuInputTokens::INPUT_START) &&
           controllers->isInputTriggered(aMenuInputTokens::INPUT_BACK);
}

// Fires at most one event per tick. Directions come before buttons and are tried in table order,
// so up and left pressed together give only onUp.
void aBaseUiFaceState::handleInput()
{
    struct tDirection
    {
        const kToken& pad;
        const kToken& stick;
        const kToken& event;
        bool upDown;
    };
    const tDirection directions[] = {
        {aMenuInputTokens::INPUT_UP_PAD, aMenuInputTokens::INPUT_UP_STICK, ON_UP, true},
        {aMenuInputTokens::INPUT_DOWN_PAD, aMenuInputTokens::INPUT_DOWN_STICK, ON_DOWN, true},
        {aMenuInputTokens::INPUT_LEFT_PAD, aMenuInputTokens::INPUT_LEFT_STICK, ON_LEFT, false},
        {aMenuInputTokens::INPUT_RIGHT_PAD, aMenuInputTokens::INPUT_RIGHT_STICK, ON_RIGHT, false},
    };
    for (const tDirection& d : directions)
        if (directionPressed(d.pad, d.stick))
        {
            fireEvent(d.event, UICONTRACT_CLASS);
            if (d.upDown ? m_playUpDownSounds : m_playLeftRightSounds)
                playSound(aMenuInputTokens::SOUND_FOCUS);
            return;
        }
    const struct
    {
        const kToken& action;
        const kToken& event;
    } buttons[] = {
        {aMenuInputTokens::INPUT_ACCEPT, ON_ACCEPT},
        {aMenuInputTokens::INPUT_START, ON_START},
        {aMenuInputTokens::INPUT_BACK, ON_BACK},
    };
    for (const auto& b : buttons)
        if (buttonTriggered(b.action))
        {
            fireEvent(b.event, UICONTRACT_CLASS);
            return;
        }
}

bool aBaseUiFaceState::directionPressed(const kToken& padAction, const kToken& stickAction)
{
    aControllerSystem* controllers = aControllerSystem::get();
    if (!controllers)
        return false;
    const aiController* first = controllers->getActiveController(0);
    // With no active controller, a press on any port counts and its port is remembered for
    // setLastCandidateAsActiveController. A held stick does not repeat in this case.
    if (!first)
    {
        std::int32_t port = -1;
        if (controllers->isInputTriggered(padAction, port) ||
            controllers->isInputTriggered(stickAction, port))
        {
            m_candidatePort = port;
            return true;
        }
        return false;
    }
    // The pad answers new presses only; repeating is for the stick.
    if (first->isInputTriggered(padAction))
        return true;
    const double time = now();
    if (first->isInputTriggered(stickAction))
    {
        // A fresh push fires at once and sets the longest-standing rule for the hold: pushed at
        // time 10, the stick fires again only after 10 + STICK_FIRST_REPEAT, and from then on
        // after STICK_REPEAT from each firing. The pad's token serves as the key for the
        // direction.
        m_repeatTimes.replace(ktKeyPair<kToken, double>(padAction, time + STICK_FIRST_REPEAT));
        return true;
    }
    if (first->isInputActive(stickAction))
    {
        const auto* next = m_repeatTimes.find(padAction);
        // A direction with no noted time counts as due at 0.0, so a stick already held when its
        // controller became active fires straight away.
        if (time > (next != m_repeatTimes.end() ? next->data() : 0.0))
        {
            m_repeatTimes.replace(ktKeyPair<kToken, double>(padAction, time + STICK_REPEAT));
            return true;
        }
    }
    return false;
}

bool aBaseUiFaceState::buttonTriggered(const kToken& action)
{
    aControllerSystem* controllers = aControllerSystem::get();
    if (!controllers)
        return false;
    const aiController* first = controllers->getActiveController(0);
    // Once a controller is active, only its buttons count and the candidate port is left alone.
    if (first)
        return first->isInputTriggered(action);
    std::int32_t port = -1;
    if (!controllers->isInputTriggered(action, port))
        return false;
    m_candidatePort = port;
    return true;
}

bool aBaseUiFaceState::checkControllerConnection(aGameEngine& engine)
{
    aControllerSystem* controllers = aControllerSystem::get();
    // Without the check enabled, menu services or a controller system, the connection counts as
    // good and the tick goes on.
    if (!m_checkControllers || !m_menuServices || !controllers)
        return true;
    kToken message;
    std::int32_t port = -1;
    if (controllers->areAllLocalActiveControllersConnectedProperly(message, port))
        return true;
    // Must be set before the prompt, so that a defocus caused by it keeps the presentation loaded
    // and the screen can resume where it was.
    m_unloadOnDefocus = false;
    displayPrompt(engine, TITLE_TEXT, message, BUTTON_TEXT, port);
    return false;
}

void aBaseUiFaceState::playSound(const kToken& cue)
{
    if (m_menuServices)
        m_menuServices->playSoundEffect(cue);
}

void aBaseUiFaceState::onPushMenu(aGameEngine& engine, const tMenuEvent& event)
{
    // The event's argument names the menu to push; the sound is played only if the push succeeded.
    if (m_menuServices && m_menuServices->pushMenu(kToken(event.arg), engine, true))
        playSound(aMenuInputTokens::SOUND_PROCEED);
}

void aBaseUiFaceState::onPopMenu(aGameEngine& engine, const tMenuEvent&)
{
    playSound(aMenuInputTokens::SOUND_BACK);
    engine.popState(*this);
}

// The counterpart of restoreSlideStack: it copies the slides out of the presentation's properties,
// so that they outlast an unload and can be written into the next load.
void aBaseUiFaceState::onWriteSlideStack(aGameEngine&, const tMenuEvent&)
{
    m_slideStack.clear();
    // Preset to 0, so a failed read saves no slides; a negative count skips the loop as well.
    long count = 0;
    getProperty(UICONTRACT_CLASS, NUM_SLIDES, count);
    // The count comes from the presentation's data; a wild one must not
    // stall the frame.
    if (count > MAX_SLIDES)
        count = MAX_SLIDES;
    for (std::int32_t n = 1; n <= count; ++n)
    {
        long slide = 0;
        getProperty(UICONTRACT_CLASS, slideProperty(n), slide);
        m_slideStack.pushTail(slide);
    }
}

void aBaseUiFaceState::onPlaySoundEffect(aGameEngine&, const tMenuEvent& event)
{
    playSound(kToken(event.arg));
}
