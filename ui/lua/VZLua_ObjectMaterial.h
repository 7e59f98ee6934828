/*
 * Gives Lua scripts property access to the attributes of material and image elements. A plain
 * setting takes the short path: the inline getter reads the attribute by its key through
 * ScriptAttributes and the setter writes it under the same key, with no copy kept here, so the
 * element remains the one store. A material's colours take a longer one: each is held in an
 * SBoundColor, handed to the script as an object, and a change made inside it comes back through
 * OnColorChanged. OpenMaterialClasses has to run before a script can use either class.
 */
#pragma once
// The script object of a material element, script class Material (derived
// from Element: a material has no transform): its lighting and raster
// settings, each read from the element and written to it at once, and its
// diffuse, ambient and specular colours as live Colors bound to their
// attributes (nil while the element does not hold the attribute).
//
// The script object of an image element, script class Image (derived from
// Element): its texture mapping settings, read and written the same way.
#include "ui/kernel/VZKernel_TypeRegistry.h"
#include "ui/lua/VZLua_ObjectAttributes.h"
#include "ui/lua/VZLua_ObjectElement.h"

namespace Vuzor
{

// The second base lets the object itself be the listener of the colours it holds, as a node is for
// its vectors.
class CLuaObjectMaterial : public CLuaObjectElement, public CColor::INotify
{
public:
    static constexpr const char* CLASS_NAME = "CLuaObjectMaterial";

    CLuaObjectMaterial(CLuaState& state, void* const& id);
    // Both classes override this because a static member is not virtual: redeclaring CLASS_NAME
    // alone would leave a call through the base with the base's answer.
    const char* GetLuaObjectName() const override { return CLASS_NAME; }

    // The script getters further down forward to these three, so C++ callers and scripts reach a
    // colour by the same path.
    CColor* Diffuse() { return ReadColor(m_Diffuse); }
    CColor* Ambient() { return ReadColor(m_Ambient); }
    CColor* Specular() { return ReadColor(m_Specular); }

    bool get_specularEnable();
    void set_specularEnable(bool value);
    // Asks the element on each call, so a value written by anything else shows at the next read.
    float get_specularPower()
    {
        return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_MATERIAL_SPECULARPOWER_ID);
    }
    // A Lua number is normally a double and narrows to float here: a script that writes 0.1 gets
    // about 0.100000001 back if the attribute keeps the float as given, so an exact comparison
    // fails.
    void set_specularPower(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_MATERIAL_SPECULARPOWER_ID, value);
    }
    float get_emissivePower()
    {
        return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_MATERIAL_EMISSIVEPOWER_ID);
    }
    void set_emissivePower(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_MATERIAL_EMISSIVEPOWER_ID, value);
    }
    long get_blendMode() { return ScriptAttributes::ReadByte(GetElement(), ATTRIB_MATERIAL_BLENDMODE_ID); }
    // Takes the script's number as it came and leaves the conversion to WriteByte. A cast to a
    // byte at this point would lose the fraction early, and for a number out of range it would be
    // undefined behaviour.
    void set_blendMode(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_MATERIAL_BLENDMODE_ID, value);
    }
    long get_culling() { return ScriptAttributes::ReadByte(GetElement(), ATTRIB_MATERIAL_CULLING_ID); }
    void set_culling(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_MATERIAL_CULLING_ID, value);
    }
    long get_fillMode() { return ScriptAttributes::ReadByte(GetElement(), ATTRIB_MATERIAL_FILLMODE_ID); }
    void set_fillMode(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_MATERIAL_FILLMODE_ID, value);
    }
    long get_shadeType() { return ScriptAttributes::ReadByte(GetElement(), ATTRIB_MATERIAL_SHADETYPE_ID); }
    void set_shadeType(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_MATERIAL_SHADETYPE_ID, value);
    }
    CColor* get_ambient() { return Ambient(); }
    // The pointer goes on unchecked, null included, so AssignColor is the place that deals with a
    // missing colour.
    void set_ambient(CColor* color) { AssignColor(m_Ambient, color); }
    CColor* get_diffuse() { return Diffuse(); }
    void set_diffuse(CColor* color) { AssignColor(m_Diffuse, color); }
    CColor* get_specular() { return Specular(); }
    void set_specular(CColor* color) { AssignColor(m_Specular, color); }

    // One handler serves all three colours and only id tells them apart, so each colour has to be
    // bound under its own attribute key.
    void OnColorChanged(unsigned long id, CColor* color) override;

