#pragma once
// The least form of a game data system whose records come from a text pak
// in a folder the boot file names: it owns the pak (named by the system's
// PAK_EXTENSION, "BDF_PAK.PAK" for bodies) so that a level can load it with
// its other paks; the records themselves are read by the system when it
// comes.
#include "engine/Foundation/kFoundation_System.h"
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/TextPakSystem/kTextPakSystem.h"

template <class T> class atPakFolderSystem : public ktBaseSingletonSystem<T>, public kiTextPakOwner
{
public:
    ~atPakFolderSystem() override { releasePak(); }

    // A new pak for the folder; the old one goes.
    void setPakDirectory(const kString& directory, const kString& second) override
    {
        releasePak();
        m_directory = directory;
        m_pak = kTextPakSystem::createTextPak(directory, second, T::PAK_EXTENSION);
    }
    const kString& getPakDirectory() const { return m_directory; }
    bool loadPak(bool synchronous) override { return m_pak && m_pak->load(synchronous); }
    bool isPakLoaded() override { return m_pak && m_pak->isLoaded(); }
    void unloadPak() override
    {
        if (m_pak)
            m_pak->unload();
    }
    kiTextPak* getPak() const { return m_pak; }

private:
    // Only while the text-pak system still holds it: a system destroyed
    // first has deleted its paks.
    void releasePak()
    {
        const kTextPakSystem* system = kTextPakSystem::get();
        if (m_pak && system)
            for (const kTextPak* held : system->getTextPaks())
                if (static_cast<const kiTextPak*>(held) == m_pak)
                {
                    kTextPakSystem::releaseTextPak(*m_pak);
                    break;
                }
        m_pak = nullptr;
    }

    kString m_directory;
    kiTextPak* m_pak = nullptr;
};
