#pragma once
// A committed input log replayed by tools/demoplan's "trace", which plays
// the game as `quorvel --headless --replay-input` does and prints one line
// per event ("FRAME what values..."): the events read back, for the replay
// tests that follow a session's steps.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/kTestSupport_TempFolder.h"

struct Event
{
    int frame = 0;
    std::string what;
    std::vector<std::string> values;
    float number(std::size_t i) const { return i < values.size() ? std::stof(values[i]) : NAN; }
};

struct Trace
{
    int status = -1;
    std::string errors;
    std::vector<Event> events;
    std::uint64_t saved = 0, state = 0;

    // The events named `what`, in order.
    std::vector<Event> all(const std::string& what) const;
    // The states that came on top, in order.
    std::vector<std::string> tops() const;
    // The first value of each event named `what` ("" for none), in order.
    std::vector<std::string> firstValues(const std::string& what) const;
};

// Traces data/replays/<log> in the folder's save area ("nand"); the output
// goes to <tag>.txt and <tag>.err in the folder. `hostArgs` adds
// arguments for demoplan (its own, such as --act=REF, or host options such
// as --screenshot-at N:FILE); the disc is the
// test path named by discPath; env holds "NAME=value" host settings for the
// run.
Trace trace(const std::string& log, kTestTempFolder& folder, const std::string& tag,
            const std::vector<std::string>& hostArgs = {}, const std::string& discPath = "QUORVEL_BUILT_DISC",
            const std::vector<std::string>& env = {});
