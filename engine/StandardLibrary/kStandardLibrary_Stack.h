#pragma once
// An array used as a stack: the top is the last element.
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

template <class T>
class ktStack : public ktArray<T>
{
public:
    ~ktStack() { this->clear(); }

    // False, nothing changed, when the array cannot grow.
    bool push(const T& item) { return this->add(item); }
    // Removes the top element (the stack must not be empty).
    void pop() { this->delTail(); }
    T& top() { return this->tail(); }
    const T& top() const { return this->tail(); }
};
