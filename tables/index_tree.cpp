// Seeking, walking, adding and removing index entries.
//
// Character keys compare bytewise over the key length, numeric keys as
// doubles; equal keys are kept in record order.  Interior keys carry no record
// number, so where a run of equal keys spans several children the record
// number decides which child an entry belongs to (see find_insert_path).
#include <algorithm>
#include <cstring>

#include "tables/index_handle.h"

namespace {

constexpr size_t kMaxDepth = 32;          // a cycle of pages ends here
constexpr long kMaxEmptySteps = 1 << 20;  // walking over empty leaves of a damaged file

struct Key {
  unsigned char bytes[kIndexKeyMax];
};

int entry_size(const Index& x) { return x.header.entry_size; }
unsigned char* entry(const Index& x, NdxPage* p, int i) { return p->bytes + 4 + i * entry_size(x); }
int key_count(const NdxPage* p) { return static_cast<int>(ndx_get32(p->bytes)); }
void set_key_count(NdxPage* p, int n) { ndx_put32(p->bytes, static_cast<uint32_t>(n)); }
uint32_t child(const Index& x, NdxPage* p, int i) { return ndx_get32(entry(x, p, i)); }
long record_of(const Index& x, NdxPage* p, int i) { return ndx_get32(entry(x, p, i) + 4); }
unsigned char* key_of(const Index& x, NdxPage* p, int i) { return entry(x, p, i) + 8; }
// A page whose first child pointer is 0 is a leaf (for an empty page this is
// where the rightmost pointer would be).
bool is_leaf(const Index& x, NdxPage* p) { return child(x, p, 0) == 0; }

uint64_t big_endian(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

// Bytewise order, eight bytes at a time: as big-endian numbers, eight bytes
// compare the way memcmp compares them.  Keys are short and compared often.
int compare_bytes(const unsigned char* a, const unsigned char* b, int length) {
  if (length < 8) return std::memcmp(a, b, length);
  for (int i = 0;; i += 8) {
    if (i + 8 > length) i = length - 8;  // the last eight bytes, overlapping what matched
    uint64_t wa = big_endian(a + i), wb = big_endian(b + i);
    if (wa != wb) return wa < wb ? -1 : 1;
    if (i + 8 == length) return 0;
  }
}

int compare(const Index& x, const unsigned char* a, const unsigned char* b) {
  if (!x.header.numeric) return compare_bytes(a, b, x.header.key_length);
  double da, db;
  std::memcpy(&da, a, sizeof da);
  std::memcpy(&db, b, sizeof db);
  return da < db ? -1 : (db < da ? 1 : 0);
}

Key text_key(const Index& x, const char* text) {
  Key k;
  size_t n = strnlen(text, x.header.key_length);
  std::memcpy(k.bytes, text, n);
  std::memset(k.bytes + n, ' ', x.header.key_length - n);
  return k;
}

Key number_key(double v) {
  Key k;
  std::memcpy(k.bytes, &v, sizeof v);
  return k;
}

// First slot in 0..n whose key is not below `key`.
int lower_slot(const Index& x, NdxPage* p, const unsigned char* key) {
  int low = 0, high = key_count(p);
  while (low < high) {
    int mid = (low + high) / 2;
    if (compare(x, key_of(x, p, mid), key) < 0) low = mid + 1;
    else high = mid;
  }
  return low;
}

// First slot in 0..n whose key is above `key`.
int upper_slot(const Index& x, NdxPage* p, const unsigned char* key) {
  int low = 0, high = key_count(p);
  while (low < high) {
    int mid = (low + high) / 2;
    if (compare(x, key_of(x, p, mid), key) <= 0) low = mid + 1;
    else high = mid;
  }
  return low;
}

// First slot in 0..n of a leaf whose (key, record) is not below (key, record).
int entry_slot(const Index& x, NdxPage* p, const unsigned char* key, long record) {
  int low = 0, high = key_count(p);
  while (low < high) {
    int mid = (low + high) / 2;
    int order = compare(x, key_of(x, p, mid), key);
    if (order < 0 || (order == 0 && record_of(x, p, mid) < record)) low = mid + 1;
    else high = mid;
  }
  return low;
}

// ---- Moving along the leaves --------------------------------------------

bool descend_leftmost(Index& x, uint32_t page) {
  for (;;) {
    if (x.path.size() >= kMaxDepth) return false;
    NdxPage* p = load_page(x, page);
    if (!p) return false;
    x.path.push_back({page, 0});
    if (is_leaf(x, p)) return true;
    page = child(x, p, 0);
  }
}

bool descend_rightmost(Index& x, uint32_t page) {
  for (;;) {
    if (x.path.size() >= kMaxDepth) return false;
    NdxPage* p = load_page(x, page);
    if (!p) return false;
    int n = key_count(p);
    if (is_leaf(x, p)) {
      x.path.push_back({page, n - 1});
      return true;
    }
    x.path.push_back({page, n});
    page = child(x, p, n);
  }
}

// From a leaf slot at or past the end, on to the next entry that exists.
bool settle_forward(Index& x) {
  for (long step = 0; step < kMaxEmptySteps; ++step) {
    NdxPage* leaf = load_page(x, x.path.back().page);
    if (!leaf) return false;
    if (x.path.back().slot < key_count(leaf)) return true;
    x.path.pop_back();
    for (;;) {
      if (x.path.empty()) return false;
      PathStep& up = x.path.back();
      NdxPage* p = load_page(x, up.page);
      if (!p) return false;
      if (up.slot < key_count(p)) {
        ++up.slot;
        if (!descend_leftmost(x, child(x, p, up.slot))) return false;
        break;
      }
      x.path.pop_back();
    }
  }
  return false;
}

// From a leaf slot before the start, back to the previous entry that exists.
bool settle_backward(Index& x) {
  for (long step = 0; step < kMaxEmptySteps; ++step) {
    NdxPage* leaf = load_page(x, x.path.back().page);
    if (!leaf) return false;
    int slot = x.path.back().slot;
    if (slot >= 0 && slot < key_count(leaf)) return true;
    x.path.pop_back();
    for (;;) {
      if (x.path.empty()) return false;
      PathStep& up = x.path.back();
      NdxPage* p = load_page(x, up.page);
      if (!p) return false;
      if (up.slot > 0) {
        --up.slot;
        if (!descend_rightmost(x, child(x, p, up.slot))) return false;
        break;
      }
      x.path.pop_back();
    }
  }
  return false;
}

// The path to the first entry whose key is not below `key`.
bool find_first(Index& x, const unsigned char* key) {
  x.path.clear();
  uint32_t page = x.header.root;
  for (;;) {
    if (x.path.size() >= kMaxDepth) return false;
    NdxPage* p = load_page(x, page);
    if (!p) return false;
    int slot = lower_slot(x, p, key);
    x.path.push_back({page, slot});
    if (is_leaf(x, p)) return settle_forward(x);
    page = child(x, p, slot);
  }
}

// The record number and key at the current position.
long current(Index& x, char* key_buffer) {
  NdxPage* leaf = load_page(x, x.path.back().page);
  if (!leaf) return -1;
  int slot = x.path.back().slot;
  if (key_buffer) {
    std::memcpy(key_buffer, key_of(x, leaf, slot), x.header.key_length);
    key_buffer[x.header.key_length] = '\0';
  }
  return record_of(x, leaf, slot);
}

long finish_move(Index& x, bool found, char* key_buffer) {
  x.positioned = found;
  if (!found) {
    x.path.clear();
    return -1;
  }
  return current(x, key_buffer);
}

// A bulk index still collecting builds its tree before anything reads or
// changes it entry by entry.
bool tree_ready(Index& x) { return !x.collecting || build_collected(x); }

long seek(int handle, const Key& key, char* key_buffer) {
  Index* x = index_from_handle(handle);
  if (!x || !tree_ready(*x)) return -1;
  IndexOperationLock lock(*x, false);
  if (!lock.held() || !begin_fresh(*x)) return -1;
  return finish_move(*x, find_first(*x, key.bytes), key_buffer);
}

// ---- Adding ---------------------------------------------------------------

// The largest record number under a page: its rightmost leaf entry.
long last_record_under(Index& x, uint32_t page) {
  for (size_t depth = 0; depth < kMaxDepth; ++depth) {
    NdxPage* p = load_page(x, page);
    if (!p) return -1;
    int n = key_count(p);
    if (is_leaf(x, p)) return n > 0 ? record_of(x, p, n - 1) : -1;
    page = child(x, p, n);
  }
  return -1;
}

// The path to where (key, record) belongs.  Among children whose largest key
// equals `key`, the entry goes past every child whose entries for that key
// all have smaller record numbers.
bool find_insert_path(Index& x, const unsigned char* key, long record) {
  x.path.clear();
  uint32_t page = x.header.root;
  for (;;) {
    if (x.path.size() >= kMaxDepth) return false;
    NdxPage* p = load_page(x, page);
    if (!p) return false;
    int n = key_count(p);
    if (is_leaf(x, p)) {
      int slot = entry_slot(x, p, key, record);
      if (slot < n && compare(x, key_of(x, p, slot), key) == 0 && record_of(x, p, slot) == record)
        return false;  // this record already has this key
      x.path.push_back({page, slot});
      return true;
    }
    // Children slot .. equal_end - 1 end with `key`; the entry belongs in the
    // first of them whose last record number is not below its own, found by
    // halving (records usually arrive in order, so the last one is tried first).
    int slot = lower_slot(x, p, key);
    int equal_end = upper_slot(x, p, key);
    if (equal_end > slot) {
      long last = last_record_under(x, child(x, p, equal_end - 1));
      if (last < 0) return false;
      if (last < record) {
        slot = equal_end;
      } else {
        int low = slot, high = equal_end - 1;
        while (low < high) {
          int mid = (low + high) / 2;
          long mid_last = last_record_under(x, child(x, p, mid));
          if (mid_last < 0) return false;
          if (mid_last < record) low = mid + 1;
          else high = mid;
        }
        slot = low;
      }
    }
    x.path.push_back({page, slot});
    page = child(x, p, slot);
  }
}

// Puts an entry into the page at path[level] before slot path[level].slot,
// splitting the page (and its ancestors) when it is full.  A split keeps the
// upper half in the old page and moves the lower half to a new one, so only
// a separator for the new page has to be added to the parent.
bool insert_entry(Index& x, size_t level, uint32_t left_child, long record, const unsigned char* key) {
  const int size = entry_size(x);
  NdxPage* p = load_page(x, x.path[level].page);
  if (!p) return false;
  const int slot = x.path[level].slot;
  const int n = key_count(p);
  const bool leaf = is_leaf(x, p) && left_child == 0;

  unsigned char made[kNdxPageSize] = {};
  ndx_put32(made, left_child);
  ndx_put32(made + 4, leaf ? static_cast<uint32_t>(record) : 0);
  std::memcpy(made + 8, key, x.header.key_length);

  if (n < x.header.keys_per_page) {
    std::memmove(entry(x, p, slot + 1), entry(x, p, slot), (n - slot) * size + (leaf ? 0 : 4));
    std::memcpy(entry(x, p, slot), made, size);
    set_key_count(p, n + 1);
    p->dirty = true;
    return true;
  }

  // All n + 1 entries (and the rightmost pointer) side by side, then halved.
  unsigned char all[2 * kNdxPageSize];
  const int total = n + 1;
  std::memcpy(all, entry(x, p, 0), slot * size);
  std::memcpy(all + slot * size, made, size);
  std::memcpy(all + (slot + 1) * size, entry(x, p, slot), (n - slot) * size + 4);
  const int left_count = total / 2;
  // A leaf's separator is the left half's last key; an interior page gives
  // up its middle entry, whose child becomes the left half's rightmost.
  const int right_start = leaf ? left_count : left_count + 1;
  unsigned char separator[kIndexKeyMax];
  std::memcpy(separator, all + (leaf ? left_count - 1 : left_count) * size + 8, x.header.key_length);

  uint32_t left_number;
  NdxPage* left = new_page(x, &left_number);
  if (!left) return false;
  p = load_page(x, x.path[level].page);  // the cache may have moved nothing, but be exact
  std::memcpy(left->bytes + 4, all, left_count * size + (leaf ? 0 : 4));
  set_key_count(left, left_count);
  std::memset(p->bytes, 0, kNdxPageSize);
  std::memcpy(p->bytes + 4, all + right_start * size, (total - right_start) * size + (leaf ? 0 : 4));
  set_key_count(p, total - right_start);
  p->dirty = true;

  if (level == 0) {  // the root split: a new root above both halves
    uint32_t root_number;
    NdxPage* root = new_page(x, &root_number);
    if (!root) return false;
    ndx_put32(entry(x, root, 0), left_number);
    std::memcpy(key_of(x, root, 0), separator, x.header.key_length);
    ndx_put32(entry(x, root, 1), x.path[0].page);
    set_key_count(root, 1);
    x.header.root = root_number;
    x.header_dirty = true;
    return true;
  }
  return insert_entry(x, level - 1, left_number, 0, separator);
}

// Worst case a split at every level plus a new root: pages needed up front,
// so an index that is full fails before anything changes.
bool room_for_split(const Index& x) { return x.header.total + kMaxDepth + 1 < (1u << 22); }

bool add(Index& x, const Key& key, long record) {
  if (record < 1 || record > static_cast<long>(UINT32_MAX) || !room_for_split(x)) return false;
  if (x.header.unique) {
    if (find_first(x, key.bytes)) {
      NdxPage* leaf = load_page(x, x.path.back().page);
      if (!leaf || compare(x, key_of(x, leaf, x.path.back().slot), key.bytes) == 0) return false;
    }
  }
  if (!find_insert_path(x, key.bytes, record)) return false;
  return insert_entry(x, x.path.size() - 1, 0, record, key.bytes);
}

// ---- Removing ----------------------------------------------------------

// The largest key under path[level]'s page is now `key`: ancestors whose
// separator for it named the old largest key take the new one.
void propagate_largest(Index& x, size_t level, const unsigned char* key) {
  while (level > 0) {
    --level;
    NdxPage* p = load_page(x, x.path[level].page);
    if (!p) return;
    int slot = x.path[level].slot;
    if (slot < key_count(p)) {
      std::memcpy(key_of(x, p, slot), key, x.header.key_length);
      p->dirty = true;
      return;
    }
  }
}

// Takes child path[level].slot out of the interior page at path[level].
bool remove_child(Index& x, size_t level) {
  const int size = entry_size(x);
  NdxPage* p = load_page(x, x.path[level].page);
  if (!p) return false;
  int slot = x.path[level].slot;
  int n = key_count(p);
  if (n == 0) {  // its only child went: the page goes too
    if (level == 0) {
      std::memset(p->bytes, 0, kNdxPageSize);  // an empty root leaf
      p->dirty = true;
      return true;
    }
    return remove_child(x, level - 1);
  }
  if (slot < n) {
    std::memmove(entry(x, p, slot), entry(x, p, slot + 1), (n - slot - 1) * size + 4);
    std::memset(entry(x, p, n - 1) + 4, 0, size);
  } else {
    // The rightmost child goes; the last entry's child takes its place, and
    // that entry's key is the page's new largest.
    unsigned char largest[kIndexKeyMax];
    std::memcpy(largest, key_of(x, p, n - 1), x.header.key_length);
    std::memset(entry(x, p, n - 1) + 4, 0, size);
    propagate_largest(x, level, largest);
  }
  set_key_count(p, n - 1);
  p->dirty = true;
  if (n - 1 > 0) return true;

  // One child left: it takes this page's place.
  uint32_t only = child(x, p, 0);
  if (level == 0) {
    x.header.root = only;
    x.header_dirty = true;
    return true;
  }
  NdxPage* parent = load_page(x, x.path[level - 1].page);
  if (!parent) return false;
  ndx_put32(entry(x, parent, x.path[level - 1].slot), only);
  parent->dirty = true;
  return true;
}

bool remove_current(Index& x) {
  const int size = entry_size(x);
  size_t level = x.path.size() - 1;
  NdxPage* leaf = load_page(x, x.path[level].page);
  if (!leaf) return false;
  int slot = x.path[level].slot;
  int n = key_count(leaf);
  std::memmove(entry(x, leaf, slot), entry(x, leaf, slot + 1), (n - slot - 1) * size);
  std::memset(entry(x, leaf, n - 1), 0, size);
  set_key_count(leaf, n - 1);
  leaf->dirty = true;
  if (n - 1 > 0) {
    if (slot == n - 1) {
      unsigned char largest[kIndexKeyMax];
      std::memcpy(largest, key_of(x, leaf, n - 2), x.header.key_length);
      propagate_largest(x, level, largest);
    }
    return true;
  }
  return level == 0 || remove_child(x, level - 1);
}

// Positions on the entry (key, record); false when there is none.
bool find_exact(Index& x, const Key& key, long record) {
  if (!find_first(x, key.bytes)) return false;
  for (long step = 0; step < kMaxEmptySteps; ++step) {
    NdxPage* leaf = load_page(x, x.path.back().page);
    if (!leaf) return false;
    int slot = x.path.back().slot;
    if (compare(x, key_of(x, leaf, slot), key.bytes) != 0) return false;
    if (record_of(x, leaf, slot) == record) return true;
    ++x.path.back().slot;
    if (!settle_forward(x)) return false;
  }
  return false;
}

bool replace(Index& x, const Key& old_key, const Key& new_key, long record) {
  if (!find_exact(x, old_key, record)) return false;
  if (compare(x, old_key.bytes, new_key.bytes) == 0) return true;
  if (x.header.unique && find_first(x, new_key.bytes)) {
    NdxPage* leaf = load_page(x, x.path.back().page);
    if (!leaf || compare(x, key_of(x, leaf, x.path.back().slot), new_key.bytes) == 0) return false;
  }
  if (!room_for_split(x) || !find_exact(x, old_key, record) || !remove_current(x)) return false;
  return find_insert_path(x, new_key.bytes, record) && insert_entry(x, x.path.size() - 1, 0, record, new_key.bytes);
}

// Runs a change under the index's exclusive lock and writes it out; a change
// that fails half-way is not written.
template <class Change>
int change(int handle, Change&& body) {
  Index* x = index_from_handle(handle);
  if (!x || !tree_ready(*x)) return -1;
  IndexOperationLock lock(*x, true);
  if (!lock.held() || !begin_fresh(*x)) return -1;
  const uint32_t committed_total = x->header.total;
  bool ok = body(*x);
  x->positioned = false;
  x->path.clear();
  if (!ok) {
    drop_changes(*x);
    return -1;
  }
  if (x->mode == TableMode::Shared && (!shadow_changed_pages(*x, committed_total) || !write_changes(*x))) {
    drop_changes(*x);
    return -1;
  }
  return 0;
}

bool numeric_index(int handle, bool numeric) {
  Index* x = index_from_handle(handle);
  return x && x->header.numeric == numeric;
}

int add_entry(int handle, const Key& key, long record) {
  Index& x = *index_from_handle(handle);
  if (x.collecting && collect_entry(x, key.bytes, record)) return 0;
  return change(handle, [&](Index& changed) { return add(changed, key, record); });
}

}  // namespace

int compare_index_keys(const Index& x, const unsigned char* a, const unsigned char* b) { return compare(x, a, b); }

long index_seek(int handle, const char* key, char* key_buffer) {
  if (!key || !numeric_index(handle, false)) return -1;
  return seek(handle, text_key(*index_from_handle(handle), key), key_buffer);
}

long index_seek_number(int handle, double key, char* key_buffer) {
  if (!numeric_index(handle, true)) return -1;
  return seek(handle, number_key(key), key_buffer);
}

long index_top(int handle, char* key_buffer) {
  Index* x = index_from_handle(handle);
  if (!x || !tree_ready(*x)) return -1;
  IndexOperationLock lock(*x, false);
  if (!lock.held() || !begin_fresh(*x)) return -1;
  x->path.clear();
  bool found = descend_leftmost(*x, x->header.root) && settle_forward(*x);
  return finish_move(*x, found, key_buffer);
}

long index_next(int handle, char* key_buffer) {
  Index* x = index_from_handle(handle);
  if (!x || !x->positioned) return -1;
  ++x->path.back().slot;
  return finish_move(*x, settle_forward(*x), key_buffer);
}

long index_prev(int handle, char* key_buffer) {
  Index* x = index_from_handle(handle);
  if (!x || !x->positioned) return -1;
  --x->path.back().slot;
  return finish_move(*x, settle_backward(*x), key_buffer);
}

int index_add_key(int handle, const char* key, long record) {
  if (!key || !numeric_index(handle, false)) return -1;
  return add_entry(handle, text_key(*index_from_handle(handle), key), record);
}

int index_add_number(int handle, double key, long record) {
  if (!numeric_index(handle, true)) return -1;
  return add_entry(handle, number_key(key), record);
}

int index_replace_key(int handle, const char* old_key, const char* new_key, long record) {
  if (!old_key || !new_key || !numeric_index(handle, false)) return -1;
  Index& idx = *index_from_handle(handle);
  Key from = text_key(idx, old_key), to = text_key(idx, new_key);
  return change(handle, [&](Index& x) { return replace(x, from, to, record); });
}

int index_replace_number(int handle, double old_key, double new_key, long record) {
  if (!numeric_index(handle, true)) return -1;
  return change(handle, [&](Index& x) { return replace(x, number_key(old_key), number_key(new_key), record); });
}
