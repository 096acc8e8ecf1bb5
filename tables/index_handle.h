// The state behind an index handle: header, page cache and walk position.
#pragma once

#include <sys/types.h>

#include <array>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tables/ndx_page.h"
#include "tables/tables.h"

struct NdxPage {
  unsigned char bytes[kNdxPageSize];
  bool dirty = false;
};

// Cached pages by number.  A map, not a vector by number: a shared index
// grows with every change (its changes go to new pages), and an operation
// touches a handful of pages, wherever they lie.  A small table by the low bits
// of the number answers most look-ups before the map (every key added or
// sought looks up each page on its path).
class PageCache {
 public:
  using Map = std::unordered_map<uint32_t, std::unique_ptr<NdxPage>>;

  NdxPage* get(uint32_t number) const {
    const Recent& r = recent_[number % kRecent];
    if (r.page && r.number == number) return r.page;
    auto found = map_.find(number);
    if (found == map_.end()) return nullptr;
    recent_[number % kRecent] = {number, found->second.get()};
    return found->second.get();
  }
  NdxPage* put(uint32_t number, std::unique_ptr<NdxPage> page) {
    NdxPage* p = page.get();
    map_[number] = std::move(page);
    recent_[number % kRecent] = {number, p};
    return p;
  }
  void erase(uint32_t number) {
    map_.erase(number);
    recent_[number % kRecent] = {};
  }
  template <class Pred>
  void erase_if(Pred pred) {
    std::erase_if(map_, pred);
    forget_recent();
  }
  void clear() {
    map_.clear();
    forget_recent();
  }
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }

 private:
  static constexpr size_t kRecent = 1024;
  struct Recent {
    uint32_t number = 0;
    NdxPage* page = nullptr;
  };
  void forget_recent() { recent_.fill({}); }

  Map map_;
  mutable std::array<Recent, kRecent> recent_{};
};

struct PathStep {
  uint32_t page;
  int slot;  // entry in a leaf; child (0..n) in an interior page
};

// What fstat says about the file: when it is unchanged, cached pages are too.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified = {};
  timespec changed = {};
};

struct Index {
  int fd = -1;
  TableMode mode = TableMode::Shared;
  NdxHeader header;
  bool header_dirty = false;
  bool in_operation_lock = false;  // shared mode: a lock covers the whole operation
  bool changing = false;           // shared mode: inside a change, pages are read one at a time
  uint32_t file_pages = 0;         // pages the file held when last looked at
  PageCache pages;
  FileStamp stamp;                 // shared mode: the file the cache came from
  bool cache_trusted = false;      // shared mode: the cache may outlive this operation
  std::vector<PathStep> path;  // root to leaf; valid when positioned
  bool positioned = false;
  // Bulk mode on an index that was empty when opened: added entries wait
  // here, in the order they came, and the tree is built from them in one go
  // (index_bulk.cpp).
  bool collecting = false;
  std::vector<unsigned char> pending_keys;  // key_length bytes per entry
  std::vector<uint32_t> pending_records;
};

Index* index_from_handle(int handle);

// Key order: bytewise over the key length, or as doubles for a numeric index.
int compare_index_keys(const Index& x, const unsigned char* a, const unsigned char* b);

// Bulk mode: whether the index just opened is empty, so that added entries
// may be collected and built into a tree at once.
bool can_collect(Index& x);

// Keeps (key, record) for the build; false when it cannot be kept, as for a
// record number not above the last one (the entry then goes in one at a time).
bool collect_entry(Index& x, const unsigned char* key, long record);

// Builds the collected entries into the tree in the page cache: full leaves in
// key then record order, the levels above them, the new root in the header.
// After it the index takes entries one at a time.  False when the index has no
// room for them.
bool build_collected(Index& x);

// The page, read from the file when not cached; null for a page outside the
// index or one whose key count cannot be right.
NdxPage* load_page(Index& x, uint32_t page);

// The cached page, or null.
NdxPage* cached_page(const Index& x, uint32_t page);

// A new zeroed page at the end of the index; null when the index is full.
NdxPage* new_page(Index& x, uint32_t* number);

// Shared mode: makes sure the operation sees what other processes wrote.  The
// cache is kept while the file is unchanged since it was read (and was not
// written so recently that a change within the same timestamp could hide);
// otherwise the pages are forgotten and the header is read again.  No-op in
// bulk mode.
bool begin_fresh(Index& x);

// Shared mode: gives every changed page that readers can reach a free page at
// the end of the file (and its ancestors, whose pointers change), so that
// write_changes() writes nothing over pages of the index as committed, whose
// page count was `committed_total` (index_shadow.cpp).
bool shadow_changed_pages(Index& x, uint32_t committed_total);

// Writes changed pages, then the header (and, in shared mode, flushes the
// pages before the header and the header after them).
bool write_changes(Index& x);

// Forgets changes not yet written (after a failed operation).
void drop_changes(Index& x);

// Locks the header page for a whole operation (shared mode only).
class IndexOperationLock {
 public:
  IndexOperationLock(Index& x, bool exclusive);
  ~IndexOperationLock();
  bool held() const { return held_; }

 private:
  Index& x_;
  bool held_ = false;
  bool taken_ = false;
};
