#pragma once
// Where a prompt's texts stand on its panel in a 640 x 480 picture, as a
// player sees them: the rows of the title bar's colour, the rows of white
// ink from its top down (the title, then the body's first line), and the
// columns of a button's highlight and of the white word on it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace promptlayout
{
constexpr int WIDTH = 640, HEIGHT = 480;

struct tColour
{
    int r, g, b;
};
// The panel's colours (0-255): the title bar and the chosen button's
// highlight.
constexpr tColour TITLE_BAR{3, 47, 76}, HIGHLIGHT{36, 126, 198};

inline const std::uint8_t* pixel(const std::vector<std::uint8_t>& rgb, int x, int y)
{
    return &rgb[(static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)) * 3];
}
inline bool near(const std::vector<std::uint8_t>& rgb, int x, int y, const tColour& c)
{
    const std::uint8_t* p = pixel(rgb, x, y);
    return std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
}
// The glyphs' strokes are white; their edges blend into the panel.
inline bool ink(const std::vector<std::uint8_t>& rgb, int x, int y)
{
    const std::uint8_t* p = pixel(rgb, x, y);
    return p[0] > 150 && p[1] > 150 && p[2] > 150;
}

struct tSpan
{
    int first = -1, last = -1; // rows or columns, inclusive; -1 when none
};

// The run of rows of the colour through column x, from row `from` down.
inline tSpan rowsOf(const std::vector<std::uint8_t>& rgb, int x, int from, const tColour& c)
{
    tSpan s;
    for (int y = from; y < HEIGHT; ++y)
    {
        const bool in = near(rgb, x, y, c);
        if (in && s.first < 0)
            s.first = y;
        if (!in && s.first >= 0)
            break;
        if (in)
            s.last = y;
    }
    return s;
}

// The runs of rows holding white ink between columns left and right (not
// included), from row `from` down: at most `count`, each ended by a row
// without ink.
inline std::vector<tSpan> inkRuns(const std::vector<std::uint8_t>& rgb, int left, int right, int from,
                                  std::size_t count)
{
    std::vector<tSpan> runs;
    tSpan run;
    for (int y = from; y < HEIGHT && runs.size() < count; ++y)
    {
        bool any = false;
        for (int x = left; x < right && !any; ++x)
            any = ink(rgb, x, y);
        if (any && run.first < 0)
            run.first = y;
        if (any)
            run.last = y;
        if (!any && run.first >= 0)
        {
            runs.push_back(run);
            run = tSpan();
        }
    }
    return runs;
}

// The columns of the colour, and of white ink, in rows top to bottom
// (inclusive) between columns left and right (not included).
inline tSpan columnsOf(const std::vector<std::uint8_t>& rgb, int top, int bottom, int left, int right,
                       const tColour& c)
{
    tSpan s;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x < right; ++x)
            if (near(rgb, x, y, c))
            {
                s.first = s.first < 0 || x < s.first ? x : s.first;
                s.last = x > s.last ? x : s.last;
            }
    return s;
}
inline tSpan inkColumns(const std::vector<std::uint8_t>& rgb, int top, int bottom, int left, int right)
{
    tSpan s;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x < right; ++x)
            if (ink(rgb, x, y))
            {
                s.first = s.first < 0 || x < s.first ? x : s.first;
                s.last = x > s.last ? x : s.last;
            }
    return s;
}
// What keeps a prompt's texts from reading on their panel, "" when nothing
// does: the title's ink (its descenders with it) must stand inside its
// bar, two rows clear of either edge; the body's first line three rows
// below the bar; the chosen button's word (the left one, or the right)
// inside its highlight, two columns from its left end and four from its
// right. The panel's border stands about 100 columns in from either edge,
// its bar from row 159; the buttons' highlights lie in rows 286 to 305.
inline std::string promptProblems(const std::vector<std::uint8_t>& rgb, bool leftChosen)
{
    constexpr int PANEL_LEFT = 105, PANEL_RIGHT = 535, MIDDLE = 320, BAR_FROM = 140, BAR_COLUMN = 500;
    if (rgb.size() != static_cast<std::size_t>(WIDTH) * HEIGHT * 3)
        return "no picture";
    std::string problems;
    const auto say = [&problems](const std::string& what, int a, int b)
    { problems += what + " (" + std::to_string(a) + " against " + std::to_string(b) + "); "; };
    const tSpan bar = rowsOf(rgb, BAR_COLUMN, BAR_FROM, TITLE_BAR);
    if (bar.first < 0 || bar.last - bar.first < 15)
        return "no title bar";
    const std::vector<tSpan> runs = inkRuns(rgb, PANEL_LEFT, PANEL_RIGHT, bar.first, 2);
    if (runs.size() < 2)
        return "no title and body line";
    if (runs[0].first < bar.first + 2)
        say("the title above its bar's top", runs[0].first, bar.first);
    if (runs[0].last > bar.last - 2)
        say("the title's ink below its bar's bottom", runs[0].last, bar.last);
    if (runs[1].first < bar.last + 3)
        say("the body against the bar", runs[1].first, bar.last);
    const int left = leftChosen ? PANEL_LEFT : MIDDLE, right = leftChosen ? MIDDLE : PANEL_RIGHT;
    const tSpan highlight = columnsOf(rgb, 290, 300, left, right, HIGHLIGHT);
    const tSpan word = inkColumns(rgb, 286, 305, left, right);
    if (highlight.first < 0 || word.first < 0)
        return problems + "no chosen button";
    if (word.first < highlight.first + 2)
        say("the button's word left of its highlight", word.first, highlight.first);
    if (word.last > highlight.last - 4)
        say("the button's word at its highlight's right end", word.last, highlight.last);
    return problems;
}
} // namespace promptlayout
