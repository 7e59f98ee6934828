// The translation unit that the test programs' shared precompiled header
// is built from (tests/CMakeLists.txt): it holds nothing of its own.
