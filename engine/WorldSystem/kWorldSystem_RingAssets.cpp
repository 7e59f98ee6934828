/*
 * Keeps the asset paths and the placements of one ring in two parallel arrays, matched index for
 * index, and brings older records into the same form when they are read.
 */
#include "engine/WorldSystem/kWorldSystem_RingAssets.h"

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kRingAssets)
TESSAN_DEFINE_ROOT_FACTORY(kRingAssets)

namespace
{
const kTransform KRA_IDENTITY(kVectorF3(0.0f, 0.0f, 0.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
}

bool kRingAssets::add(const kTokenPath& path, const kTransform& transform)
{
    if (!m_paths.add(path))
        return false;
    if (m_transforms.add(transform))
        return true;
    // The path is taken back when its transform could not be stored, so that both arrays keep the
    // same count.
    m_paths.delTail();
    return false;
}

void kRingAssets::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kRingAssets", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision == CURRENT_REVISION || scribe.isWriting())
    {
        scribe.transcribe("Paths", m_paths);
        scribe.transcribe("Transforms", m_transforms);
        scribe.checkSameCount("kRingAssets", "Paths", m_paths.getCount(), "Transforms",
                              m_transforms.getCount());
        return;
    }
    if (revision == 2)
        scribe.transcribe("Assets", m_paths);
    else if (revision == 1)
    {
        ktArray<kToken> tokens;
        scribe.transcribe("Assets", tokens);
        m_paths.clear();
        for (const kToken& token : tokens)
            m_paths.add(kTokenPath(token));
    }
    else
        return;
    // Revisions 1 and 2 carry no placements: three paths read are followed by three identity
    // transforms, which makes the two counts equal again.
    m_transforms.clear();
    for (std::int32_t i = 0; i < m_paths.getCount(); ++i)
        m_transforms.add(KRA_IDENTITY);
}
