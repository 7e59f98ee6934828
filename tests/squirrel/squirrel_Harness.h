// Runs Squirrel scripts for the tests: a machine whose print output, errors
// (with call stacks) and compile errors are collected as text, whose every
// block is counted so that a test can demand that closing the machine gives
// all memory back, and which carries a few native helpers that scripts use to
// exercise native frames, suspension, user data and native classes.
#pragma once

#include <cstddef>
#include <string>

#include "squirrel/include/squirrel.h"

namespace sqtest
{

// Counts the blocks of every machine; optionally refuses requests once a
// byte budget is used up.
struct CountingAllocator
{
    size_t live = 0;
    size_t peak = 0;
    size_t budget = 0; // 0: unlimited
    size_t refused = 0;
    void Install();
    static void Uninstall();
};

class Harness
{
public:
    explicit Harness(size_t memoryBudget = 0);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Compiles and runs src with the root table as `this`; returns true when
    // both succeeded. Everything printed, every error report and compile error
    // is appended to Output().
    bool Run(const std::string& src, const std::string& sourcename = "test");
    const std::string& Output() const { return _out; }
    HSQUIRRELVM vm() const { return _vm; }
    // Closes the machine; afterwards LiveBytes() must be 0.
    void Close();
    size_t LiveBytes() const { return _alloc.live; }
    CountingAllocator& Allocator() { return _alloc; }

    static Harness* Of(HSQUIRRELVM v);
    void Append(const std::string& s) { _out += s; }

private:
    CountingAllocator _alloc;
    HSQUIRRELVM _vm = nullptr;
    std::string _out;
};

std::string ReadFile(const std::string& path);

// Compiles and runs src on v with the root table as `this`, with no error
// reports; true when both succeeded.
bool RunSilently(HSQUIRRELVM v, const char* src);
// The machine's last error ("" when it is not a string); the stack is kept.
std::string LastError(HSQUIRRELVM v);

} // namespace sqtest
