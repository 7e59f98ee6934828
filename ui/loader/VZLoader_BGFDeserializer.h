#pragma once
// The BGF presentation loader. A BGF file ("VuzorBGF", version 1) is a
// compact image of one presentation: its elements with their typed
// attributes, its logic events and its scene tree. The loader reads it from
// a stream into a presentation the kernel has just created, turning the
// file's ids into run-time element ids: at once where the element is
// already loaded (events are read after every element), in a fix-up pass
// after the tree for the references of elements, which may point forward.
//
// The file is untrusted. Every read is checked; a file that ends early, or a
// length or count that asks for more bytes than are left (the stream's size
// is taken with Seek(ESEEK_END) when the import starts), stops the load with
// an error naming the offset, and Import answers false; what was created
// until then stays in the presentation, which the caller releases. Id widths of 0
// or above 8 bytes are refused with the header. A record of an element type
// that is not registered is read through and dropped, as is an event whose
// temporary map cannot be made; unresolved slots of reference arrays hold
// ID_NONE; bool values and bool arrays are stored as 0 or 1 whatever byte
// the file holds; a value whose code differs from the declared attribute's
// is read and dropped. The scene tree is read with an explicit stack, so a deep
// tree costs no program stack.
//
// Elements are created empty, so their creation triggers (the presentation
// recording its ids, the logic context filing its rules) run before any of
// their attributes is set; the attributes then go straight into the maps,
// firing no trigger. Events are created from a filled temporary map. The
// fix-up pass writes through the element, so attribute triggers fire for the
// references it resolves.
// Limitations:
// [ ] the companion buffer table (see CStreamRGF): model and image buffers keep the data
//     of their attribute blocks
// [ ] loading by path: Import(path) answers false (test: Loader.AnImporterStartsEveryImportAfresh)
#include <cstdint>
#include <map>
#include <vector>

#include "ui/kernel/VZKernel_AttributeMap.h"
#include "ui/loader/VZLoader_ImportStream.h"

namespace Vuzor
{

class CElementHub;
class CKernel;
class CStreamRGF;
class CVariantHeap;

// The file's tag, with its terminating zero.
inline constexpr char BGF_DOGTAG[9] = "VuzorBGF";

// One element reference waiting for the fix-up pass.
struct SAttributeMapId
{
    SAttributeMapId(unsigned long long elementId, unsigned long attributeId, unsigned long long* ids,
                    unsigned long count)
        : m_ullElementId(elementId), m_ulAttributeId(static_cast<std::uint32_t>(attributeId)), m_pIds(ids),
          m_ulCount(static_cast<std::uint32_t>(count))
    {
    }
    unsigned long long m_ullElementId; // the file id of the attribute's owner
    std::uint32_t m_ulAttributeId;     // as written in the file
    unsigned long long* m_pIds;        // the referenced file ids; owned until the fix-up pass
    std::uint32_t m_ulCount;           // 0: one reference; else the length of a reference array
};

class CBGFDeserializer : public CImportStream
{
public:
    using TElementIDMap = std::map<unsigned long long, void*, std::less<unsigned long long>,
                                   CAllocator<std::pair<const unsigned long long, void*>>>;
    using TAttributeMapElementIdVector = std::vector<SAttributeMapId, CAllocator<SAttributeMapId>>;

    static constexpr long HEADER_SIZE = 32;
    static constexpr unsigned long VERSION = 1;
    static constexpr unsigned long MAX_ID_WIDTH = 8;

    explicit CBGFDeserializer(CKernel& kernel);
    ~CBGFDeserializer() override;
    CBGFDeserializer(const CBGFDeserializer&) = delete;
    CBGFDeserializer& operator=(const CBGFDeserializer&) = delete;

    // Loading by path is not offered: false, reading nothing.
    bool Import(const char* path, IPresentation& presentation) override;
    // True when the whole file was read; false when its header was refused
    // or its body ended early (GetErrorString says why, and where).
    bool Import(IStream* stream, IPresentation& presentation) override;
    void ImportInitialize(const char* path) override { SetFilePath(path); }
    TString GetImportExtensions() override { return "bgf"; }

    // Keeps the path up to its last backslash, and a backslash: the folder
    // companion files are looked for in.
    void SetFilePath(const char* path);
    const TString& GetFilePath() const { return m_FilePath; }
    unsigned long GetElementIdSize() const { return m_ulElementIdSize; }

private:
    // The record readers answer the bytes they consumed.
    bool ImportPresentationHeader(IStream* stream);
    long ImportElementHub(IStream* stream);
    long ImportEvents(IStream* stream);
    long ImportElement(IStream* stream);
    long ImportEvent(IStream* stream);
    // Reads an attribute block into map; a null map reads it through and
    // keeps nothing.
    long ImportAttributes(IStream* stream, unsigned long long fileId, CAttributeMap* map, bool isEvent);
    long ImportSceneNode(IStream* stream, void* parentId);
    // Whether a value of this code may be stored under key: a declared
    // attribute takes only its own code (a variant field any scalar or
    // string), so that no number or foreign array lands in a reference
    // field; a custom attribute takes any code.
    static bool Accepts(const CAttributeMap& map, std::uint32_t key, std::uint32_t code);
    void FixupElementRefs();
    void ConvertBufferData(void*& elementId);

    // The checked reads: false (and the load stopped, once, with the offset
    // in the error) when the bytes are not there.
    bool ReadValue(void* value, long size, const char* what);
    bool ReadArray(void* values, long elementSize, unsigned long count, const char* what);
    bool ReadU32(std::uint32_t& value, const char* what) { return ReadValue(&value, 4, what); }
    // A length or count field: read as ReadU32, and remembered (its offset
    // and value) for the message should what it counts not fit.
    bool ReadLength(std::uint32_t& value, const char* what);
    bool ReadId(unsigned long long& id, const char* what);
    // Whether count elements of elementSize bytes are still in the file;
    // stops the load when not.
    bool Fits(unsigned long long count, unsigned long long elementSize, const char* what);
    void Skip(unsigned long long bytes);
    void Fail(const char* what);
    // The live element a file id became, or ID_NONE.
    void* Resolve(unsigned long long fileId) const;
    void ReleasePending();
    void ReleaseStreamRGF();

    template <class T> void ImportScalar(CAttributeMap* map, std::uint32_t key);
    template <class E>
    void ImportArray(CAttributeMap* map, std::uint32_t key, unsigned long count, const char* label);
    void ImportReferences(CAttributeMap* map, unsigned long long fileId, std::uint32_t key,
                          std::uint32_t code, unsigned long count, bool isEvent);

    CAttributeMapFactory m_AttributeMapFactory;
    CKernel& m_Kernel;
    IPresentation* m_pPresentation = nullptr;
    CElementHub* m_pElementHub = nullptr;
    CVariantHeap* m_pVariantHeap = nullptr;
    CStreamRGF* m_pStreamRGF = nullptr;
    TElementIDMap m_ElementIDMap;
    TAttributeMapElementIdVector m_AttributeMapIds;
    TString m_FilePath;
    unsigned long m_ulElementIdSize = 4;

    // The load in progress.
    IStream* m_pStream = nullptr;
    long m_lEnd = 0;
    bool m_bFailed = false;
    // The last length field read: where it lies (-1: none) and its value.
    long m_lLengthAt = -1;
    std::uint32_t m_ulLength = 0;
    bool m_bStreamRGFLoaded = false;
};

} // namespace Vuzor
