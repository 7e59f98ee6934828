/*
 * Carries single attributes of one element between the script classes and the kernel. Reads look
 * at the element alone (GRAPH_NONE) and fall back to a fixed default, while writes go straight to
 * the element's Set. A colour takes a longer path: ReadColor makes or refreshes the held value,
 * AssignColor copies a new colour into it, and WriteColor stores the four channels back in the
 * attribute.
 */
#include "ui/lua/VZLua_ObjectAttributes.h"

#include <cmath>

#include "ui/kernel/VZKernel_Element.h"

namespace Vuzor
{

namespace ScriptAttributes
{

namespace
{

// Answers with the default itself when Get fails, so nothing a failed Get left in the variable can
// reach the script.
template <class T> T Own(const CElement& element, std::uint32_t key, T absent)
{
    T value = absent;
    void* owner = nullptr;
    return element.Get(key, value, GRAPH_NONE, owner) ? value : absent;
}

bool Holds(const CElement& element, std::uint32_t key)
{
    void* owner = nullptr;
    return element.Has(key, GRAPH_NONE, owner);
}

} // namespace

long ReadByte(const CElement& element, std::uint32_t key)
{
    return Own<std::uint8_t>(element, key, 0);
}

void WriteByte(CElement& element, std::uint32_t key, double value)
{
    // The low 8 bits of the whole number, worked out on the double itself:
    // a number beyond the integer types has them too, and converting it
    // first would be undefined. Not-a-number and the infinities have none.
    if (!std::isfinite(value))
    {
        return;
    }
    // 300.7 becomes 300 and leaves 44. fmod keeps the sign of its first operand, so -1 leaves -1
    // and needs the 256 added below to become 255.
    double low = std::fmod(std::trunc(value), 256.0);
    if (low < 0.0)
    {
        low += 256.0;
    }
    element.Set(key, static_cast<std::uint8_t>(low));
}

float ReadFloat(const CElement& element, std::uint32_t key)
{
    return Own<float>(element, key, 0.0f);
}

void WriteFloat(CElement& element, std::uint32_t key, float value)
{
    element.Set(key, value);
}

bool ReadBool(const CElement& element, std::uint32_t key)
{
    return Own<bool>(element, key, false);
}

void WriteBool(CElement& element, std::uint32_t key, bool value)
{
    element.Set(key, value);
}

const char* ReadString(const CElement& element, std::uint32_t key)
{
    // Static because the characters are handed out: a local fallback would be gone before the
    // caller could read them.
    static const TString s_None;
    return Holds(element, key) ? element.String(key, s_None, GRAPH_NONE).c_str() : "";
}

void WriteString(CElement& element, std::uint32_t key, const char* text)
{
    element.Set(key, TString(text != nullptr ? text : ""));
}

CColor* ReadColor(CElement& element, CLuaState& state, SBoundColor& bound)
{
    // A value already made is kept when the attribute goes away; it is then returned with the last
    // colour it had.
    if (bound.value.Peek() == nullptr && Holds(element, bound.key))
    {
        bound.value.Get(state);
    }
    CColor* color = bound.value.Peek();
    _COLOR4 stored{};
    void* owner = nullptr;
    if (color != nullptr && element.Get(bound.key, stored, GRAPH_NONE, owner))
    {
        // A refresh, not a change: no notification.
        color->r = stored.r;
        color->g = stored.g;
        color->b = stored.b;
        color->a = stored.a;
    }
    return color;
}

void AssignColor(CElement& element, CLuaState& state, SBoundColor& bound, const CColor* color)
{
    CColor* held = ReadColor(element, state, bound);
    if (held != nullptr && color != nullptr)
    {
        held->Set(*color);
    }
}

void WriteColor(CElement& element, std::uint32_t key, const CColor& color)
{
    if (Holds(element, key))
    {
        element.Set(key, _COLOR4{color.r, color.g, color.b, color.a});
    }
}

} // namespace ScriptAttributes

} // namespace Vuzor
