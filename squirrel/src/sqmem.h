// Every block of every machine goes through these three functions, which
// forward to the settable hooks. A refused request throws SQOutOfMemory,
// which the machine catches at its boundaries (interpreter loop, compiler,
// API entry points) and turns into the script error "out of memory".
#ifndef SQUIRREL_SQMEM_H
#define SQUIRREL_SQMEM_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

struct SQOutOfMemory
{
};

void* sq_vm_malloc(size_t size);
void* sq_vm_realloc(void* block, size_t oldSize, size_t newSize);
void sq_vm_free(void* block, size_t size);

// Byte count of n elements of size elem, refusing sizes that overflow.
inline size_t sq_arraybytes(size_t n, size_t elem)
{
    if (elem != 0 && n > (SIZE_MAX / 4) / elem)
        throw SQOutOfMemory();
    return n * elem;
}

template <typename T, typename... A> T* sq_new(A&&... args)
{
    void* p = sq_vm_malloc(sizeof(T));
    return new (p) T(std::forward<A>(args)...);
}

template <typename T> void sq_delete(T* p)
{
    p->~T();
    sq_vm_free(p, sizeof(T));
}

// A growable array whose storage comes from the machine's allocator. Elements
// are relocated bytewise, which every type stored here tolerates.
template <typename T> class sqvector
{
public:
    sqvector() = default;
    sqvector(const sqvector&) = delete;
    sqvector& operator=(const sqvector&) = delete;
    ~sqvector() { release(); }

    void release()
    {
        for (uint32_t i = 0; i < _size; i++)
            _vals[i].~T();
        if (_vals)
            sq_vm_free(_vals, _allocated * sizeof(T));
        _vals = nullptr;
        _size = _allocated = 0;
    }
    void reserve(uint32_t n)
    {
        if (n <= _allocated)
            return;
        size_t nb = sq_arraybytes(n, sizeof(T));
        _vals = static_cast<T*>(sq_vm_realloc(_vals, _allocated * sizeof(T), nb));
        _allocated = n;
    }
    void shrinktofit()
    {
        if (_size == _allocated)
            return;
        if (_size == 0)
        {
            sq_vm_free(_vals, _allocated * sizeof(T));
            _vals = nullptr;
            _allocated = 0;
            return;
        }
        _vals = static_cast<T*>(sq_vm_realloc(_vals, _allocated * sizeof(T), _size * sizeof(T)));
        _allocated = _size;
    }
    void resize(uint32_t n, const T& fill = T())
    {
        if (n > _allocated)
        {
            T tmp(fill); // fill may live in this vector
            reserve(n);
            for (uint32_t i = _size; i < n; i++)
                new (&_vals[i]) T(tmp);
            _size = n;
            return;
        }
        for (uint32_t i = _size; i < n; i++)
            new (&_vals[i]) T(fill);
        for (uint32_t i = n; i < _size; i++)
            _vals[i].~T();
        _size = n;
    }
    T& push_back(const T& v)
    {
        if (_size == _allocated)
        {
            T tmp(v); // v may live in this vector
            grow();
            new (&_vals[_size]) T(tmp);
        }
        else
        {
            new (&_vals[_size]) T(v);
        }
        return _vals[_size++];
    }
    void pop_back()
    {
        _size--;
        _vals[_size].~T();
    }
    void insert(uint32_t idx, const T& v)
    {
        if (_size == _allocated)
            grow();
        T tmp(v);
        std::memmove(static_cast<void*>(&_vals[idx + 1]), static_cast<void*>(&_vals[idx]),
                     (_size - idx) * sizeof(T));
        new (&_vals[idx]) T(tmp);
        _size++;
    }
    void remove(uint32_t idx)
    {
        _vals[idx].~T();
        std::memmove(static_cast<void*>(&_vals[idx]), static_cast<void*>(&_vals[idx + 1]),
                     (_size - idx - 1) * sizeof(T));
        _size--;
    }
    void copyfrom(const sqvector& o)
    {
        resize(0);
        reserve(o._size);
        for (uint32_t i = 0; i < o._size; i++)
            new (&_vals[i]) T(o._vals[i]);
        _size = o._size;
    }
    uint32_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    T& top() { return _vals[_size - 1]; }
    T& operator[](uint32_t i) { return _vals[i]; }
    const T& operator[](uint32_t i) const { return _vals[i]; }
    T* data() { return _vals; }
    uint32_t capacity() const { return _allocated; }

    T* _vals = nullptr;
    uint32_t _size = 0;
    uint32_t _allocated = 0;

private:
    void grow() { reserve(_allocated ? _allocated * 2 : 4); }
};

#endif
