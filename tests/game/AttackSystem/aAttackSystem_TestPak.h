#pragma once
// An attack text pak held in memory and loaded from the start, filled by
// the test file by file. Free of the test framework, so the fuzz target
// uses it too.
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

namespace attacktest
{
class tLoadedPak : public kTextPak
{
public:
    tLoadedPak() : kTextPak(kTokenPath("ADF"), kString(), kString("ADF")) { m_loaded = true; }
    bool load(bool) override { return true; }
    bool isLoaded() override { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }
    void add(const char* path, const char* text) { addFile(kTokenPath(path), kString(text)); }
};
} // namespace attacktest
