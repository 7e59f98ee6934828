#pragma once
// aTraceComponentFoundation: what an avatar type's DDF says about its
// weapon and limb traces: one entry per trace in every array (names, power
// levels, bones, history lengths, outlines, textures, alpha, emittance) and
// the radius and blend modes all ribbons share. An outline is a run of
// points of the vertex pool, written in "traceSizeIndexs" as a count
// followed by that many pool indices.
// A description that does not load only leaves the type without traces:
// its messages stay in the foundation's own diagnostic text.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kArchetypeRecord;
class kWorld;

class aTraceComponentFoundation : public kPooledObject
{
public:
    // The most vertices a ribbon may have: its triangles use 16-bit indices.
    static constexpr std::int32_t MAX_RIBBON_VERTICES = 65536;

    aTraceComponentFoundation() = default;
    virtual ~aTraceComponentFoundation() = default;
    aTraceComponentFoundation(const aTraceComponentFoundation&) = delete;
    aTraceComponentFoundation& operator=(const aTraceComponentFoundation&) = delete;

    // Reads and checks everything; false at the first failure, with the
    // reason (if any) in getDiagnostic().
    bool initialise(const kArchetypeRecord& record, kWorld& world, kString& error);
    const kString& getDiagnostic() const { return m_diagnostic; }

    std::int32_t getTraceCount() const { return m_boneNames.getCount(); }
    const kToken& getTraceName(std::int32_t i) const { return m_names[i]; }
    std::int32_t getTracePower(std::int32_t i) const { return m_powerLevels[i]; }
    const kToken& getTraceBoneName(std::int32_t i) const { return m_boneNames[i]; }
    const ktArray<kToken>& getTraceBoneNames() const { return m_boneNames; }
    std::int32_t getTraceSegmentCount(std::int32_t i) const { return m_segmentCounts[i]; }
    const ktArray<kVectorF3>& getTraceOutline(std::int32_t i) const { return m_outlines[i]; }
    const kTokenPath& getTextureName(std::int32_t i) const { return m_textureNames[i]; }
    const kTokenPath& getGlowTextureName(std::int32_t i) const { return m_glowTextureNames[i]; }
    float getAlpha(std::int32_t i) const { return m_alphas[i]; }
    const kColour& getEmittance(std::int32_t i) const { return m_emittances[i]; }
    float getRadius() const { return m_radius; }
    std::int32_t getSourceBlendMode() const { return m_sourceBlendMode; }
    std::int32_t getDestinationBlendMode() const { return m_destinationBlendMode; }

    // The steps of initialise, public so that each can be tried alone.
    bool loadArray(const kArchetypeRecord& record, kString& error);
    bool loadOutlines(const kArchetypeRecord& record, kString& error);
    bool loadVariables(const kArchetypeRecord& record, kString& error);
    bool validateData(kString& error) const;
    // The outlines of a vertex pool and an index run; false with the
    // reason in error at the first bad record.
    static bool buildOutlines(const ktArray<kVectorF3>& pool, const ktArray<std::int32_t>& indices,
                              ktArray<ktArray<kVectorF3>>& outlines, kString& error);

private:
    ktArray<kToken> m_names;
    ktArray<std::int32_t> m_powerLevels;
    ktArray<kToken> m_boneNames;
    ktArray<std::int32_t> m_segmentCounts;
    ktArray<ktArray<kVectorF3>> m_outlines;
    ktArray<kTokenPath> m_textureNames;
    ktArray<kTokenPath> m_glowTextureNames;
    ktArray<float> m_alphas;
    ktArray<kColour> m_emittances;
    float m_radius = 50.0f;
    std::int32_t m_sourceBlendMode = 6;
    std::int32_t m_destinationBlendMode = 7;
    kString m_diagnostic;
};
