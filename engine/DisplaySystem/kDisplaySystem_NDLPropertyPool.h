#pragma once
// Shared render states. Each geometry the renderer loads or generates
// carries a state of twelve properties; the pool replaces the seven
// content-bearing ones by one representative per group of equal properties,
// then pools the state itself, so geometry with equal render states shares
// one state object and later code compares states and properties by
// identity. Every pooled state holds the pool's one fog property, through
// which the renderer's fog reaches all geometry.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_SpecularProperty.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"

// Objects counted by content: add hands back the first object added with
// equal content, remove gives one use back.
template <class T, void (*HASH)(T* const&, std::uint32_t&), bool (*EQUAL)(T* const&, T* const&)>
class ktNDLPropertyPool
{
public:
    T* add(T* object)
    {
        auto it = m_map.find(object);
        if (it != m_map.end())
        {
            ++it->data();
            return it->key();
        }
        m_map.insert(object, 1);
        return object;
    }
    // True when that was the last use and the entry went.
    bool remove(T* object)
    {
        auto it = m_map.find(object);
        if (it == m_map.end())
            return false;
        if (--it->data() > 0)
            return false;
        m_map.remove(it);
        return true;
    }
    // The uses of the group object belongs to (0 when none).
    std::int32_t getCount(T* object) const
    {
        auto it = m_map.find(object);
        return it == m_map.end() ? 0 : it->data();
    }
    std::uint32_t getGroupCount() const { return m_map.getCount(); }

private:
    ktHashMap<T*, std::int32_t, 0, 31, 32, HASH, EQUAL> m_map;
};

class kNDLPropertyPool
{
public:
    kNDLPropertyPool();
    ~kNDLPropertyPool();
    kNDLPropertyPool(const kNDLPropertyPool&) = delete;
    kNDLPropertyPool& operator=(const kNDLPropertyPool&) = delete;

    // The pooled state equal to (a copy of) state; null means a default
    // state. The caller keeps its own reference on the result and gives
    // each import back once through releaseState.
    NiPropertyState* importState(NiPropertyState* state);
    // True when that was the state's last use and the pool dropped it.
    bool releaseState(NiPropertyState* state);
    NiFogProperty* getFog() const { return m_fog; }

    // Uses of the group of a property or state, for tests.
    std::int32_t getUses(NiPropertyState* state) const { return m_states.getCount(state); }
    std::int32_t getUses(NiProperty* property) const;

    static void generateHash(NiAlphaProperty* const& p, std::uint32_t& hash);
    static bool compareKey(NiAlphaProperty* const& a, NiAlphaProperty* const& b);
    static void generateHash(NiMaterialProperty* const& p, std::uint32_t& hash);
    static bool compareKey(NiMaterialProperty* const& a, NiMaterialProperty* const& b);
    static void generateHash(NiSpecularProperty* const& p, std::uint32_t& hash);
    static bool compareKey(NiSpecularProperty* const& a, NiSpecularProperty* const& b);
    static void generateHash(NiStencilProperty* const& p, std::uint32_t& hash);
    static bool compareKey(NiStencilProperty* const& a, NiStencilProperty* const& b);
    static void generateHash(NiTexturingProperty* const& p, std::uint32_t& hash);
    static bool compareKey(NiTexturingProperty* const& a, NiTexturingProperty* const& b);
    static void generateHash(NiVertexColorProperty* const& p, std::uint32_t& hash);
    static bool compareKey(NiVertexColorProperty* const& a, NiVertexColorProperty* const& b);
    static void generateHash(NiZBufferProperty* const& p, std::uint32_t& hash);
    static bool compareKey(NiZBufferProperty* const& a, NiZBufferProperty* const& b);
    static void generateHash(NiPropertyState* const& s, std::uint32_t& hash);
    static bool compareKey(NiPropertyState* const& a, NiPropertyState* const& b);

private:
    template <class T>
    using tTable = ktNDLPropertyPool<T, &kNDLPropertyPool::generateHash, &kNDLPropertyPool::compareKey>;

    tTable<NiPropertyState> m_states;
    tTable<NiAlphaProperty> m_alpha;
    tTable<NiMaterialProperty> m_material;
    tTable<NiSpecularProperty> m_specular;
    tTable<NiStencilProperty> m_stencil;
    tTable<NiTexturingProperty> m_texturing;
    tTable<NiVertexColorProperty> m_vertexColour;
    tTable<NiZBufferProperty> m_zbuffer;
    NiFogPropertyPtr m_fog;
};
