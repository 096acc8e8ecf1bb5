// Changes to a shared index are written beside the pages readers use.
//
// A change (an added or moved key, a split) touches a few pages on one path
// from the root.  Writing them in place would leave a torn tree if the
// process died between two writes.  Instead every changed page that the
// current root can reach is given a free page at the end of the file, and so
// are its ancestors (their child pointers change); only the header's root
// and page count, written last in one go, make the new pages part of the
// index.  The old pages stay in the file, unreachable: dBASE and every other
// reader follow the root, so they see the old tree or the new one.
#include <cstring>

#include "tables/index_handle.h"

namespace {

constexpr size_t kMaxDepth = 32;

uint32_t child_pointer(const Index& x, const NdxPage* p, int i) {
  return ndx_get32(p->bytes + 4 + i * x.header.entry_size);
}

void set_child_pointer(const Index& x, NdxPage* p, int i, uint32_t page) {
  ndx_put32(p->bytes + 4 + i * x.header.entry_size, page);
}

bool is_interior(const Index& x, const NdxPage* p) { return child_pointer(x, p, 0) != 0; }

// Gives the cached page `page` a new number at the end of the file.
bool move_to_free_page(Index& x, uint32_t page, uint32_t* moved) {
  NdxPage* fresh = new_page(x, moved);
  if (!fresh) return false;
  std::memcpy(fresh->bytes, cached_page(x, page)->bytes, kNdxPageSize);
  x.pages.erase(page);  // the file still holds the old page there
  return true;
}

// The number under which `page` is found once the change is written: a page
// this change did not read is as it was; a changed one that readers may be
// using moves.  Children go first, so a parent sees its children's new numbers.
bool relocate(Index& x, uint32_t page, uint32_t committed_total, size_t depth, uint32_t* out) {
  *out = page;
  if (depth > kMaxDepth) return false;
  NdxPage* p = cached_page(x, page);
  if (!p) return true;
  if (is_interior(x, p)) {
    int keys = static_cast<int>(ndx_get32(p->bytes));
    for (int i = 0; i <= keys && i <= x.header.keys_per_page; ++i) {
      uint32_t child = child_pointer(x, p, i), moved;
      if (!relocate(x, child, committed_total, depth + 1, &moved)) return false;
      p = cached_page(x, page);
      if (moved != child) {
        set_child_pointer(x, p, i, moved);
        p->dirty = true;
      }
    }
  }
  if (!p->dirty || page >= committed_total) return true;
  return move_to_free_page(x, page, out);
}

}  // namespace

bool shadow_changed_pages(Index& x, uint32_t committed_total) {
  uint32_t root;
  if (!relocate(x, x.header.root, committed_total, 0, &root)) return false;
  if (root != x.header.root) {
    x.header.root = root;
    x.header_dirty = true;
  }
  // What is still marked changed among the old pages is no longer reachable
  // (a page taken out of the tree): it must not be written over what readers
  // of the old root may still use.
  x.pages.erase_if([&](const auto& entry) { return entry.first < committed_total && entry.second->dirty; });
  return true;
}
