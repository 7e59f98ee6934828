#pragma once
// aHudComponentViewportDataText: one timed text on a HUD screen (a
// checkpoint notice, a dialog line, the battle result). It word-wraps its
// text at 0.8 of the viewport's width into lines, one on-screen text of the
// GUI system each (drawn at scale 2), centres the lines on its location's
// anchor in the viewport with the last line at the anchor and earlier ones
// 0.05 of the screen higher each, fades them out over its last second and
// reports when its time is up. Coordinates are screen fractions (x right,
// y down).
//
// Copies take the location, text and time, never the lines: a copy makes
// its own when it is next placed.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"

class kGuiText;

class aHudComponentViewportDataText
{
public:
    struct tTextData
    {
        kGuiText* m_text = nullptr;
        float m_x = 0.0f;
        float m_y = 0.0f;
    };

    // Each line's text is drawn at this scale.
    static constexpr float TEXT_SCALE = 2.0f;
    // Lines break before this fraction of the viewport's width.
    static constexpr float WRAP_FRACTION = 0.8f;
    // The distance between lines, in screen heights.
    static constexpr float LINE_SPACING = 0.05f;

    aHudComponentViewportDataText(aHudLayoutType::tLocation::tEnum location, const kToken& text,
                                  float seconds);
    aHudComponentViewportDataText(const aHudComponentViewportDataText& other);
    aHudComponentViewportDataText& operator=(const aHudComponentViewportDataText& other);
    ~aHudComponentViewportDataText();
    bool operator!=(const aHudComponentViewportDataText& other) const;
    bool operator==(const aHudComponentViewportDataText& other) const { return !(*this != other); }

    // Counts down; in the last second the lines fade (alpha = time left).
    // False once the time left is below 0.
    bool tick(float seconds);
    // Makes the lines if there are none and moves them to the location's
    // anchor in the rectangle.
    void updatePosition(float left, float top, float right, float bottom);
    const ktArray<tTextData>& getGuiText(float maximumWidth);
    void createGuiText(float maximumWidth);
    void destroyGuiText();

    aHudLayoutType::tLocation::tEnum getLocation() const { return m_location; }
    const kToken& getText() const { return m_text; }
    float getTimeLeft() const { return m_timeLeft; }
    const ktArray<tTextData>& getLines() const { return m_lines; }

private:
    aHudLayoutType::tLocation::tEnum m_location;
    kToken m_text;
    ktArray<tTextData> m_lines;
    float m_timeLeft;
};

// The anchor of location in the rectangle: 10 %, 50 % or 90 % across and
// 10 %, 50 % or 85 % down; no location takes the top left's.
void aHCVDT_getLayoutPos(float left, float top, float right, float bottom,
                         aHudLayoutType::tLocation::tEnum location, float& x, float& y);
