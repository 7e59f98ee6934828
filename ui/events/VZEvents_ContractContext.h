#pragma once
// Contracts: elements of type contract carrying a class name in the string
// attribute "_VZContractClass", through which the host reads and writes a
// presentation's properties and sends it events by class. The contract
// context keeps, per presentation, a registry of the contracts by class
// name: a contract enters it the first time the apply traversal visits it
// with a class. An event fired without a target whose "class" names a
// contract class is copied, as an auto-deleting, non-global event, to each
// contract of that class.
//
// The registry files contracts in 128 buckets of six by the low seven bits
// of their class name's hash; lookups and class events compare the class
// names, so classes sharing a bucket stay apart. A destroyed contract
// leaves its bucket. An event without a class is copied nowhere.
//
// The component context only attaches a data object to each presentation
// and follows scenes and components, with no further effect.
#include <cstdint>

#include "ui/events/VZEvents_Context.h"

namespace Vuzor
{

inline constexpr std::uint32_t VZ_CONTRACT_CONTEXT_ID = CHash::Hash("ContractContext");
inline constexpr std::uint32_t VZ_COMPONENT_CONTEXT_ID = CHash::Hash("ComponentContext");
inline constexpr std::uint32_t VZ_CONTRACT_CLASS_ID = CHash::Hash("_VZContractClass");
inline constexpr std::uint32_t VZ_ATTRIB_CONTRACT_INITIALIZED = CHash::Hash("__contractinitialized");

class CContractContext;

class CContractContextData : public CContextData<VZ_CONTRACT_CONTEXT_ID>
{
public:
    static constexpr const char* TYPE_NAME = "CContractContextData";
    static constexpr std::uint32_t BUCKETS = 128;
    static constexpr std::uint32_t BUCKET_SLOTS = 6;
    static constexpr std::int32_t PRE_PROCESS_PRIORITY = 0x3FFFFFFF;

    CContractContextData(CContractContext& context, CPresentation& presentation);
    // Takes its trigger off the presentation's processor.
    ~CContractContextData() override;

    static bool Static_PreProcess(void* const& eventId, void* data);
    static std::uint32_t BucketOf(std::uint32_t classKey) { return classKey & (BUCKETS - 1); }

    // Files a contract in the first free slot of its bucket; false when the
    // bucket is full.
    bool Add(std::uint32_t classKey, void* id);
    void Remove(void* id);

    CContractContext& context;
    CPresentation& presentation;
    CEventProcessorTriggers preProcessTrigger;
    // Each bucket ends with a zero slot.
    void* buckets[BUCKETS][BUCKET_SLOTS + 1] = {};
};

class CContractContext
{
public:
    static constexpr long TRAVERSE_PRIORITY = 0x7FFFFFFF;

    explicit CContractContext(CKernel& kernel);
    ~CContractContext();
    CContractContext(const CContractContext&) = delete;
    CContractContext& operator=(const CContractContext&) = delete;

    static void Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                         void* context);
    static void Static_Traverse(ETraverseType type, CElement& element, void* context);
    static void Static_DestroyContract(CElement& element, void* context);
    void OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation);
    void UpdateElement(CElement& element);

    // The live contracts of a class in the focused presentation, in the
    // order they were registered, ending with a null slot; the list stays
    // valid until the next call. An empty list when no presentation has
    // the focus.
    void* const* GetContracts(const char* className);
    // Copies an untargeted class event to the contracts of its class.
    bool PreProcess(void* const& eventId);

    CPresentation* GetFocusedPresentation() const { return m_Focus.presentation; }

private:
    // Whether id names a live contract of exactly this class.
    bool IsContractOf(void* id, const TString& className) const;
    // Whether a presentation's table still files the id.
    bool Holds(void* const& id) const;

    CKernel& m_Kernel;
    CElementHub& m_Hub;
    CElementTraverseTriggers* m_pTraverseTrigger = nullptr;
    CElementTraverser::TObserverTypes m_ObservedTypes;
    CElementCreationTriggers m_DestroyTrigger;
    CElementHub::SHolder m_Holder;
    SContextFocus<CContractContextData> m_Focus;
    void* m_Found[CContractContextData::BUCKET_SLOTS + 1] = {};
};

struct SComponentInfo;

class CComponentContextData : public CContextData<VZ_COMPONENT_CONTEXT_ID>
{
public:
    static constexpr const char* TYPE_NAME = "CComponentContextData";

    CLightweightVector<SComponentInfo*> components;
};

class CComponentContext
{
public:
    explicit CComponentContext(CKernel& kernel);
    ~CComponentContext();
    CComponentContext(const CComponentContext&) = delete;
    CComponentContext& operator=(const CComponentContext&) = delete;

    static void Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                         void* context);
    static void Static_CreateElement(CElement& element, void* context);
    static void Static_DestroyElement(CElement& element, void* context);
    void OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation);

    CPresentation* GetFocusedPresentation() const { return m_Focus.presentation; }

private:
    CKernel& m_Kernel;
    CElementCreationTriggers m_SceneTriggers;
    CElementCreationTriggers m_ComponentTriggers;
    SContextFocus<CComponentContextData> m_Focus;
};

} // namespace Vuzor
