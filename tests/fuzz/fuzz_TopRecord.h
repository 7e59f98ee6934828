#pragma once
// Fuzz inputs that stand for a data definition: up to two files separated by
// a 0xFF byte, the record "Top"'s own file and a file it may inherit ("A"),
// put in the owner's pak and parsed into ddf. False when the record does not
// parse.
#include <cstddef>
#include <cstdint>

#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "tests/framework/DDFSystem/kDDFSystem_PakOwner.h"
#include "tests/fuzz/fuzz_SplitFiles.h"

inline bool fuzzLoadTopRecord(const std::uint8_t* data, std::size_t size, ddftest::tPakOwner& owner,
                              kDDFRecord& ddf)
{
    static const char* const names[] = {"DDF\\TOP.DDF", "DDF\\A.DDF"};
    fuzzSplitFiles(data, size, 2,
                   [&](std::size_t i, const kString& file)
                   { owner.pak.addFile(kTokenPath(names[i]), file); });
    return ddf.load(kString("Top"), false, owner) <= kDDFRecord::PARSE_UNSPECIFIED;
}
