#pragma once
// aUiFaceDDFSystem: the data definitions of the UI objects placed in the
// world, a DDF service of its own (files with the extension "MDF", in the pak
// "MDF_PAK.PAK" of the folder the boot file names) with its own record cache,
// so that they never mix with the game objects' definitions. Records parsed
// through it find the files they inherit from in its own pak.
#include "engine/Foundation/kFoundation_System.h"
#include "framework/DDFSystem/kDDFSystem.h"

class aUiFaceDDFSystem : public ktBaseSingletonSystem<aUiFaceDDFSystem>,
                         public kiDDFOwner,
                         public kiTextPakOwner
{
public:
    aUiFaceDDFSystem() = default;
    ~aUiFaceDDFSystem() override = default;

    void setPakDirectory(const kString& directory, const kString& second) override
    {
        m_imp.setPakDirectory(directory, second, "MDF");
    }
    bool loadPak(bool synchronous) override { return m_imp.loadPak(synchronous); }
    bool isPakLoaded() override { return m_imp.isPakLoaded(); }
    void unloadPak() override { m_imp.unloadPak(); }

    const kDDFRecord* loadDDFRecord(const kToken& name, kString& error, bool withMetaData) override
    {
        return m_imp.loadDDFRecord(name, error, *this, withMetaData);
    }
    void releaseDDFRecord(const kDDFRecord& record) override { m_imp.releaseDDFRecord(record); }
    void getDDFNameList(ktArray<kToken>& names) override { m_imp.getDDFNameList(names); }
    bool getDDFPath(const kString& name, kTokenPath& path) override { return m_imp.getDDFPath(name, path); }
    kiTextPak* getDDFTextPak() override { return m_imp.getTextPak(); }

    kDDFSystemImp& getImp() { return m_imp; }

private:
    kDDFSystemImp m_imp;
};
