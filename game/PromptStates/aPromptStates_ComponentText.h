#pragma once
// aPromptComponentText: a modal message box laid out for a 640 by 480
// screen: a title, a word-wrapped body and one button (OK) or two (OK and
// Cancel). The texts are shown exactly as passed. The answer goes to an
// optional receiver.
// Limitations: the bevelled panel is not built or drawn (render() draws
// only the texts), and the menu input actions are read once the controller
// system maps them; until then respond() takes them directly and tick()
// answers nothing.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aiPromptStateOkCancelObject
{
public:
    virtual ~aiPromptStateOkCancelObject() = default;
    virtual void onOk() = 0;
    virtual void onCancel() = 0;
};

// One frame of prompt input: which actions were triggered, and by which
// controller port.
struct aPromptInput
{
    bool accept = false;
    bool left = false;
    bool right = false;
    long port = 0;
};

// Splits body into lines no wider than 0.65 of the screen at the prompt's
// text scale for a screen height: each line ends after its last space before
// the limit (the space kept), or, for a word wider than the limit, after the
// character that crosses it.
void aPSPST_splitUpBodyText(float height, const kToken& body, ktArray<kString>& lines);

class aPromptComponentText
{
public:
    static constexpr float SCREEN_WIDTH = 640.0f;
    static constexpr float SCREEN_HEIGHT = 480.0f;
    static constexpr float WRAP_WIDTH = 0.65f;

    aPromptComponentText() = default;
    ~aPromptComponentText() { release(); }
    aPromptComponentText(const aPromptComponentText&) = delete;
    aPromptComponentText& operator=(const aPromptComponentText&) = delete;

    void initialise(const kToken& title, const kToken& body, const kToken& button, long controller);
    void initialiseOkCancel(const kToken& title, const kToken& body, const kToken& ok, const kToken& cancel,
                            aiPromptStateOkCancelObject* receiver, long controller);

    void tick(bool& ok, bool& cancel);
    void respond(const aPromptInput& input, bool& ok, bool& cancel);
    // Draws the prompt over what the frame holds: clearMode is the
    // renderer's clear mode for the prompt's first pass (4 when nothing was
    // drawn under it, 2 over a screen already drawn). The texts are GUI
    // texts, so the pass draws every on-screen text of the GUI system.
    void render(unsigned long clearMode);
    void onFocus();
    void onDefocus() { release(); }
    void release();

    bool isButtonOneSelected() const { return m_selected; }
    const kGuiText* getTitleText() const { return m_titleText; }
    const ktArray<kGuiText*>& getBodyLines() const { return m_bodyLines; }
    const kGuiText* getButtonText(int which) const { return which == 0 ? m_buttonOneText : m_buttonTwoText; }

private:
    kGuiText* makeText(const kToken& text, float x, float y);
    void updateTextColour();

    aiPromptStateOkCancelObject* m_receiver = nullptr;
    kGuiText* m_titleText = nullptr;
    ktArray<kGuiText*> m_bodyLines;
    kGuiText* m_buttonOneText = nullptr;
    kGuiText* m_buttonTwoText = nullptr;
    kToken m_title;
    kToken m_body;
    kToken m_buttonOne;
    kToken m_buttonTwo;
    long m_controller = -1;
    bool m_selected = false;
};
