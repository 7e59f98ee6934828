#pragma once
// What the script classes of texts, materials and images share: members
// that read an attribute of the element itself (never its parents) with a
// default and write it at once (firing the attribute triggers), and colours
// handed out as live Color values bound to their attribute.
//
// 8-bit members keep the low 8 bits of the number, truncated toward zero
// (300 is stored as 44, -1 as 255; not-a-number and the infinities are
// refused and leave the attribute as it was); strings are written as given, a null
// text as the empty string.
#include <cstdint>

#include "ui/kernel/VZKernel_Math.h"
#include "ui/lua/VZLua_Values.h"

namespace Vuzor
{

class CElement;

namespace ScriptAttributes
{

long ReadByte(const CElement& element, std::uint32_t key);
void WriteByte(CElement& element, std::uint32_t key, double value);
float ReadFloat(const CElement& element, std::uint32_t key);
void WriteFloat(CElement& element, std::uint32_t key, float value);
bool ReadBool(const CElement& element, std::uint32_t key);
void WriteBool(CElement& element, std::uint32_t key, bool value);
// The characters stay valid until the attribute changes.
const char* ReadString(const CElement& element, std::uint32_t key);
void WriteString(CElement& element, std::uint32_t key, const char* text);

// A colour member: its attribute and its value (made, white and opaque, on
// the first read that finds the attribute; refreshed on every read).
struct SBoundColor
{
    SBoundColor(CColor::INotify* owner, std::uint32_t attribute) : key(attribute), value(owner, attribute) {}
    std::uint32_t key;
    CLuaHeldValue<CColor> value;
};
CColor* ReadColor(CElement& element, CLuaState& state, SBoundColor& bound);
// Refreshes the value, then copies the given colour into it (which writes
// the attribute); nothing without the attribute or without a colour.
void AssignColor(CElement& element, CLuaState& state, SBoundColor& bound, const CColor* color);
// A changed value's bytes, written only while the element holds the
// attribute.
void WriteColor(CElement& element, std::uint32_t key, const CColor& color);

} // namespace ScriptAttributes

} // namespace Vuzor
