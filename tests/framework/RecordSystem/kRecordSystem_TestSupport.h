#pragma once
// DDF data shared by the record tests and small helpers to build records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/DDFSystem/kDDFSystem_TestSupport.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"

namespace recordtest
{
// Base: every flag combination the records look at.
//   speed  unspecified, instance scope, derivable, float
//   hp     instance scope, not derivable, int
//   jump   derivable float        power  derivable int
//   weight static derivable float label  derivable token
// Changed: Base's names with other types or flags. Full: nothing unspecified.
inline const ddftest::tFiles kDDFs = {
    {"Base", "unspecified float speed;\nint hp = 3;\nderivable float jump = 1.5;\nderivable int power = 2;\n"
             "static derivable float weight = 4.0;\nderivable string label = \"base\";\n"},
    {"Changed",
     "derivable int jump = 1;\nderivable int power = 6;\nint label = 0;\nderivable float speed = 1.0;\n"},
    {"Full", "int hp = 5;\nderivable float jump = 2.0;\n"},
    {"Child", "inherits Full;\nstatic int size = 1;\n"},
};

class RecordFixture : public ddftest::DDFFixture
{
protected:
    void SetUp() override
    {
        DDFFixture::SetUp();
        setDDFs(kDDFs);
    }

    // A load of name's record, given back at TearDown.
    const kDDFRecord& ddf(const char* name)
    {
        kString message;
        const kDDFRecord* record = system().loadDDFRecord(kToken(name), message, false);
        EXPECT_NE(record, nullptr) << name << ": " << message.c_str();
        held.push_back(record);
        return *record;
    }
    void TearDown() override
    {
        for (const kDDFRecord* record : held)
            system().releaseDDFRecord(*record);
        held.clear();
        DDFFixture::TearDown();
    }
    std::int32_t uses(const char* name) { return system().getImp().getUseCount(kToken(name)); }

    std::vector<const kDDFRecord*> held;
};

template <class T> inline void setValue(kRecordSystemImp::tValueMap& map, const char* item, const T& value)
{
    map.remove(kToken(item));
    ASSERT_NE(map.insert(kToken(item), kDDFVariant(value)), map.end());
}

// The value's type tag, -1 for a missing value.
inline std::int32_t typeOf(const kDDFVariant* value)
{
    return value ? value->getType() : -1;
}

// Writes root with its scribecall_transcribe into memory in mode, then reads
// it back into loaded, after edit (when given) has changed the bytes;
// answers the reader's first message ("" when it worked).
template <class W, class R>
std::string roundTrip(W& root, R& loaded, kScribe::keScribeMode writeMode,
                      const std::function<void(std::string&)>& edit = nullptr)
{
    kScribe writer(writeMode);
    writer.transcribe("Root", root);
    writer.close();
    if (writer.failed())
        return "write failed";
    std::string bytes(writer.getSavedBytes().begin(), writer.getSavedBytes().end());
    if (edit)
        edit(bytes);
    kScribe reader(static_cast<std::int32_t>(bytes.size()), bytes.data(),
                   writeMode == kScribe::TEXT_WRITE ? kScribe::TEXT_READ : kScribe::BINARY_READ);
    reader.transcribe("Root", loaded);
    reader.close();
    return reader.failed() ? std::string(reader.getErrorMessages()[0].c_str()) : std::string();
}
} // namespace recordtest
