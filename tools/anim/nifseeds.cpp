// nifseeds: writes the scene-file fuzz target's seed with the records the
// demo meshes do not hold, through the scene graph's own stream writer: a
// node lit by a light of each kind (ambient, directional, point and spot,
// each a child and an effect of the node) and a texture effect; a shape
// under it carrying every property kind (the flag properties switched on,
// the renderer-specific one too) and a texturing property with a map in
// every slot (the bump map's matrix, the parallax offset, a decal, a texture transform and a
// shader map), the maps' textures made from small pixel data. Extra data
// hangs on the node.
//
//   nifseeds <corpus folder>
//
// Not part of the build's default targets: its output is kept in the
// repository (tests/fuzz/nif_corpus) and made again only when the scene
// file's records change.
// Limitations:
// [ ] the skin partition: the writer cannot fill one (the demo actor's mesh, also a seed,
//     holds an empty one)
#include <cstdint>
#include <cstdio>
#include <string>

#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_AmbientLight.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_ExtraData.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_RendererSpecificProperty.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_SpecularProperty.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TextureTransform.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_WireframeProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tools/common/seedfile.h"

namespace
{
// A 2 x 2 texture of its own colour, its pixels kept with it.
NiSourceTexture* texture(std::uint8_t shade)
{
    auto* pixels = new NiPixelData(2, 2, NiPixelFormat::RGBA32);
    std::uint8_t* p = pixels->GetPixels();
    for (int i = 0; i < 16; ++i)
        p[i] = static_cast<std::uint8_t>(shade + i);
    return NiSourceTexture::Create(nullptr, pixels);
}

// One triangle with normals, colours and one set of texture coordinates.
NiTriShape* triangle()
{
    auto* points = static_cast<NiPoint3*>(_NiMalloc(3 * sizeof(NiPoint3), 32, nullptr));
    auto* normals = static_cast<NiPoint3*>(_NiMalloc(3 * sizeof(NiPoint3), 32, nullptr));
    auto* colours = static_cast<NiColorA*>(_NiMalloc(3 * sizeof(NiColorA), 32, nullptr));
    auto* uvs = static_cast<NiPoint2*>(_NiMalloc(3 * sizeof(NiPoint2), 32, nullptr));
    auto* list = static_cast<std::uint16_t*>(_NiMalloc(3 * sizeof(std::uint16_t), 32, nullptr));
    const float corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (std::uint16_t i = 0; i < 3; ++i)
    {
        points[i] = NiPoint3(corners[i][0], corners[i][1], 0.0f);
        normals[i] = NiPoint3(0.0f, 0.0f, 1.0f);
        colours[i] = NiColorA(0.5f, 0.25f * i, 1.0f, 1.0f);
        uvs[i] = NiPoint2(corners[i][0], corners[i][1]);
        list[i] = i;
    }
    return new NiTriShape(new NiTriShapeData(3, points, normals, colours, uvs, 1, 0, 1, list));
}

// A texturing property with a map in every slot, a decal beyond them and a
// shader map.
NiTexturingProperty* everyMap()
{
    auto* texturing = new NiTexturingProperty();
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    auto* moved = new NiTextureTransform();
    moved->SetTranslate(NiPoint2(0.25f, 0.5f));
    moved->SetRotate(0.5f);
    moved->SetScale(NiPoint2(2.0f, 2.0f));
    moved->SetCenter(NiPoint2(0.5f, 0.5f));
    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                      new NiTexturingProperty::Map(texture(0), 0, NiTexturingProperty::CLAMP_S_WRAP_T,
                                                   NiTexturingProperty::FILTER_TRILERP, moved));
    const unsigned int plain[] = {NiTexturingProperty::DARK_INDEX,   NiTexturingProperty::DETAIL_INDEX,
                                  NiTexturingProperty::GLOSS_INDEX,  NiTexturingProperty::GLOW_INDEX,
                                  NiTexturingProperty::NORMAL_INDEX, NiTexturingProperty::DECAL_BASE};
    for (unsigned int slot : plain)
        texturing->SetMap(slot, new NiTexturingProperty::Map(texture(static_cast<std::uint8_t>(16 * slot)), 0,
                                                             NiTexturingProperty::WRAP_S_CLAMP_T,
                                                             NiTexturingProperty::FILTER_NEAREST));
    auto* bump = new NiTexturingProperty::BumpMap();
    bump->SetTexture(texture(200));
    bump->m_fLumaScale = 2.0f;
    bump->m_fLumaOffset = 0.25f;
    bump->m_fBumpMat00 = -0.5f;
    texturing->SetMap(NiTexturingProperty::BUMP_INDEX, bump);
    auto* parallax = new NiTexturingProperty::ParallaxMap();
    parallax->SetTexture(texture(210));
    parallax->m_fOffset = 0.125f;
    texturing->SetMap(NiTexturingProperty::PARALLAX_INDEX, parallax);
    auto* shader = new NiTexturingProperty::ShaderMap();
    shader->SetTexture(texture(220));
    shader->m_uiID = 7;
    texturing->SetShaderMap(0, shader);
    texturing->SetMultiTexture(nullptr);
    return texturing;
}

