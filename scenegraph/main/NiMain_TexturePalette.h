#pragma once
// Where texture records of a scene file look up textures that exist
// already. The renderer supplies its own palette; the stream only forwards.
#include "scenegraph/main/NiMain_RefObject.h"

class NiTexture;

class NiTexturePalette : public NiRefObject
{
public:
    ~NiTexturePalette() override = default;
    // The texture known under name, other than ignore; null when none.
    virtual NiTexture* GetTexture(const char* name, NiTexture* ignore) = 0;
    virtual void SetTexture(const char* name, NiTexture* texture) = 0;
};

NiSmartPointer(NiTexturePalette);
