#pragma once
// Owning pointer that hands its object on when copied: a function taking a
// ktAutoPtr by value takes ownership of the object.

template <class T>
class ktAutoPtr
{
public:
    ktAutoPtr() = default;
    explicit ktAutoPtr(T* object) : m_object(object) {}
    // Takes over other's object; other is left null.
    ktAutoPtr(ktAutoPtr& other) : m_object(other.release()) {}
    ktAutoPtr(ktAutoPtr&& other) : m_object(other.release()) {}
    template <class D>
    ktAutoPtr(ktAutoPtr<D>& other) : m_object(other.release())
    {
    }
    template <class D>
    ktAutoPtr(ktAutoPtr<D>&& other) : m_object(other.release())
    {
    }

    ~ktAutoPtr() { delete m_object; }

    ktAutoPtr& operator=(ktAutoPtr& other)
    {
        reset(other.release());
        return *this;
    }
    ktAutoPtr& operator=(ktAutoPtr&& other)
    {
        reset(other.release());
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Gives up ownership without deleting.
    T* release()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

    // Deletes the owned object (if any) and owns object instead.
    void reset(T* object = nullptr)
    {
        if (object == m_object)
            return;
        T* old = m_object;
        m_object = object;
        delete old;
    }

private:
    T* m_object = nullptr;
};
