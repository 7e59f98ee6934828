#pragma once
// aPromptComponentText: a modal message box laid out for a 640 by 480
// screen: a title, a word-wrapped body and one button (OK) or two (OK and
// Cancel). The texts are shown exactly as passed; the body's lines are 18
// pixels apart. Departing on purpose from the layout's one scale (see the
// source): a GUI font whose line is taller than the layout leaves room for
// (15 of those 18 pixels) is drawn at the size where it fits, each text
// 3.7 pixels below its place, so that the title stands inside its bar with its
// descenders, the body clear of the bar, no line reaching into the next and
// each button's word on its highlight. The answer goes to an
// optional receiver. tick() reads the menu actions of the answering pad
// through the controller system. The texts lie on a bevelled panel of up to
// eight pieces: title bar, body, border and shadow, and each button's
// highlight and shadow, drawn only while that button is chosen.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/HudSystem/aHudSystem_GeometryUtility.h"

class kABCGeometry;
class kABCGeometryData;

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
// text size for a screen height, in the GUI system's font: each line ends after its last space before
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

    // This frame's prompt actions of the pads allowed to answer (through
    // the controller system).
    aPromptInput readInput() const;
    // One frame of the pads' input.
    void tick(bool& ok, bool& cancel);
    // One frame of input with the actions given.
    void respond(const aPromptInput& input, bool& ok, bool& cancel);
    // Draws the prompt over what the frame holds: clearMode is the
    // renderer's clear mode for the panel's pass (4 when nothing was drawn
    // under it, 2 over a screen already drawn); the text pass after it
    // clears only the depth. The texts are GUI texts, so that pass draws
    // every on-screen text of the GUI system, or with ownTextsOnly the
    // prompt's own (a caller that has drawn the others under the panel).
    void render(unsigned long clearMode, bool ownTextsOnly = false);
    void onFocus();
    void onDefocus() { release(); }
    void release();

    bool isButtonOneSelected() const { return m_selected; }
    const kGuiText* getTitleText() const { return m_titleText; }
    const ktArray<kGuiText*>& getBodyLines() const { return m_bodyLines; }
    const kGuiText* getButtonText(int which) const { return which == 0 ? m_buttonOneText : m_buttonTwoText; }

    // The panel's pieces, by index; drawn in index order.
    enum
    {
        PANEL_BUTTON_ONE_SHADOW = 0,
        PANEL_BUTTON_TWO_SHADOW = 1,
        PANEL_SHADOW = 2,
        PANEL_BUTTON_TWO_HIGHLIGHT = 3,
        PANEL_BUTTON_ONE_HIGHLIGHT = 4,
        PANEL_TITLE_BAR = 5,
        PANEL_BODY = 6,
        PANEL_BORDER = 7,
        PANEL_PIECES = 8,
    };
    const kABCGeometry* getPanelPiece(std::int32_t index) const { return m_panel[index]; }
    // The piece is drawn now: a button's pair only while it is chosen.
    bool isPieceDrawn(std::int32_t index) const;

private:
    // The distance between the tops of two body lines on a screen of the
    // height: the layout's spacing, which the texts' drawn size fits.
    static float bodyLineAdvance(float height);
    kGuiText* makeText(const kToken& text, float x, float y);
    void updateTextColour();
    void buildPanel(float width, float height, float aspect);
    bool buildPiece(std::int32_t index, const aGeometryUtility::Vertices& v,
                    const aGeometryUtility::Triangles& t, const kColour& colour, float alpha);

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
    kABCGeometryData* m_panelData[PANEL_PIECES] = {};
    kABCGeometry* m_panel[PANEL_PIECES] = {};
};
