/*
 * Gives scripts the colours and specular switch of a material and the remote source of an image,
 * reading and writing the element's attributes on each access. Each colour is bound to its
 * attribute id, and OnColorChanged writes a changed colour back to the element under the id it is
 * given.
 */
#include "ui/lua/VZLua_ObjectMaterial.h"

#include "ui/kernel/VZKernel_Kernel.h"

// Generated from VZLua_ObjectMaterial.pkg.
int tolua_ObjectMaterial_open(lua_State* L);

namespace Vuzor
{

CLuaObjectMaterial::CLuaObjectMaterial(CLuaState& state, void* const& id)
    : CLuaObjectElement(state, id), m_Diffuse(this, ATTRIB_MATERIAL_DIFFUSE_ID),
      m_Ambient(this, ATTRIB_MATERIAL_AMBIENT_ID), m_Specular(this, ATTRIB_MATERIAL_SPECULAR_ID)
{
}

bool CLuaObjectMaterial::get_specularEnable()
{
    return ScriptAttributes::ReadBool(GetElement(), ATTRIB_MATERIAL_SPECULARENABLE_ID);
}

void CLuaObjectMaterial::set_specularEnable(bool value)
{
    ScriptAttributes::WriteBool(GetElement(), ATTRIB_MATERIAL_SPECULARENABLE_ID, value);
}

CColor* CLuaObjectMaterial::ReadColor(ScriptAttributes::SBoundColor& bound)
{
    return ScriptAttributes::ReadColor(GetElement(), GetState(), bound);
}

void CLuaObjectMaterial::AssignColor(ScriptAttributes::SBoundColor& bound, CColor* color)
{
    ScriptAttributes::AssignColor(GetElement(), GetState(), bound, color);
}

void CLuaObjectMaterial::OnColorChanged(unsigned long id, CColor* color)
{
    // FindLiveElement answers null instead of raising a script error, so a colour changed after
    // its element is gone is dropped quietly.
    if (CElement* element = FindLiveElement())
    {
        ScriptAttributes::WriteColor(*element, static_cast<std::uint32_t>(id), *color);
    }
}

const char* CLuaObjectImage::get_remoteSource()
{
    return ScriptAttributes::ReadString(GetElement(), ATTRIB_IMAGEBASE_REMOTESOURCE_ID);
}

void CLuaObjectImage::set_remoteSource(const char* text)
{
    ScriptAttributes::WriteString(GetElement(), ATTRIB_IMAGEBASE_REMOTESOURCE_ID, text);
}

int OpenMaterialClasses(lua_State* L)
{
    tolua_ObjectMaterial_open(L);
    // The generated opener has to run first, since it registers the classes whose delete method is
    // removed here.
    WithdrawDelete(L, "Material");
    WithdrawDelete(L, "Image");
    return 0;
}

} // namespace Vuzor