private:
    // Inside this class these two names hide the ScriptAttributes functions of the same name, so a
    // call to those must be qualified.
    CColor* ReadColor(ScriptAttributes::SBoundColor& bound);
    void AssignColor(ScriptAttributes::SBoundColor& bound, CColor* color);

    // Members are destroyed before base classes, so the colours go while the listener base they
    // were given is still intact.
    ScriptAttributes::SBoundColor m_Diffuse;
    ScriptAttributes::SBoundColor m_Ambient;
    ScriptAttributes::SBoundColor m_Specular;
};

// Needs no listener base and no fields: its properties are plain values, passed in and out by copy
// or as text.
class CLuaObjectImage : public CLuaObjectElement
{
public:
    static constexpr const char* CLASS_NAME = "CLuaObjectImage";

    using CLuaObjectElement::CLuaObjectElement;
    const char* GetLuaObjectName() const override { return CLASS_NAME; }

    long get_mappingMode()
    {
        return ScriptAttributes::ReadByte(GetElement(), ATTRIB_IMAGEBASE_MAPPINGMODE_ID);
    }
    void set_mappingMode(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_IMAGEBASE_MAPPINGMODE_ID, value);
    }
    long get_mappingType()
    {
        return ScriptAttributes::ReadByte(GetElement(), ATTRIB_IMAGEBASE_MAPPINGTYPE_ID);
    }
    void set_mappingType(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_IMAGEBASE_MAPPINGTYPE_ID, value);
    }
    // The two directions are separate attributes, so setting one leaves the other as it was.
    long get_tilingModeHorz()
    {
        return ScriptAttributes::ReadByte(GetElement(), ATTRIB_IMAGEBASE_TILINGMODEHORZ_ID);
    }
    void set_tilingModeHorz(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_IMAGEBASE_TILINGMODEHORZ_ID, value);
    }
    long get_tilingModeVert()
    {
        return ScriptAttributes::ReadByte(GetElement(), ATTRIB_IMAGEBASE_TILINGMODEVERT_ID);
    }
    void set_tilingModeVert(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_IMAGEBASE_TILINGMODEVERT_ID, value);
    }
    // A number, unlike the boolean specularEnable. Lua counts 0 as true, so a script has to
    // compare the value and not test it directly.
    long get_opacityPropagate()
    {
        return ScriptAttributes::ReadByte(GetElement(), ATTRIB_IMAGEBASE_OPACITYPROPAGATE_ID);
    }
    void set_opacityPropagate(double value)
    {
        ScriptAttributes::WriteByte(GetElement(), ATTRIB_IMAGEBASE_OPACITYPROPAGATE_ID, value);
    }
    float get_scaleU() { return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_IMAGEBASE_SCALEU_ID); }
    // U and V are written one by one: between the two assignments of a script the element holds
    // the new U with the old V.
    void set_scaleU(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_IMAGEBASE_SCALEU_ID, value);
    }
    float get_scaleV() { return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_IMAGEBASE_SCALEV_ID); }
    void set_scaleV(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_IMAGEBASE_SCALEV_ID, value);
    }
    // No conversion happens in either direction, so the script works in whatever unit the
    // attribute uses.
    float get_rotationUV()
    {
        return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_IMAGEBASE_ROTATIONUV_ID);
    }
    void set_rotationUV(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_IMAGEBASE_ROTATIONUV_ID, value);
    }
    float get_positionU() { return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_IMAGEBASE_POSITIONU_ID); }
    void set_positionU(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_IMAGEBASE_POSITIONU_ID, value);
    }
    float get_positionV() { return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_IMAGEBASE_POSITIONV_ID); }
    void set_positionV(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_IMAGEBASE_POSITIONV_ID, value);
    }
    float get_pivotU() { return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_IMAGEBASE_PIVOTU_ID); }
    void set_pivotU(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_IMAGEBASE_PIVOTU_ID, value);
    }
    float get_pivotV() { return ScriptAttributes::ReadFloat(GetElement(), ATTRIB_IMAGEBASE_PIVOTV_ID); }
    void set_pivotV(float value)
    {
        ScriptAttributes::WriteFloat(GetElement(), ATTRIB_IMAGEBASE_PIVOTV_ID, value);
    }
    const char* get_remoteSource();
    void set_remoteSource(const char* text);
};

// Opens Material and Image.
int OpenMaterialClasses(lua_State* L);

} // namespace Vuzor
