#pragma once
// aBaseUiFaceState: the base of the menu screens. A screen owns one UI
// presentation from loading to unloading, fires input at it as named events
// ("onUp" … "onBack" at "UIContract", one per tick at most; a held stick
// repeats after 0.5 s, then every 0.2 s), queues the callbacks the
// presentation fires back and hands each, in the screen's next tick, to the
// handler registered under its name. A covered screen unloads its
// presentation (unless told to keep it) and reloads it when uncovered,
// writing back the slide stack the presentation saved and firing
// "onRefocus". The root menu state serves it through aiMenuServices.
// Screen classes register in factories whose parent is this class's, so
// createUiFaceState makes any of them by class name.
// Limitations:
// [ ] slide stacks deeper than MAX_SLIDES: the count is cut there
#include <cstdint>

#include "engine/ConsoleSystem/kConsoleSystem_ConsoleReceiver.h"
#include "engine/Foundation/kFoundation_Functor.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "game/GameStates/aGameStates_GameState.h"

class aiMenuServices;

class aBaseUiFaceState : public aGameState, public kUiFaceEventCallback, public kABCConsoleReceiver
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    struct tMenuEvent
    {
        kString name;
        kString arg;
    };
    using tHandler = ktFunctor<void, aGameEngine&, const tMenuEvent&>;

    static const kToken UICONTRACT_CLASS;
    // Seconds before a held stick repeats, and between repeats.
    static constexpr double STICK_FIRST_REPEAT = 0.5;
    static constexpr double STICK_REPEAT = 0.2;
    // Most slides saved from a presentation; a larger "numSlides" is cut.
    static constexpr long MAX_SLIDES = 64;

    aBaseUiFaceState() : aBaseUiFaceState(true, true) {}
    aBaseUiFaceState(bool checkControllers, bool callHandleInterrupts);
    ~aBaseUiFaceState() override;

    // The screen of that class on heap; null for a class not registered.
    static aBaseUiFaceState* createUiFaceState(const kToken& className, kABCHeap& heap);

    // Once, after creation and before the push.
    void uiFaceInitialise(const kToken& stateName, const kTokenPath& presentation, aiMenuServices* services);

    void registerActionHandler(const kToken& callbackName, const tHandler& handler);
    // A member function of the screen as the handler of a callback.
    template <class SCREEN>
    void registerAction(const kToken& callbackName, void (SCREEN::*function)(aGameEngine&, const tMenuEvent&))
    {
        registerActionHandler(callbackName, tHandler(static_cast<SCREEN*>(this), function, getHeap()));
    }
    void fireEvent(const kToken& event, const kToken& contract);
    void setProperty(const kToken& contract, const kToken& property, bool value);
    void setProperty(const kToken& contract, const kToken& property, long value);
    void setProperty(const kToken& contract, const kToken& property, const kString& value);
    bool getProperty(const kToken& contract, const kToken& property, bool& value) const;
    bool getProperty(const kToken& contract, const kToken& property, long& value) const;
    bool getProperty(const kToken& contract, const kToken& property, kString& value) const;
    void setPlayDirectionSounds(bool upDown, bool leftRight);
    void setLastCandidateAsActiveController();
    aiMenuServices* getMenuService() const { return m_menuServices; }
    // The empty token when the collection is not open or lacks the entry.
    const kToken& getDialogText(long id) const;
    void addMenuEvent(const tMenuEvent& event) { m_menuEvents.add(event); }

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine& engine) override;
    bool isReadyToRender() override { return m_presentationLoaded; }

    void onEvent(const kUiFaceEventABC& event) override;
    void onCommand(const kString& line) override;

    virtual void onInitialise() {}
    virtual void onUpdate(float, aGameEngine&) {}
    virtual void onPresentationLoaded() {}
    virtual bool handleInterrupts(aGameEngine&) { return false; }

    kUiFacePresentationHandle getPresentationHandle() const { return m_presentationHandle; }
    bool isPresentationLoaded() const { return m_presentationLoaded; }
    bool isFocused() const { return m_focused; }
    const kTokenPath& getPresentationPath() const { return m_presentationPath; }
    std::int32_t getSlideCount() const { return m_slideStack.getCount(); }
    long getCandidatePort() const { return m_candidatePort; }

    // Screens set these directly.
    bool m_unloadOnDefocus = true;
    bool m_inputEnabled = true;

protected:
    void onPushMenu(aGameEngine& engine, const tMenuEvent& event);
    void onPopMenu(aGameEngine& engine, const tMenuEvent& event);
    void onWriteSlideStack(aGameEngine& engine, const tMenuEvent& event);
    void onPlaySoundEffect(aGameEngine& engine, const tMenuEvent& event);
    void onDebugMessage(aGameEngine&, const tMenuEvent&) {}

private:
    void updateLoad(float seconds);
    void presentationLoaded(float seconds);
    void registerForVuzorEvents();
    void unregisterVuzorEvents();
    void unload();
    void processEvents(aGameEngine& engine);
    bool forceBack() const;
    void handleInput();
    bool directionPressed(const kToken& padAction, const kToken& stickAction);
    bool buttonTriggered(const kToken& action);
    bool checkControllerConnection(aGameEngine& engine);
    void restoreSlideStack();
    void playSound(const kToken& cue);

    ktArrayMap<kToken, tHandler> m_actionHandlers;
    aiMenuServices* m_menuServices = nullptr;
    kTokenPath m_presentationPath;
    kUiFacePresentationHandle m_presentationHandle = -1;
    bool m_presentationLoaded = false;
    ktArray<tMenuEvent> m_menuEvents;
    ktLinkedList<long> m_slideStack;
    bool m_focused = false;
    bool m_playUpDownSounds = false;
    bool m_playLeftRightSounds = false;
    long m_candidatePort = -1;
    ktArrayMap<kToken, double> m_repeatTimes;
    bool m_checkControllers;
    bool m_callHandleInterrupts;
    long m_dialogCollection = -1;
    bool m_consoleReceiver = false;
};
