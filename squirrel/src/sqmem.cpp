// Where every block of every machine comes from.
//
// Without hooks installed, blocks come from the C allocator, and the bytes
// held are counted across all machines: a request that would take the total
// past the budget (sq_setmemorybudget) is refused, so an untrusted script
// that keeps growing fails with "out of memory" instead of exhausting the
// host, whether it asks for one huge block or for millions of small ones.
// Installed hooks (sq_setallocatorhooks, sq_setMemManager) replace this
// allocator and its budget entirely.
#include "squirrel/src/sqmem.h"

#include <atomic>
#include <climits>
#include <cstdlib>

#include "squirrel/include/squirrel.h"

namespace
{

constexpr size_t kDefaultBudget = size_t(256) << 20;

std::atomic<size_t> g_budget{kDefaultBudget}; // 0: no limit
std::atomic<size_t> g_inUse{0};

// Whether the default allocator may grow its total from `held` bytes by
// `more` bytes.
bool FitsBudget(size_t held, size_t more)
{
    size_t budget = g_budget.load(std::memory_order_relaxed);
    if (budget == 0)
        return more <= SIZE_MAX / 4;
    return more <= budget && held <= budget - more;
}

// Gives bytes back to the count. It never goes below zero: a block handed
// out by hooks and released after they were removed (which the hooks'
// contract forbids) must not leave the count wrapped and every later request
// refused.
void Uncount(size_t bytes)
{
    size_t held = g_inUse.load(std::memory_order_relaxed);
    while (!g_inUse.compare_exchange_weak(held, held > bytes ? held - bytes : 0, std::memory_order_relaxed))
    {
    }
}

void* BudgetedMalloc(void*, size_t size)
{
    if (!FitsBudget(g_inUse.load(std::memory_order_relaxed), size))
        return nullptr;
    void* p = std::malloc(size);
    if (p)
        g_inUse.fetch_add(size, std::memory_order_relaxed);
    return p;
}

void* BudgetedRealloc(void*, void* block, size_t oldSize, size_t newSize)
{
    // the old block's bytes are given back first: shrinking always fits
    size_t held = g_inUse.load(std::memory_order_relaxed);
    size_t others = held > oldSize ? held - oldSize : 0;
    if (newSize > oldSize && !FitsBudget(others, newSize))
        return nullptr;
    void* p = std::realloc(block, newSize);
    if (p)
    {
        Uncount(oldSize);
        g_inUse.fetch_add(newSize, std::memory_order_relaxed);
    }
    return p;
}

void BudgetedFree(void*, void* block, size_t size)
{
    std::free(block);
    Uncount(size);
}

SQMALLOCHOOK g_malloc = BudgetedMalloc;
SQREALLOCHOOK g_realloc = BudgetedRealloc;
SQFREEHOOK g_free = BudgetedFree;
void* g_user = nullptr;

// A manager object behind the three hooks; it speaks in `long` sizes.
constexpr size_t kMaxManagerBlock = size_t(LONG_MAX);

void* ManagerMalloc(void* user, size_t size)
{
    if (size > kMaxManagerBlock)
        return nullptr;
    return static_cast<SQMemManager*>(user)->malloc(long(size));
}

void* ManagerRealloc(void* user, void* block, size_t oldSize, size_t newSize)
{
    if (newSize > kMaxManagerBlock)
        return nullptr;
    return static_cast<SQMemManager*>(user)->realloc(block, long(oldSize), long(newSize));
}

void ManagerFree(void* user, void* block, size_t size)
{
    static_cast<SQMemManager*>(user)->free(block, long(size));
}

// Requests of zero bytes are served as one byte; releases are told the same.
size_t Served(size_t size)
{
    return size ? size : 1;
}

} // namespace

extern "C" void sq_setallocatorhooks(SQMALLOCHOOK m, SQREALLOCHOOK r, SQFREEHOOK f, void* user)
{
    bool complete = m && r && f;
    g_malloc = complete ? m : BudgetedMalloc;
    g_realloc = complete ? r : BudgetedRealloc;
    g_free = complete ? f : BudgetedFree;
    g_user = complete ? user : nullptr;
}

extern "C" void sq_setmemorybudget(SQInteger bytes)
{
    g_budget.store(bytes > 0 ? size_t(bytes) : 0, std::memory_order_relaxed);
}

extern "C" SQInteger sq_getmemoryinuse()
{
    size_t n = g_inUse.load(std::memory_order_relaxed);
    return n > size_t(INT_MAX) ? INT_MAX : SQInteger(n);
}

void sq_setMemManager(SQMemManager* manager)
{
    if (manager)
        sq_setallocatorhooks(ManagerMalloc, ManagerRealloc, ManagerFree, manager);
    else
        sq_setallocatorhooks(nullptr, nullptr, nullptr, nullptr);
}

void* sq_vm_malloc(size_t size)
{
    void* p = g_malloc(g_user, Served(size));
    if (!p)
        throw SQOutOfMemory();
    return p;
}

void* sq_vm_realloc(void* block, size_t oldSize, size_t newSize)
{
    if (!block)
        return sq_vm_malloc(newSize);
    void* p = g_realloc(g_user, block, Served(oldSize), Served(newSize));
    if (!p)
        throw SQOutOfMemory();
    return p;
}

void sq_vm_free(void* block, size_t size)
{
    if (block)
        g_free(g_user, block, Served(size));
}

extern "C" void* sq_malloc(SQUnsignedInteger size)
{
    try
    {
        return sq_vm_malloc(size);
    }
    catch (const SQOutOfMemory&)
    {
        return nullptr;
    }
}

extern "C" void sq_free(void* block, SQUnsignedInteger size)
{
    sq_vm_free(block, size);
}