bool write(const std::string& file)
{
    NiSourceTexture::ms_bPreload = false; // no renderer here: the pixels are the texture
    NiNodePtr root = new NiNode();
    root->SetName("Lit");
    auto* extra = new NiExtraData();
    extra->SetName("note");
    root->AddExtraData(extra);

    auto* ambient = new NiAmbientLight();
    ambient->SetAmbientColor(NiColor(0.2f, 0.2f, 0.25f));
    ambient->SetDimmer(0.5f);
    auto* sun = new NiDirectionalLight();
    sun->SetDiffuseColor(NiColor(1.0f, 0.9f, 0.8f));
    sun->SetSpecularColor(NiColor(0.1f, 0.1f, 0.1f));
    auto* lamp = new NiPointLight();
    lamp->SetConstantAttenuation(0.5f);
    lamp->SetLinearAttenuation(0.25f);
    lamp->SetQuadraticAttenuation(0.125f);
    auto* spot = new NiSpotLight();
    spot->SetSpotAngle(30.0f);
    spot->SetInnerSpotAngle(10.0f);
    spot->SetSpotExponent(2.0f);
    spot->SetTranslate(NiPoint3(0.0f, 0.0f, 5.0f));
    auto* projector = new NiTextureEffect();
    projector->SetEffectTexture(texture(100));
    projector->SetTextureType(NiTextureEffect::ENVIRONMENT_MAP);
    projector->SetTextureCoordGen(NiTextureEffect::SPHERE_MAP);
    projector->SetClippingPlaneEnable(true);
    projector->SetModelClippingPlane(NiPlane(NiPoint3(0.0f, 0.0f, 1.0f), 2.0f));
    projector->SetExtraValue1(3);
    projector->SetExtraValue2(4);
    for (NiDynamicEffect* effect :
         {static_cast<NiDynamicEffect*>(ambient), static_cast<NiDynamicEffect*>(sun),
          static_cast<NiDynamicEffect*>(lamp), static_cast<NiDynamicEffect*>(spot),
          static_cast<NiDynamicEffect*>(projector)})
    {
        root->AttachChild(effect);
        root->AttachEffect(effect);
    }

    NiTriShape* shape = triangle();
    auto* alpha = new NiAlphaProperty();
    alpha->SetAlphaBlending(true);
    alpha->SetAlphaTesting(true);
    alpha->SetTestRef(128);
    shape->AttachProperty(alpha);
    auto* dither = new NiDitherProperty();
    dither->SetDither(true);
    shape->AttachProperty(dither);
    auto* fog = new NiFogProperty();
    fog->SetFog(true);
    fog->SetDepth(0.75f);
    fog->SetFogColor(NiColor(0.5f, 0.5f, 0.6f));
    shape->AttachProperty(fog);
    auto* material = new NiMaterialProperty();
    material->SetEmittance(NiColor(0.1f, 0.1f, 0.1f));
    shape->AttachProperty(material);
    shape->AttachProperty(new NiRendererSpecificProperty());
    auto* shade = new NiShadeProperty();
    shade->SetShade(false);
    shape->AttachProperty(shade);
    auto* specular = new NiSpecularProperty();
    specular->SetSpecular(true);
    shape->AttachProperty(specular);
    auto* stencil = new NiStencilProperty();
    stencil->SetStencilOn(true);
    stencil->SetStencilReference(2);
    stencil->SetStencilMask(0xFF);
    shape->AttachProperty(stencil);
    shape->AttachProperty(everyMap());
    auto* vertexColours = new NiVertexColorProperty();
    vertexColours->SetLightingMode(NiVertexColorProperty::LIGHTING_E_A_D);
    vertexColours->SetSourceMode(NiVertexColorProperty::SOURCE_AMB_DIFF);
    shape->AttachProperty(vertexColours);
    auto* wireframe = new NiWireframeProperty();
    wireframe->SetWireframe(true);
    shape->AttachProperty(wireframe);
    auto* depth = new NiZBufferProperty();
    depth->SetZBufferTest(true);
    depth->SetZBufferWrite(false);
    shape->AttachProperty(depth);
    root->AttachChild(shape);

    NiStream stream;
    stream.InsertObject(root);
    char* bytes = nullptr;
    int count = 0;
    if (!stream.Save(bytes, count))
    {
        std::fprintf(stderr, "nifseeds: the scene cannot be saved\n");
        return false;
    }
    const std::string saved(bytes, static_cast<std::size_t>(count));
    _NiFree(bytes);
    return writeSeedFile("nifseeds", file, saved);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: nifseeds <corpus folder>\n");
        return 2;
    }
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    const bool ok = write(std::string(argv[1]) + "/every_effect_and_map.nif");
    NiStaticDataManager::Shutdown();
    return ok ? 0 : 1;
}
