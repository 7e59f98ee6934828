// Runs every script of conformance/ and compares what it prints (including
// error reports with their call stacks and compile errors) with the
// expectation next to it (same name, .out). Every script must also leave no
// memory behind once its machine is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(SQ_CONFORMANCE_DIR))
    if (e.path().extension() == ".nut") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, OutputMatches) {
  const std::string base = std::string(SQ_CONFORMANCE_DIR) + "/" + GetParam();
  const std::string src = sqtest::ReadFile(base + ".nut");
  ASSERT_FALSE(src.empty()) << base;
  std::string out;
  {
    sqtest::Harness h;
    h.Run(src, GetParam() + ".nut");
    out = h.Output();
    h.Close();
    EXPECT_EQ(h.LiveBytes(), 0u) << "memory left after closing the machine";
  }
  if (std::getenv("SQ_UPDATE_EXPECTED")) {
    std::ofstream(base + ".out", std::ios::binary) << out;
    return;
  }
  const std::string expected = sqtest::ReadFile(base + ".out");
  EXPECT_EQ(out, expected) << "script " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string n = param.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
