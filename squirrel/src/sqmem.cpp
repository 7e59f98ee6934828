#include "squirrel/src/sqmem.h"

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
