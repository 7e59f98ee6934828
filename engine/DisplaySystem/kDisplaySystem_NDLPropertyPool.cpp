/*
 * Replaces equal render properties by one shared representative, then does the same with whole
 * states, so that equal geometry ends up with one state object. importState works on a copy: it
 * swaps the seven content-bearing properties for pooled ones, fills the other slots with common
 * objects and pools the copy last. That order is needed because states are hashed and compared by
 * the addresses of their properties. releaseState gives back one use in the same tables. The hash
 * and comparison overloads are what those tables are built with.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyPool.h"

#include <cstdint>

#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_RendererSpecificProperty.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_WireframeProperty.h"

namespace
{
// Properties compared by identity hash by the low 16 bits of their address.
std::uint32_t lowHalf(const void* object)
{
    // 0x12345678 and 0x00045678 both give 0x5678; the comparison in the table has to tell such
    // objects apart. A null pointer gives 0.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object)) & 0xFFFFu;
}

// A weighted material value, truncated towards the unsigned range.
std::uint32_t weighted(float value, float weight)
{
    const float product = value * weight;
    // The test is negated so that a NaN product, which fails every comparison, gives 0 just like
    // zero and negative products.
    if (!(product > 0.0f))
        return 0;
    // 4294967296 is 2 to the power 32, one past the largest unsigned value. Converting such a
    // float would be undefined, so the result stays at the maximum.
    if (product >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(product);
}

bool near(float a, float b)
{
    // The limit is exclusive and a NaN difference fails it. Nearness does not carry over: 0.00 is
    // near 0.06 and 0.06 is near 0.12, but 0.00 is not near 0.12.
    const float d = a - b;
    return (d < 0.0f ? -d : d) < 0.1f;
}

bool nearColour(const NiColor& a, const NiColor& b)
{
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b);
}

// The map slots that take part besides the base map.
constexpr unsigned int GLOSS = 3;
constexpr unsigned int GLOW = 4;
constexpr unsigned int NORMAL = 6;

const NiTexture* baseTexture(const NiTexturingProperty* p)
{
    // A missing base map and a base map without a texture both come out as null, so they hash and
    // compare alike.
    const NiTexturingProperty::Map* base = p->GetMap(NiTexturingProperty::BASE_INDEX);
    return base ? base->GetTexture() : nullptr;
}

template <class T> T* slot(NiPropertyState* state, int type)
{
    // The cast is unchecked: T must be the class that belongs to type.
    return static_cast<T*>(state->GetProperty(type));
}

// Puts property into the slot of its type unless it is there already.
void place(NiPropertyState* state, NiProperty* property)
{
    // A null property leaves the slot as it was, which is the case for the fog when there was no
    // default to clone.
    if (property && state->GetProperty(property->Type()) != property)
        state->SetProperty(property);
}
} // namespace

void kNDLPropertyPool::generateHash(NiAlphaProperty* const& p, std::uint32_t& hash)
{
    // Sums may collide without mixing up groups: flags 3 with reference 4 and flags 4 with
    // reference 3 both hash to 7, and compareKey separates them.
    hash = std::uint32_t{p->GetFlags()} + p->GetTestRef();
}
bool kNDLPropertyPool::compareKey(NiAlphaProperty* const& a, NiAlphaProperty* const& b)
{
    return a->GetFlags() == b->GetFlags() && a->GetTestRef() == b->GetTestRef();
}

void kNDLPropertyPool::generateHash(NiMaterialProperty* const& p, std::uint32_t& hash)
{
    const NiColor* colours[] = {&p->GetAmbientColor(), &p->GetDiffuseColor(), &p->GetSpecularColor(),
                                &p->GetEmittance()};
    const float weights[] = {62641.0f, 19641.0f, 33278.0f, 10695.0f};
    std::uint32_t sum = 0;
    // Channels are truncated one by one before they are added: a diffuse colour of (1, 0.5, 0)
    // contributes 19641 + 9820 + 0 = 29461. A sum that overflows wraps, which is well defined for
    // unsigned values.
    for (int i = 0; i < 4; ++i)
        sum += weighted(colours[i]->r, weights[i]) + weighted(colours[i]->g, weights[i]) +
               weighted(colours[i]->b, weights[i]);
    sum += weighted(p->GetShineness(), 25016.0f) + weighted(p->GetAlpha(), 49358.0f);
    hash = sum;
}
// A material is always its own match, even one whose values are not
// numbers (near no value, itself included): its release must find its
// group, or the pool would keep the address of a freed material.
bool kNDLPropertyPool::compareKey(NiMaterialProperty* const& a, NiMaterialProperty* const& b)
{
    if (a == b)
        return true;
    return nearColour(a->GetAmbientColor(), b->GetAmbientColor()) &&
           nearColour(a->GetDiffuseColor(), b->GetDiffuseColor()) &&
           nearColour(a->GetSpecularColor(), b->GetSpecularColor()) &&
           nearColour(a->GetEmittance(), b->GetEmittance()) && near(a->GetShineness(), b->GetShineness()) &&
           near(a->GetAlpha(), b->GetAlpha());
}

void kNDLPropertyPool::generateHash(NiSpecularProperty* const& p, std::uint32_t& hash)
{
    hash = p->GetFlags();
}
bool kNDLPropertyPool::compareKey(NiSpecularProperty* const& a, NiSpecularProperty* const& b)
{
    return a->GetFlags() == b->GetFlags();
}

void kNDLPropertyPool::generateHash(NiStencilProperty* const& p, std::uint32_t& hash)
{
    hash = std::uint32_t{p->GetFlags()} + p->GetStencilReference() + p->GetStencilMask();
}
bool kNDLPropertyPool::compareKey(NiStencilProperty* const& a, NiStencilProperty* const& b)
{
    return a->GetFlags() == b->GetFlags() && a->GetStencilReference() == b->GetStencilReference() &&
           a->GetStencilMask() == b->GetStencilMask();
}

void kNDLPropertyPool::generateHash(NiTexturingProperty* const& p, std::uint32_t& hash)
{
    // The base map enters through its texture, the other three maps through the address of the map
    // object, just as compareKey looks at them.
    hash = std::uint32_t{p->GetFlags()} + lowHalf(baseTexture(p));
    for (unsigned int id : {NORMAL, GLOSS, GLOW})
        if (const NiTexturingProperty::Map* map = p->GetMap(id))
            hash += lowHalf(map);
}
bool kNDLPropertyPool::compareKey(NiTexturingProperty* const& a, NiTexturingProperty* const& b)
{
    // Two properties with separate base map objects match if those show the same texture. Their
    // gloss, glow and normal maps must be the very same objects, or be missing in both.
    return a->GetFlags() == b->GetFlags() && baseTexture(a) == baseTexture(b) &&
           a->GetMap(GLOSS) == b->GetMap(GLOSS) && a->GetMap(GLOW) == b->GetMap(GLOW) &&
           a->GetMap(NORMAL) == b->GetMap(NORMAL);
}

void kNDLPropertyPool::generateHash(NiVertexColorProperty* const& p, std::uint32_t& hash)
{
    hash = p->GetFlags();
}
bool kNDLPropertyPool::compareKey(NiVertexColorProperty* const& a, NiVertexColorProperty* const& b)
{
    return a->GetFlags() == b->GetFlags();
}

void kNDLPropertyPool::generateHash(NiZBufferProperty* const& p, std::uint32_t& hash)
{
    hash = p->GetFlags();
}
bool kNDLPropertyPool::compareKey(NiZBufferProperty* const& a, NiZBufferProperty* const& b)
{
    return a->GetFlags() == b->GetFlags();
}

namespace
{
constexpr int POOLED[] = {NiProperty::ALPHA,   NiProperty::MATERIAL,  NiProperty::SPECULAR,
                          NiProperty::STENCIL, NiProperty::TEXTURING, NiProperty::VERTEX_COLOR,
                          NiProperty::ZBUFFER};
}

void kNDLPropertyPool::generateHash(NiPropertyState* const& s, std::uint32_t& hash)
{
    // Addresses can stand for content because equal properties have already been replaced by one
    // representative. Exchanging one of these slots in a pooled state would change its hash, and
    // releaseState could then fail to find it.
    std::uint32_t sum = 0;
    for (int type : POOLED)
        sum += lowHalf(s->GetProperty(type));
    hash = sum;
}
bool kNDLPropertyPool::compareKey(NiPropertyState* const& a, NiPropertyState* const& b)
{
    for (int type : POOLED)
        if (a->GetProperty(type) != b->GetProperty(type))
            return false;
    return true;
}

kNDLPropertyPool::kNDLPropertyPool()
{
    // A clone is kept so that changes to the pool's fog leave the library's default alone. Without
    // a default m_fog stays null.
    if (NiFogProperty::ms_spDefault)
        m_fog = static_cast<NiFogProperty*>(NiFogProperty::ms_spDefault->Clone());
}

// The fog goes first; the tables then free their entries without touching
// the objects they name.
kNDLPropertyPool::~kNDLPropertyPool()
{
    m_fog = nullptr;
}

std::int32_t kNDLPropertyPool::getUses(NiProperty* property) const
{
    if (!property)
        return 0;
    // The type selects the table and makes the cast valid. The lookup goes by content, so a
    // property that was never imported still reports the uses of the group it equals. Types
    // without a table report 0.
    switch (property->Type())
    {
    case NiProperty::ALPHA:
        return m_alpha.getCount(static_cast<NiAlphaProperty*>(property));
    case NiProperty::MATERIAL:
        return m_material.getCount(static_cast<NiMaterialProperty*>(property));
    case NiProperty::SPECULAR:
        return m_specular.getCount(static_cast<NiSpecularProperty*>(property));
    case NiProperty::STENCIL:
        return m_stencil.getCount(static_cast<NiStencilProperty*>(property));
    case NiProperty::TEXTURING:
        return m_texturing.getCount(static_cast<NiTexturingProperty*>(property));
    case NiProperty::VERTEX_COLOR:
        return m_vertexColour.getCount(static_cast<NiVertexColorProperty*>(property));
    case NiProperty::ZBUFFER:
        return m_zbuffer.getCount(static_cast<NiZBufferProperty*>(property));
    default:
        return 0;
    }
}

NiPropertyState* kNDLPropertyPool::importState(NiPropertyState* state)
{
    // Work happens on a copy, so the caller's state keeps its own properties. The reference taken
    // next becomes the pool's if the copy is pooled.
    NiPropertyState* own = state ? new NiPropertyState(*state) : new NiPropertyState();
    own->IncRefCount();

    // Each add counts one use, even if the copy is thrown away below, and releaseState takes that
    // use back. The tables hold bare pointers; it is the reference from a state's slot that keeps
    // a representative alive.
    place(own, m_alpha.add(slot<NiAlphaProperty>(own, NiProperty::ALPHA)));
    place(own, m_material.add(slot<NiMaterialProperty>(own, NiProperty::MATERIAL)));
    place(own, m_specular.add(slot<NiSpecularProperty>(own, NiProperty::SPECULAR)));
    place(own, m_stencil.add(slot<NiStencilProperty>(own, NiProperty::STENCIL)));
    place(own, m_texturing.add(slot<NiTexturingProperty>(own, NiProperty::TEXTURING)));
    place(own, m_vertexColour.add(slot<NiVertexColorProperty>(own, NiProperty::VERTEX_COLOR)));
    place(own, m_zbuffer.add(slot<NiZBufferProperty>(own, NiProperty::ZBUFFER)));

    // The slots no geometry sets take the same objects in every pooled state.
    place(own, m_fog);
    place(own, NiDitherProperty::ms_spDefault);
    place(own, NiRendererSpecificProperty::ms_spDefault);
    place(own, NiShadeProperty::ms_spDefault);
    place(own, NiWireframeProperty::ms_spDefault);

    // If an equal state was pooled earlier, the copy loses its single reference and goes;
    // otherwise the copy is the pooled state and that reference stays with the pool.
    NiPropertyState* pooled = m_states.add(own);
    if (pooled != own)
        own->DecRefCount();
    return pooled;
}

bool kNDLPropertyPool::releaseState(NiPropertyState* state)
{
    if (!state)
        return false;
    // The property counts drop before the state table is asked, so state must be one that
    // importState returned. The state still holds its properties here, which keeps them alive
    // while the tables hash them.
    m_alpha.remove(slot<NiAlphaProperty>(state, NiProperty::ALPHA));
    m_material.remove(slot<NiMaterialProperty>(state, NiProperty::MATERIAL));
    m_specular.remove(slot<NiSpecularProperty>(state, NiProperty::SPECULAR));
    m_stencil.remove(slot<NiStencilProperty>(state, NiProperty::STENCIL));
    m_texturing.remove(slot<NiTexturingProperty>(state, NiProperty::TEXTURING));
    m_vertexColour.remove(slot<NiVertexColorProperty>(state, NiProperty::VERTEX_COLOR));
    m_zbuffer.remove(slot<NiZBufferProperty>(state, NiProperty::ZBUFFER));
    if (!m_states.remove(state))
        return false;
    // This gives back the reference taken in importState. A caller without a reference of its own
    // must not touch state afterwards.
    state->DecRefCount();
    return true;
}
