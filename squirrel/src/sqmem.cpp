#include "squirrel/src/sqmem.h"

#include <climits>
#include <cstdlib>

#include "squirrel/include/squirrel.h"

namespace {

// Without a manager installed, blocks come from the C allocator; a single
// request above this size is refused so that a script asking for a huge
// array or string fails with an error instead of exhausting the host.
constexpr size_t kDefaultMaxBlock = size_t(256) << 20;

void* defaultMalloc(void*, size_t size) {
  if (size > kDefaultMaxBlock) return nullptr;
  return std::malloc(size);
}
void* defaultRealloc(void*, void* block, size_t, size_t newSize) {
  if (newSize > kDefaultMaxBlock) return nullptr;
  return std::realloc(block, newSize);
}
void defaultFree(void*, void* block, size_t) { std::free(block); }

SQMALLOCHOOK g_malloc = defaultMalloc;
SQREALLOCHOOK g_realloc = defaultRealloc;
SQFREEHOOK g_free = defaultFree;
void* g_user = nullptr;

}  // namespace

extern "C" void sq_setallocatorhooks(SQMALLOCHOOK m, SQREALLOCHOOK r, SQFREEHOOK f, void* user) {
  if (m && r && f) {
    g_malloc = m;
    g_realloc = r;
    g_free = f;
    g_user = user;
  } else {
    g_malloc = defaultMalloc;
    g_realloc = defaultRealloc;
    g_free = defaultFree;
    g_user = nullptr;
  }
}

namespace {

constexpr size_t kMaxManagerBlock = size_t(LONG_MAX);

void* managerMalloc(void* user, size_t size) {
  if (size > kMaxManagerBlock) return nullptr;
  return static_cast<SQMemManager*>(user)->malloc(long(size));
}
void* managerRealloc(void* user, void* block, size_t oldSize, size_t newSize) {
  if (newSize > kMaxManagerBlock) return nullptr;
  return static_cast<SQMemManager*>(user)->realloc(block, long(oldSize), long(newSize));
}
void managerFree(void* user, void* block, size_t size) {
  static_cast<SQMemManager*>(user)->free(block, long(size));
}

}  // namespace

void sq_setMemManager(SQMemManager* manager) {
  if (manager)
    sq_setallocatorhooks(managerMalloc, managerRealloc, managerFree, manager);
  else
    sq_setallocatorhooks(nullptr, nullptr, nullptr, nullptr);
}

void* sq_vm_malloc(size_t size) {
  if (size == 0) size = 1;
  void* p = g_malloc(g_user, size);
  if (!p) throw SQOutOfMemory();
  return p;
}

void* sq_vm_realloc(void* block, size_t oldSize, size_t newSize) {
  if (!block) return sq_vm_malloc(newSize);
  if (newSize == 0) newSize = 1;
  void* p = g_realloc(g_user, block, oldSize, newSize);
  if (!p) throw SQOutOfMemory();
  return p;
}

void sq_vm_free(void* block, size_t size) {
  if (block) g_free(g_user, block, size);
}
