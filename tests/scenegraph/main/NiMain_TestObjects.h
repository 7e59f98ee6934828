/*
 * Supplies objects whose copies can be told from their originals and checked. Cloning takes two
 * passes: CreateClone builds the copy and fills it through CopyMembers, where child nodes are
 * cloned directly and the property and data through CreateSharedClone; ProcessClone then runs over
 * the originals and ties each copy to its source.
 */
#pragma once
// Small scene-graph classes for the tests: a leaf property, a node with two
// child slots and a shared property, and a class that does not copy itself
// when cloned.
#include "scenegraph/main/NiMain_Object.h"

class TestProperty : public NiObject
{
    NiDeclareRTTI

public:
    int value = 0;

    NiObject* CreateClone(NiCloningProcess& process) override
    {
        auto* clone = new TestProperty();
        if (clone)
            CopyMembers(clone, process);
        return clone;
    }
    bool IsEqual(NiObject* other) override
    {
        // The base comparison must come first: the cast is valid only once an object of another
        // class has been refused.
        return NiObject::IsEqual(other) && static_cast<TestProperty*>(other)->value == value;
    }

protected:
    void CopyMembers(TestProperty* clone, NiCloningProcess& process)
    {
        NiObject::CopyMembers(clone, process);
        clone->value = value;
    }
};

class TestSharedData : public NiObject
{
    NiDeclareRTTI
};

class TestNode : public NiObject
{
    NiDeclareRTTI

public:
    NiPointer<TestNode> children[2];
    NiPointer<TestProperty> property;
    NiPointer<NiObject> data;
    TestNode* processedPartner = nullptr;

    NiObject* CreateClone(NiCloningProcess& process) override
    {
        auto* clone = new TestNode();
        if (clone)
            CopyMembers(clone, process);
        return clone;
    }
    void ProcessClone(NiCloningProcess& process) override
    {
        NiObject::ProcessClone(process);
        NiObject* copy = nullptr;
        // The map leads from original to copy, so the copy is given a pointer back to this node.
        if (process.m_pkCloneMap->Lookup(this, copy))
            static_cast<TestNode*>(copy)->processedPartner = this;
        for (auto& child : children)
        {
            bool done = false;
            // Children already in the process map are skipped, so a node reached by two paths is
            // not processed twice.
            if (child && !process.m_pkProcessMap->Lookup(child, done))
                child->ProcessClone(process);
        }
    }

protected:
    void CopyMembers(TestNode* clone, NiCloningProcess& process)
    {
        NiObject::CopyMembers(clone, process);
        for (int i = 0; i < 2; ++i)
            if (children[i])
                clone->children[i] = static_cast<TestNode*>(children[i]->CreateClone(process));
        if (property)
            clone->property = static_cast<TestProperty*>(property->CreateSharedClone(process));
        if (data)
            clone->data = data->CreateSharedClone(process);
    }
};

class TestLeaf : public TestNode
{
    NiDeclareRTTI
};
