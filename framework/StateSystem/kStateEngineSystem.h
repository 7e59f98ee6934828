#pragma once
// kStateEngineSystem: the one owner of loaded state-engine files. It reads
// them from the state-engine text pak ("SEL"), parses and validates each
// once, caches the result by path with a use count and makes engines for
// owners. A file's use also counts a use of each file it includes, so a
// parent stays loaded while any child needs it.
//
// Failed loads are not printed: the caller gets the full report (an empty
// line, "STATE ENGINE ERROR:", the file, then the context down to the fault).
//
// The kinds of conditions and actions, the operators and the section rules
// are fixed tables, so initialise has nothing to register.
#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/StateSystem/kStateEngineSystem_CommonData.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"

class kiTextPak;

class kStateEngineSystem : public kiTextPakOwner
{
public:
    struct tStateEngineCommonData
    {
        std::int32_t useCount = 0;
        kStateEngineCommonData* data = nullptr;
    };

    kStateEngineSystem() = default;
    ~kStateEngineSystem() override;
    kStateEngineSystem(const kStateEngineSystem&) = delete;
    kStateEngineSystem& operator=(const kStateEngineSystem&) = delete;

    bool initialise() { return true; }

    // Drops the whole cache, then makes the pak directory + "SEL_PAK.PAK".
    void setPakDirectory(const kString& directory, const kString& second) override;
    bool loadPak(bool synchronous) override;
    bool isPakLoaded() override;
    void unloadPak() override;

    // The cached or newly loaded data, one more use of it and each of its
    // ancestors; null on failure, with the report in error when the file
    // failed validation (a missing or malformed file leaves error alone).
    const kStateEngineCommonData* loadStateEngine(const kTokenPath& path, kString& error);
    // Gives back one use of data and of each ancestor.
    void unloadStateEngine(const kStateEngineCommonData& data);
    kStateEngine* createStateEngine(const kStateEngineCommonData& data, kiStateEngineOwner& owner);
    void releaseStateEngine(kStateEngine& engine);

    // 0 when the path is not cached.
    std::int32_t getUseCount(const kTokenPath& path) const;
    kiTextPak* getTextPak() const { return m_textPak; }
    // Files may include others at most this deep.
    static constexpr std::int32_t MAX_INCLUDE_DEPTH = 32;

    // Set when the last failed load met a file that includes itself,
    // directly or through others, or includes nested too deep; empty
    // otherwise.
    const kString& getIncludeCycleMessage() const { return m_cycleMessage; }

private:
    void clear();
    void increaseParentsReferenceCount(const kStateEngineCommonData& data);

    ktHashMap<kTokenPath, tStateEngineCommonData, 1, 31, 32> m_cache;
    kiTextPak* m_textPak = nullptr;
    // The files whose load is under way, to refuse an include cycle or a
    // chain too deep instead of recursing until the stack runs out.
    ktArray<kTokenPath> m_loading;
    kString m_cycleMessage;
};
