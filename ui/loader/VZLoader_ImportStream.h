#pragma once
// The importer interface the kernel streams presentations through: an
// importer reads one file format from a stream into a presentation the
// kernel has just created, and keeps the text of its last error. The BGF
// importer (VZLoader_BGFDeserializer.h) is the one implementation.
#include "ui/kernel/VZKernel_Memory.h"

namespace Vuzor
{

class IPresentation;
class IStream;

class CImportExportBaseStream
{
public:
    virtual ~CImportExportBaseStream() {}
    virtual const char* GetErrorString() { return m_Error.c_str(); }
    virtual void SetErrorString(const char* text) { m_Error = text ? text : ""; }

private:
    TString m_Error;
};

class CImportStream : public CImportExportBaseStream
{
public:
    virtual bool Import(const char* path, IPresentation& presentation) = 0;
    virtual bool Import(IStream* stream, IPresentation& presentation) = 0;
    virtual void SetImportParams(void*) {}
    virtual void ImportInitialize(const char*) {}
    virtual TString GetImportExtensions() = 0;
};

} // namespace Vuzor
