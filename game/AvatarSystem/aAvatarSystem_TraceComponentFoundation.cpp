/*
 * Reads an avatar type's trace description from its archetype record into parallel arrays and
 * checks that they fit together. initialise runs three loading steps and then validateData, which
 * needs the arrays those steps fill. The outlines take a detour: loadOutlines reads a shared point
 * pool and a flat run of indices, and buildOutlines turns them into one point list per trace. The
 * first step that fails ends the load, and its message, if it gives one, stays in m_diagnostic.
 */
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

namespace
{
// Reads the item as plain tokens first and converts each to a path. A failed read leaves out as it
// was, since it is cleared only after the read succeeds.
bool readPaths(const kArchetypeRecord& record, const char* item, ktArray<kTokenPath>& out, kString& error)
{
    ktArray<kToken> names;
    if (!aReadRecordItem(record, item, names, error))
        return false;
    out.clear();
    for (const kToken& name : names)
        out.add(kTokenPath(name));
    return true;
}
} // namespace

// The archetype's own error text is left alone: a type without traces
// still loads.
bool aTraceComponentFoundation::initialise(const kArchetypeRecord& record, kWorld&, kString&)
{
    m_diagnostic.empty();
    // The && chain stops at the first failure, so no later step runs over a half-read description.
    // validateData must stay last because it compares the counts of arrays the other three fill.
    return loadArray(record, m_diagnostic) && loadOutlines(record, m_diagnostic) &&
           loadVariables(record, m_diagnostic) && validateData(m_diagnostic);
}

bool aTraceComponentFoundation::loadArray(const kArchetypeRecord& record, kString& error)
{
    return aReadRecordItem(record, "traceNames", m_names, error) &&
           aReadRecordItem(record, "tracePowerLevels", m_powerLevels, error) &&
           aReadRecordItem(record, "traceBoneNames", m_boneNames, error);
}

// Walks the run one record at a time. With indices {2, 0, 1, 3, 4, 5, 6} the record at 0 takes
// pool points 0 and 1, the next starts at 3 and takes points 4, 5 and 6, and a becomes 7, which
// ends the loop. An empty run succeeds with no outlines. After a failure outlines still holds the
// records built before the bad one.
bool aTraceComponentFoundation::buildOutlines(const ktArray<kVectorF3>& pool,
                                              const ktArray<std::int32_t>& indices,
                                              ktArray<ktArray<kVectorF3>>& outlines, kString& error)
{
    outlines.clear();
    const std::int32_t count = indices.getCount();
    for (std::int32_t a = 0; a < count;)
    {
        const std::int32_t n = indices[a];
        if (n <= 0)
        {
            error.printf("invalid outline length traceSizeIndexs[%d] %d", static_cast<int>(a),
                         static_cast<int>(n));
            return false;
        }
        // count - 1 - a is the number of entries left after the length. Comparing n with it,
        // instead of adding n to a, cannot overflow however large n is. With three entries, a = 0
        // and n = 3, only 2 are left and the record is refused.
        if (n > count - 1 - a)
        {
            error.printf("invalid outline length too long traceSizeIndexs[%d] %d", static_cast<int>(a),
                         static_cast<int>(n));
            return false;
        }
        ktArray<kVectorF3> outline;
        for (std::int32_t k = 1; k <= n; ++k)
        {
            const std::int32_t index = indices[a + k];
            if (index < 0 || index >= pool.getCount())
            {
                error.printf("invalid outline vertex pool index traceSizeIndexs[%d] %d",
                             static_cast<int>(a + k), static_cast<int>(index));
                return false;
            }
            outline.add(pool[index]);
        }
        outlines.add(outline);
        // Steps over the length and its n indices to the next record's length.
        a += n + 1;
    }
    return true;
}

bool aTraceComponentFoundation::loadOutlines(const kArchetypeRecord& record, kString& error)
{
    ktArray<kVectorF3> pool;
    ktArray<std::int32_t> indices;
    if (!aReadRecordItem(record, "traceVertexPool", pool, error) ||
        !aReadRecordItem(record, "traceSizeIndexs", indices, error))
        return false;
    return buildOutlines(pool, indices, m_outlines, error);
}

bool aTraceComponentFoundation::loadVariables(const kArchetypeRecord& record, kString& error)
{
    ktArray<kVectorF3> emittances;
    if (!readPaths(record, "traceTextureNames", m_textureNames, error) ||
        !readPaths(record, "traceGlowTextureNames", m_glowTextureNames, error) ||
        !aReadRecordItem(record, "traceSegmentLengths", m_segmentCounts, error) ||
        !aReadRecordItem(record, "traceAlphas", m_alphas, error) ||
        !aReadRecordItem(record, "traceRadius", m_radius, error) ||
        !aReadRecordItem(record, "traceEmittances", emittances, error))
        return false;
    // Cleared before the loop appends, so that loading again replaces the colours instead of
    // adding to them.
    m_emittances.clear();
    for (const kVectorF3& e : emittances)
        m_emittances.add(kColour(e));
    return aReadRecordItem(record, "traceBlendModeSrc", m_sourceBlendMode, error) &&
           aReadRecordItem(record, "traceBlendModeDst", m_destinationBlendMode, error);
}

bool aTraceComponentFoundation::validateData(kString& error) const
{
    const std::int32_t n = m_names.getCount();
    // No names means a type without traces: it fails like an error, but with no message.
    if (n == 0)
        return false;
    // Every per-trace array must have as many entries as there are names, because the getters
    // index them all with the same trace number.
    const struct
    {
        std::int32_t count;
        const char* message;
    } sizes[] = {
        {m_boneNames.getCount(), "bone name array bad size"},
        {m_powerLevels.getCount(), "trace power level array bad size"},
        {m_segmentCounts.getCount(), "trace segment count array bad size"},
        {m_outlines.getCount(), "trace outline array bad size"},
        {m_textureNames.getCount(), "trace texture name array bad size"},
        {m_glowTextureNames.getCount(), "trace glow texture name array bad size"},
        {m_alphas.getCount(), "alpha colour array bad size"},
        {m_emittances.getCount(), "emittance colour array bad size"},
    };
    for (const auto& s : sizes)
        if (s.count != n)
        {
            error = s.message;
            return false;
        }
    // A ribbon needs at least one row, and all its vertices must be
    // reachable by 16-bit triangle indices.
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int64_t rows = m_segmentCounts[i];
        // Multiplied in 64 bits so that a huge row count cannot wrap round and pass. 4096 rows of
        // 16 points give exactly 65536 vertices and are accepted; 17 points give 69632 and are
        // not.
        const std::int64_t vertices = rows * m_outlines[i].getCount();
        if (rows <= 0 || vertices > MAX_RIBBON_VERTICES)
        {
            error.printf("trace segment count out of range traceSegmentLengths[%d] %d", static_cast<int>(i),
                         static_cast<int>(rows));
            return false;
        }
    }
    return true;
}
