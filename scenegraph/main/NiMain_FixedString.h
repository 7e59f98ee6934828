#pragma once
// A handle to a string interned in the global string table: equality is
// handle equality, and copies only move a reference count. The default
// string is null; "" is a real string of length 0, not equal to null.
#include <cstddef>

#include "scenegraph/main/NiMain_GlobalStringTable.h"

class NiFixedString
{
public:
    NiFixedString() = default;
    NiFixedString(const char* text) : m_kHandle(NiGlobalStringTable::AddString(text)) {}
    NiFixedString(const NiFixedString& other) : m_kHandle(other.m_kHandle)
    {
        NiGlobalStringTable::IncRefCount(m_kHandle);
    }
    NiFixedString(NiFixedString&& other) noexcept : m_kHandle(other.m_kHandle)
    {
        other.m_kHandle = NiGlobalStringTable::NULL_STRING;
    }
    ~NiFixedString() { NiGlobalStringTable::DecRefCount(m_kHandle); }

    NiFixedString& operator=(const NiFixedString& other)
    {
        if (m_kHandle != other.m_kHandle)
        {
            NiGlobalStringTable::IncRefCount(other.m_kHandle);
            NiGlobalStringTable::DecRefCount(m_kHandle);
            m_kHandle = other.m_kHandle;
        }
        return *this;
    }
    NiFixedString& operator=(NiFixedString&& other) noexcept
    {
        if (this != &other)
        {
            NiGlobalStringTable::DecRefCount(m_kHandle);
            m_kHandle = other.m_kHandle;
            other.m_kHandle = NiGlobalStringTable::NULL_STRING;
        }
        return *this;
    }
    NiFixedString& operator=(const char* text)
    {
        NiGlobalStringTable::GlobalStringHandle handle = NiGlobalStringTable::AddString(text);
        NiGlobalStringTable::DecRefCount(m_kHandle);
        m_kHandle = handle;
        return *this;
    }

    operator const char*() const { return m_kHandle; }
    bool Exists() const { return m_kHandle != NiGlobalStringTable::NULL_STRING; }
    std::size_t GetLength() const { return NiGlobalStringTable::GetLength(m_kHandle); }
    std::uint32_t GetRefCount() const { return NiGlobalStringTable::GetRefCount(m_kHandle); }

    bool operator==(const NiFixedString& other) const { return m_kHandle == other.m_kHandle; }
    bool operator!=(const NiFixedString& other) const { return m_kHandle != other.m_kHandle; }
    // Comparing with a C string would compare addresses: intern it first.
    bool operator==(const char*) const = delete;
    bool operator!=(const char*) const = delete;

private:
    NiGlobalStringTable::GlobalStringHandle m_kHandle = NiGlobalStringTable::NULL_STRING;
};
