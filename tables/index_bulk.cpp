// Building a fresh index in one go from the entries added to it.
//
// Adding tens of thousands of keys one at a time walks and splits the tree
// for each of them.  A bulk-built index that was empty when opened instead
// keeps the entries in memory and, when the tree is first needed (closing,
// seeking, walking), sorts them and writes the tree bottom up: full leaves
// in order, then each level of interior pages above, then the header naming
// the new root.  The new pages lie past the empty root leaf, so until the
// header is written the file still holds the empty index.
#include <algorithm>
#include <numeric>

#include "tables/index_handle.h"

namespace {

struct Node {
  uint32_t page;
  const unsigned char* largest;  // the largest key under the page
};

unsigned char* entry_at(const Index& x, NdxPage* p, int i) { return p->bytes + 4 + i * x.header.entry_size; }

// Entry positions in key order; equal keys keep the order they came in, which
// is record order (records are collected only in rising order).
std::vector<uint32_t> sorted_order(const Index& x) {
  std::vector<uint32_t> order(x.pending_records.size());
  std::iota(order.begin(), order.end(), 0u);
  const size_t length = static_cast<size_t>(x.header.key_length);
  const unsigned char* keys = x.pending_keys.data();
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return compare_index_keys(x, keys + a * length, keys + b * length) < 0;
  });
  return order;
}

bool write_leaves(Index& x, const std::vector<uint32_t>& order, std::vector<Node>& leaves) {
  const size_t length = static_cast<size_t>(x.header.key_length);
  const int per_page = x.header.keys_per_page;
  for (size_t first = 0; first < order.size(); first += per_page) {
    uint32_t number;
    NdxPage* page = new_page(x, &number);
    if (!page) return false;
    int count = static_cast<int>(std::min(order.size() - first, static_cast<size_t>(per_page)));
    const unsigned char* key = nullptr;
    for (int i = 0; i < count; ++i) {
      uint32_t at = order[first + i];
      key = x.pending_keys.data() + at * length;
      unsigned char* e = entry_at(x, page, i);
      ndx_put32(e + 4, x.pending_records[at]);
      std::memcpy(e + 8, key, length);
    }
    ndx_put32(page->bytes, static_cast<uint32_t>(count));
    leaves.push_back({number, key});
  }
  return true;
}

// One level of interior pages over `below`.  The children are shared out
// evenly, so that no page is left with a single child and no key.
bool write_level(Index& x, const std::vector<Node>& below, std::vector<Node>& above) {
  const size_t per_page = static_cast<size_t>(x.header.keys_per_page) + 1;
  const size_t pages = (below.size() + per_page - 1) / per_page;
  size_t next = 0;
  for (size_t p = 0; p < pages; ++p) {
    size_t children = below.size() / pages + (p < below.size() % pages ? 1 : 0);
    uint32_t number;
    NdxPage* page = new_page(x, &number);
    if (!page) return false;
    for (size_t i = 0; i < children; ++i) {
      const Node& child = below[next + i];
      unsigned char* e = entry_at(x, page, static_cast<int>(i));
      ndx_put32(e, child.page);
      // The last child is the rightmost pointer, which carries no key.
      if (i + 1 < children) std::memcpy(e + 8, child.largest, x.header.key_length);
    }
    ndx_put32(page->bytes, static_cast<uint32_t>(children - 1));
    above.push_back({number, below[next + children - 1].largest});
    next += children;
  }
  return true;
}

}  // namespace

bool can_collect(Index& x) {
  if (x.mode != TableMode::Bulk || x.header.unique) return false;
  NdxPage* root = load_page(x, x.header.root);
  return root && ndx_get32(root->bytes) == 0 && ndx_get32(root->bytes + 4) == 0;
}

bool collect_entry(Index& x, const unsigned char* key, long record) {
  if (record < 1 || record > static_cast<long>(UINT32_MAX)) return false;
  if (!x.pending_records.empty() && static_cast<uint32_t>(record) <= x.pending_records.back()) return false;
  x.pending_keys.insert(x.pending_keys.end(), key, key + x.header.key_length);
  x.pending_records.push_back(static_cast<uint32_t>(record));
  return true;
}

bool build_collected(Index& x) {
  x.collecting = false;
  if (x.pending_records.empty()) return true;
  std::vector<Node> level;
  bool ok = write_leaves(x, sorted_order(x), level);
  while (ok && level.size() > 1) {
    std::vector<Node> above;
    ok = write_level(x, level, above);
    level.swap(above);
  }
  if (ok) {
    x.header.root = level.front().page;
    x.header_dirty = true;
  }
  // The keys stay until here: the nodes point into them.
  std::vector<unsigned char>().swap(x.pending_keys);
  std::vector<uint32_t>().swap(x.pending_records);
  return ok;
}
