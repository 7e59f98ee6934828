/*
 * Keeps an archive's first error, so that follow-on failures cannot replace it.
 */
#include "engine/ScribeSystem/kScribeSystem_Archive.h"

void kABCArchive::setError(const kString& message)
{
    if (m_hasError)
        return;
    m_hasError = true;
    m_error = message;
}
