#pragma once
// A DDF owner for parser tests that need no DDF system: every name is the
// file "DDF\<NAME>.DDF" of one text pak the test fills, and no record is
// cached. Free of the test framework, so the fuzz targets use it too.
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

namespace ddftest
{
class tPakOwner : public kiDDFOwner
{
public:
    const kDDFRecord* loadDDFRecord(const kToken&, kString&, bool) override { return nullptr; }
    void releaseDDFRecord(const kDDFRecord&) override {}
    void getDDFNameList(ktArray<kToken>&) override {}
    bool getDDFPath(const kString& name, kTokenPath& path) override
    {
        kString text("DDF\\");
        text += name;
        text += ".DDF";
        return path.set(text.c_str());
    }
    kiTextPak* getDDFTextPak() override { return &pak; }

    kTextPakConsole pak{kTokenPath("X"), kString(), kString()};
};
} // namespace ddftest
