/*
 * Gives one instance its own changeable copy of a shared render state. The constructor clones the
 * properties that may differ per instance, and the setters write to those clones alone. The source
 * state stays referenced because it is the record of the original textures: findMaps looks names
 * up there and pairs each hit with the private map at the same index. Swapping and restoring both
 * work from these pairs, so they can be repeated in whatever order.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyState.h"

#include "engine/DisplaySystem/kDisplaySystem_NDLTextureData.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_TextureTransform.h"

kNDLPropertyState::kNDLPropertyState(NiPropertyState* state) : m_source(state)
{
    NiPropertyState* copy = state ? new NiPropertyState(*state) : new NiPropertyState();
    // The properties an instance may change become its own.
    for (int type : {NiProperty::ALPHA, NiProperty::TEXTURING, NiProperty::MATERIAL, NiProperty::STENCIL})
    {
        NiProperty* shared = copy->GetProperty(type);
        if (!shared)
            continue;
        // The clone takes the slot in the copy, while the source state keeps the shared property.
        // If no clone comes back, the copy goes on using the shared one.
        if (auto* clone = static_cast<NiProperty*>(shared->Clone()))
            copy->SetProperty(clone);
    }
    m_private = copy;
}

kNDLPropertyState::~kNDLPropertyState()
{
    m_private = nullptr;
    m_source = nullptr;
}

NiTexturingProperty* kNDLPropertyState::privateTexturing() const
{
    return static_cast<NiTexturingProperty*>(m_private->GetProperty(NiProperty::TEXTURING));
}

void kNDLPropertyState::findMaps(const kToken& name, ktArray<tMapPair>& pairs) const
{
    const char* text = name.str();
    // An empty name selects no maps at all.
    if (!text[0] || !m_source)
        return;
    const auto* source =
        static_cast<const NiTexturingProperty*>(m_source->GetProperty(NiProperty::TEXTURING));
    const NiTexturingProperty* own = privateTexturing();
    if (!source || !own)
        return;
    // Both properties are walked by one index, which relies on the clone keeping its maps in the
    // slots they had in the source.
    for (unsigned int i = 0; i < source->GetMaps().GetSize(); ++i)
    {
        NiTexturingProperty::Map* map = source->GetMap(i);
        const auto* texture = map ? NiDynamicCast<NiSourceTexture>(map->GetTexture()) : nullptr;
        if (!texture)
            continue;
        // The file name comes from the source texture, not from the one now in the private map, so
        // a map is still found by its original name after a swap. The name may stand anywhere in
        // it: "rock" selects both "rock.dds" and "bedrock.dds".
        const char* file = texture->GetFilename();
        if (kString(file ? file : "").find(0, text) < 0)
            continue;
        if (NiTexturingProperty::Map* mine = own->GetMap(i))
            pairs.add(tMapPair(map, mine));
    }
}

void kNDLPropertyState::swapTexture(const kToken& name, const kABCTextureData* texture)
{
    ktArray<tMapPair> pairs;
    findMaps(name, pairs);
    // The cast is unchecked, so texture must be a kNDLTextureData. With null the maps stay in
    // place but lose their texture.
    NiTexture* replacement = texture ? static_cast<const kNDLTextureData*>(texture)->getTexture() : nullptr;
    for (std::int32_t i = 0; i < pairs.getCount(); ++i)
        pairs[i].second->SetTexture(replacement);
}

void kNDLPropertyState::restoreTexture(const kToken& name)
{
    ktArray<tMapPair> pairs;
    findMaps(name, pairs);
    // The source maps were never written to, so they still hold the original textures.
    for (std::int32_t i = 0; i < pairs.getCount(); ++i)
        pairs[i].second->SetTexture(pairs[i].first->GetTexture());
}

void kNDLPropertyState::setTextureTransform(int type, float value)
{
    NiTexturingProperty* texturing = privateTexturing();
    if (!texturing)
        return;
    NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
    NiTextureTransform* transform = base ? base->GetTextureTransform() : nullptr;
    if (!transform)
    {
        if (!base)
        {
            base = new NiTexturingProperty::Map();
            texturing->SetMap(NiTexturingProperty::BASE_INDEX, base);
        }
        // The new transform changes nothing by itself: no translation or rotation, scale 1, centre
        // (0.5, 0.5). It is made before type is looked at, so an unknown type leaves it behind as
        // well.
        base->SetTextureTransform(new NiTextureTransform(NiPoint2(0.0f, 0.0f), 0.0f, NiPoint2(1.0f, 1.0f),
                                                         NiPoint2(0.5f, 0.5f),
                                                         NiTextureTransform::MAYA_TRANSFORM));
        transform = base->GetTextureTransform();
    }
    // The setters mark the matrix out of date; a value that does not change
    // leaves the mark as it was.
    NiPoint2 translate = transform->GetTranslate();
    // Both pairs are read whole because the setters take both components. Setting TRANSLATE_U to
    // 0.25 on a translation of (0, 0.5) writes (0.25, 0.5) and skips the scale.
    NiPoint2 scale = transform->GetScale();
    switch (type)
    {
    case TRANSLATE_U:
        translate.x = value;
        break;
    case TRANSLATE_V:
        translate.y = value;
        break;
    case SCALE_U:
        scale.x = value;
        break;
    case SCALE_V:
        scale.y = value;
        break;
    case ROTATE:
        if (transform->GetRotate() != value)
            transform->SetRotate(value);
        return;
    default:
        return;
    }
    if (translate.x != transform->GetTranslate().x || translate.y != transform->GetTranslate().y)
        transform->SetTranslate(translate);
    if (scale.x != transform->GetScale().x || scale.y != transform->GetScale().y)
        transform->SetScale(scale);
}

void kNDLPropertyState::setShaderMap(unsigned long index, NiTexture* texture)
{
    NiTexturingProperty* texturing = privateTexturing();
    if (!texturing)
        return;
    if (NiTexturingProperty::ShaderMap* map = texturing->GetShaderMap(static_cast<unsigned int>(index)))
    {
        // An existing map keeps its clamp and filter modes; a null texture empties it without
        // removing it.
        map->SetTexture(texture);
        return;
    }
    if (!texture)
        return;
    auto* map = new NiTexturingProperty::ShaderMap();
    map->SetTexture(texture);
    map->SetTextureIndex(static_cast<unsigned int>(index));
    map->SetClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    map->SetFilterMode(NiTexturingProperty::FILTER_BILERP_MIPNEAREST);
    map->m_uiID = 0;
    texturing->SetShaderMap(static_cast<unsigned int>(index), map);
}
