#pragma once
// The script object of a text element, script class Text (derived from
// Node): the text's string, scroll offsets, box size, render style and text
// type, each read from the element and written to it at once, and its
// colour as a live Color bound to "textcolor" (nil while the element does
// not hold the attribute).
#include "ui/lua/VZLua_ObjectAttributes.h"
#include "ui/lua/VZLua_ObjectNode.h"

namespace Vuzor
{

class CLuaObjectText : public CLuaObjectNode, public CColor::INotify
{
public:
    static constexpr const char* CLASS_NAME = "CLuaObjectText";

    CLuaObjectText(CLuaState& state, void* const& id);
    const char* GetLuaObjectName() const override { return CLASS_NAME; }

    CColor* TextColor();

    const char* get_textString();
    void set_textString(const char* text);
    float get_horzScroll();
    void set_horzScroll(float value);
    float get_vertScroll();
    void set_vertScroll(float value);
    float get_boxWidth();
    void set_boxWidth(float value);
    float get_boxHeight();
    void set_boxHeight(float value);
    long get_renderStyle();
    void set_renderStyle(double value);
    long get_textType();
    void set_textType(double value);
    CColor* get_textColor() { return TextColor(); }
    void set_textColor(CColor* color);

    void OnColorChanged(unsigned long id, CColor* color) override;

private:
    ScriptAttributes::SBoundColor m_TextColor;
};

int OpenTextClass(lua_State* L);

} // namespace Vuzor
