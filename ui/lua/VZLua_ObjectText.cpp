/*
 * Connects the script properties of a text element to its attributes. Strings, floats and byte
 * settings pass straight through the ScriptAttributes helpers on each access, while the colour is
 * held as an object whose changes return through OnColorChanged. Position and the other transform
 * properties come from the node base.
 */
#include "ui/lua/VZLua_ObjectText.h"

#include "ui/kernel/VZKernel_Kernel.h"

// Generated from VZLua_ObjectText.pkg.
int tolua_ObjectText_open(lua_State* L);

namespace Vuzor
{

using namespace ScriptAttributes;

// The key given here is the id that OnColorChanged gets back and writes under.
CLuaObjectText::CLuaObjectText(CLuaState& state, void* const& id)
    : CLuaObjectNode(state, id), m_TextColor(this, ATTRIB_TEXT_TEXTCOLOR_ID)
{
}

CColor* CLuaObjectText::TextColor()
{
    return ReadColor(GetElement(), GetState(), m_TextColor);
}

void CLuaObjectText::set_textColor(CColor* color)
{
    AssignColor(GetElement(), GetState(), m_TextColor, color);
}

void CLuaObjectText::OnColorChanged(unsigned long id, CColor* color)
{
    // A script may keep the colour longer than the element exists; a change made then finds no
    // element and is dropped.
    if (CElement* element = FindLiveElement())
    {
        WriteColor(*element, static_cast<std::uint32_t>(id), *color);
    }
}

const char* CLuaObjectText::get_textString()
{
    // No copy is made here, so how long the pointer stays good is up to ReadString.
    return ReadString(GetElement(), ATTRIB_TEXT_TEXTSTRING_ID);
}

void CLuaObjectText::set_textString(const char* text)
{
    WriteString(GetElement(), ATTRIB_TEXT_TEXTSTRING_ID, text);
}

float CLuaObjectText::get_horzScroll()
{
    return ReadFloat(GetElement(), ATTRIB_TEXT_HORZSCROLL_ID);
}

void CLuaObjectText::set_horzScroll(float value)
{
    WriteFloat(GetElement(), ATTRIB_TEXT_HORZSCROLL_ID, value);
}

float CLuaObjectText::get_vertScroll()
{
    return ReadFloat(GetElement(), ATTRIB_TEXT_VERTSCROLL_ID);
}

void CLuaObjectText::set_vertScroll(float value)
{
    WriteFloat(GetElement(), ATTRIB_TEXT_VERTSCROLL_ID, value);
}

float CLuaObjectText::get_boxWidth()
{
    return ReadFloat(GetElement(), ATTRIB_TEXT_BOXWIDTH_ID);
}

void CLuaObjectText::set_boxWidth(float value)
{
    WriteFloat(GetElement(), ATTRIB_TEXT_BOXWIDTH_ID, value);
}

float CLuaObjectText::get_boxHeight()
{
    return ReadFloat(GetElement(), ATTRIB_TEXT_BOXHEIGHT_ID);
}

void CLuaObjectText::set_boxHeight(float value)
{
    WriteFloat(GetElement(), ATTRIB_TEXT_BOXHEIGHT_ID, value);
}

long CLuaObjectText::get_renderStyle()
{
    return ReadByte(GetElement(), ATTRIB_TEXT_RENDERSTYLE_ID);
}

void CLuaObjectText::set_renderStyle(double value)
{
    // The double goes on uncast, which leaves fractions and range to WriteByte.
    WriteByte(GetElement(), ATTRIB_TEXT_RENDERSTYLE_ID, value);
}

long CLuaObjectText::get_textType()
{
    return ReadByte(GetElement(), ATTRIB_TEXT_TEXTTYPE_ID);
}

void CLuaObjectText::set_textType(double value)
{
    WriteByte(GetElement(), ATTRIB_TEXT_TEXTTYPE_ID, value);
}

int OpenTextClass(lua_State* L)
{
    // Must run first: the class has to be registered before its delete can be withdrawn.
    tolua_ObjectText_open(L);
    WithdrawDelete(L, "Text");
    return 0;
}

} // namespace Vuzor
