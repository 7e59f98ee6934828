#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"

#include "engine/AssetSystem/kAssetSystem.h"

namespace
{
// The parser steps over a UTF-8 character by the length its first byte
// announces, without looking for the end of the text on the way: a text that
// ends inside a character would be read past its terminator. The copy ends
// in as many zeros as the longest character has bytes, and a step from the
// last character of the text always lands on one of them.
constexpr unsigned long TERMINATOR_BYTES = 4;
} // namespace

bool kXmlDocument::LoadMemory(unsigned long size, const char* text, kXmlEncoding encoding)
{
    if (size > 0x7FFFFFFEul - TERMINATOR_BYTES || (size > 0 && !text))
        return false;
    auto* copy = static_cast<char*>(kMemorySystem::get().malloc(size + TERMINATOR_BYTES, 16, &getHeap()));
    if (!copy)
        return false;
    if (size)
        kMemcpy(copy, text, size);
    for (unsigned long i = 0; i < TERMINATOR_BYTES; ++i)
        copy[size + i] = '\0';
    Clear();
    ClearError();
    Parse(copy, nullptr, encoding);
    kMemorySystem::get().free(copy);
    return true;
}

bool kXmlDocument::LoadFile(const char* path, kXmlEncoding encoding)
{
    kAssetSystem* assets = kAssetSystem::get();
    if (!assets || !path || !*path)
        return false;
    kAssetBlob* blob = assets->loadBlobSynchronous(kTokenPath(path));
    if (!blob)
        return false;
    bool parsed = false;
    if (blob->getData())
        parsed =
            LoadMemory(blob->getSize(), reinterpret_cast<const char*>(blob->getData()), encoding) && !Error();
    assets->returnAsset(*blob, true);
    return parsed;
}
