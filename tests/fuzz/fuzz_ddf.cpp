// Fuzz target: building a DDF record from arbitrary text. The input holds up
// to 27 files separated by 0xFF bytes: the record's own file "DDF\TOP.DDF"
// and the files it may inherit, "DDF\A.DDF", "DDF\B.DDF" ... "DDF\Z.DDF" in
// that order, all served from one text pak in memory (enough for chains and
// files inherited on many paths). Every load ends in one of the language's
// results, and a failed statement says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "tests/framework/DDFSystem/kDDFSystem_PakOwner.h"
#include "tests/fuzz/fuzz_SplitFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    ddftest::tPakOwner owner;
    fuzzSplitFiles(data, size, 27, [&](std::size_t i, const kString& file) {
        kString path("DDF\\TOP.DDF");
        if (i > 0)
            path.printf("DDF\\%c.DDF", static_cast<char>('A' + i - 1));
        owner.pak.addFile(kTokenPath(path), file);
    });
    kDDFRecord record;
    const std::int32_t result = record.load(kString("Top"), true, owner);
    switch (result)
    {
    case kDDFRecord::PARSE_OK:
    case kDDFRecord::PARSE_UNSPECIFIED:
        break;
    case kDDFRecord::PARSE_FILE_NOT_FOUND:
    case kDDFRecord::PARSE_RULE_BROKEN:
    case kDDFRecord::PARSE_ABSENT:
    case kDDFRecord::PARSE_BAD_BOOL:
    case kDDFRecord::PARSE_BAD_INT:
    case kDDFRecord::PARSE_BAD_FLOAT:
    case kDDFRecord::PARSE_BAD_STRING:
    case kDDFRecord::PARSE_BAD_VECTOR:
    case kDDFRecord::PARSE_BAD_IDENTIFIER:
    case kDDFRecord::PARSE_BAD_TYPE:
    case kDDFRecord::PARSE_EXPECTED_EQUALS:
    case kDDFRecord::PARSE_BAD_ARRAY:
        if (record.getErrorText().isEmpty())
            std::abort(); // a failed statement always says why
        break;
    case kDDFRecord::PARSE_EXPECTED_SEMICOLON:
    case kDDFRecord::PARSE_BAD_INHERITANCE:
        break; // the inherits clause's own failures carry no text
    default:
        std::abort(); // not one of the language's results
    }
    return 0;
}
