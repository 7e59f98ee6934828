#pragma once
// The level object data the game-script fuzz targets build their levels of,
// from an in-memory pak as the DDF system loads data files. "SCRIPTED" is a
// timer (the simplest object class the game has) that lists "Timer" as a
// prerequisite, the data file "createTimer" makes its objects of, so that
// scripts can make timers; both carry the items every level object reads,
// as the demo disc's object data file declares them.
#include <cstdint>
#include <map>
#include <string>

#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "tests/framework/DDFSystem/kDDFSystem_PakOwner.h"

namespace fuzztimer
{
// A timer's data by default; another class's, with its classes and its
// own items, for the other objects a level places.
inline std::string objectDDF(const char* prerequisites, const char* typeName = "aTimer",
                             const char* mask = "\"Timer\"", const char* extra = "")
{
    return std::string("string typeName = \"") + typeName + "\";\nstring[] prerequisites = {" +
           prerequisites + "};\nstring[] objectMask = {" + mask +
           "};\nbool shouldPreloadAssets = false;\nstring script = "
           "\"\";\n"
           "float activationRadius = 40.0;\nbool ignoreAttachmentScale = false;\nstring constraintObject = "
           "\"\";\n" +
           extra;
}

class tObjectOwner : public ddftest::tPakOwner
{
public:
    tObjectOwner()
    {
        pak.addFile(kTokenPath("DDF\\SCRIPTED.DDF"), kString(objectDDF("\"Timer\"").c_str()));
        pak.addFile(kTokenPath("DDF\\TIMER.DDF"), kString(objectDDF("").c_str()));
    }
    tObjectOwner(const tObjectOwner&) = delete;
    tObjectOwner& operator=(const tObjectOwner&) = delete;
    ~tObjectOwner() override
    {
        for (auto& [name, record] : m_loaded)
            delete record;
    }
    // Each file is parsed once and kept, as the DDF system keeps the records
    // it has read: every input's level reads the same few, and parsing them
    // again each time would be most of an input's cost.
    const kDDFRecord* loadDDFRecord(const kToken& name, kString& error, bool) override
    {
        if (const auto it = m_loaded.find(name.str()); it != m_loaded.end())
            return it->second;
        auto* record = new kDDFRecord();
        const std::int32_t result = record->load(kString(name.str()), true, *this);
        if (result == kDDFRecord::PARSE_OK)
            return m_loaded[name.str()] = record;
        error = record->getErrorText();
        delete record;
        return nullptr;
    }
    void releaseDDFRecord(const kDDFRecord&) override {}

private:
    std::map<std::string, kDDFRecord*> m_loaded;
};
} // namespace fuzztimer
