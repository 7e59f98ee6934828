#pragma once
// Watches a traversal: a callback for the elements of one type in one pass
// of a traverser, registered for as long as the watch lives.
#include <gtest/gtest.h>

#include "ui/kernel/VZKernel_ElementTraverser.h"
#include "ui/kernel/VZKernel_Hash.h"

namespace VZTest
{

class CTraverseWatch
{
public:
    CTraverseWatch(Vuzor::CElementTraverser& traverser, Vuzor::ETraverseType pass, const char* type,
                   Vuzor::CElementTraverseTriggers::TCallback callback, void* user)
        : m_Traverser(traverser), m_Pass(pass)
    {
        m_Record.m_pfnTraverse = callback;
        m_Record.m_pUserData = user;
        m_Types.push_back(Vuzor::CHash::Hash(type));
        EXPECT_TRUE(m_Traverser.RegisterTraverse(m_Pass, m_Types, &m_Record));
    }
    ~CTraverseWatch() { m_Traverser.UnregisterTraverse(m_Pass, m_Types, &m_Record); }
    CTraverseWatch(const CTraverseWatch&) = delete;
    CTraverseWatch& operator=(const CTraverseWatch&) = delete;

private:
    Vuzor::CElementTraverser& m_Traverser;
    Vuzor::ETraverseType m_Pass;
    Vuzor::CElementTraverser::TObserverTypes m_Types;
    Vuzor::CElementTraverseTriggers m_Record;
};

} // namespace VZTest
