#pragma once
// The least form of a game data system whose records come from a text pak
// in a folder the boot file names: it keeps the folder until the system
// reads its pak.
#include "engine/Foundation/kFoundation_System.h"

template <class T> class atPakFolderSystem : public ktBaseSingletonSystem<T>
{
public:
    void setPakDirectory(const kString& directory, const kString&) { m_directory = directory; }
    const kString& getPakDirectory() const { return m_directory; }

private:
    kString m_directory;
};
