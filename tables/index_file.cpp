// Index handles: creating, opening and closing .NDX files, and their pages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "platform/file_lock.h"
#include "tables/index_handle.h"
#include "tables/table_handle.h"

namespace {

// A file this size is far beyond any catalog; it keeps page numbers in range.
constexpr uint32_t kMaxPages = 1u << 22;
// A missing page brings its neighbours along: one read instead of many.
constexpr uint32_t kReadAheadPages = 64;
// File timestamps advance in coarse steps; a file changed more recently than
// this may change again without its timestamp moving.
constexpr long kTimestampSlackNs = 100 * 1000000L;

// Each handle is its slot here plus one; closing a handle nulls its slot, and add_index hands out
// that slot again.
std::vector<std::unique_ptr<Index>> g_indexes;

// Takes the lowest free slot, otherwise appends. For example, with slots [A, null, B] the new
// index goes into slot 1 and gets handle 2.
int add_index(std::unique_ptr<Index> x) {
  for (size_t i = 0; i < g_indexes.size(); ++i) {
    if (!g_indexes[i]) {
      g_indexes[i] = std::move(x);
      return static_cast<int>(i) + 1;
    }
  }
  g_indexes.push_back(std::move(x));
  return static_cast<int>(g_indexes.size());
}

// When fstat fails the stamp keeps size -1, which same_stamp never matches and begin_fresh never
// trusts.
FileStamp stamp_of(int fd) {
  FileStamp s;
  struct stat st;
  if (::fstat(fd, &st) != 0) return s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modified = st.st_mtim;
  s.changed = st.st_ctim;
  return s;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Requires a.size >= 0, so that a failed fstat never passes as unchanged, and compares both the
// modification and status-change times.
bool same_stamp(const FileStamp& a, const FileStamp& b) {
  return a.size >= 0 && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         same_time(a.modified, b.modified) && same_time(a.changed, b.changed);
}

bool settled(const FileStamp& s) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds since the status change. For example, a change 50 ms ago gives 50,000,000, which
  // is not above the 100 ms slack, so the cache is not trusted beyond this operation.
  long long age = (now.tv_sec - s.changed.tv_sec) * 1000000000LL + (now.tv_nsec - s.changed.tv_nsec);
  return age > kTimestampSlackNs;
}

// On failure x.header is left as it was; a total over kMaxPages counts as failure.
bool read_header(Index& x) {
  unsigned char page[kNdxPageSize];
  if (!read_exact(x.fd, page, sizeof page, 0)) return false;
  NdxHeader h;
  if (!parse_ndx_header(page, &h) || h.total > kMaxPages) return false;
  x.header = h;
  return true;
}

}  // namespace

Index* index_from_handle(int handle) {
  // Handles start at 1; a closed slot also yields null.
  if (handle < 1 || handle > static_cast<int>(g_indexes.size())) return nullptr;
  return g_indexes[handle - 1].get();
}

IndexOperationLock::IndexOperationLock(Index& x, bool exclusive) : x_(x) {
  // In bulk mode, or inside a lock already held on this index, nothing is locked: held() reports
  // true, but the destructor releases nothing.
  if (x.mode == TableMode::Bulk || x.in_operation_lock) {
    held_ = true;
    return;
  }
  // An exclusive lock also sets `changing`, so that load_page reads one page at a time for the
  // rest of the operation.
  held_ = taken_ = lock_waiting(x.fd, 0, kNdxPageSize, exclusive);
  if (taken_) {
    x.in_operation_lock = true;
    x.changing = exclusive;
  }
}

IndexOperationLock::~IndexOperationLock() {
  // Only the lock that actually took the range clears the flags and unlocks it, so an inner lock
  // leaves the outer one in place.
  if (!taken_) return;
  x_.in_operation_lock = false;
  x_.changing = false;
  unlock_range(x_.fd, 0, kNdxPageSize);
}

// A node page is believable when its key count fits it.
bool plausible(const Index& x, const unsigned char* bytes) {
  uint32_t keys = ndx_get32(bytes);
  bool leaf = ndx_get32(bytes + 4) == 0;
  // A leaf's keys share the page with the 4-byte count; an interior page also loses 4 bytes to its
  // rightmost child pointer. A zero child pointer in the first entry marks a leaf.
  return keys <= static_cast<uint32_t>((kNdxPageSize - (leaf ? 4 : 8)) / x.header.entry_size);
}

NdxPage* load_page(Index& x, uint32_t number) {
  // Page 0 is the header, so valid node numbers run from 1 to below header.total.
  if (number == 0 || number >= x.header.total) return nullptr;
  if (NdxPage* page = cached_page(x, number)) return page;
  // An uncached page past the file's known length has never been written, so there is nothing to
  // read.
  if (number >= x.file_pages) return nullptr;

  // A change reads only the few pages on its path, and its cache rarely
  // survives it, so it reads no more than it needs.
  uint32_t ahead = x.changing ? 1 : kReadAheadPages;
  // For example, page 10 with header total 30 and 40 file pages gives end 30, a read of 20 pages.
  uint32_t end = std::min({number + ahead, x.header.total, x.file_pages});
  std::string run(static_cast<size_t>(end - number) * kNdxPageSize, '\0');
  ssize_t got;
  if (x.mode == TableMode::Shared && !x.in_operation_lock) {
    // A page read half-way through another process's write would be torn.
    IndexOperationLock lock(x, false);
    // When the shared lock cannot be taken, got is -1 and the page comes back null.
    got = lock.held() ? read_some(x.fd, run.data(), run.size(), static_cast<off_t>(number) * kNdxPageSize) : -1;
  } else {
    got = read_some(x.fd, run.data(), run.size(), static_cast<off_t>(number) * kNdxPageSize);
  }
  if (got < kNdxPageSize) return nullptr;
  // Only whole pages from a short read are kept.
  end = number + static_cast<uint32_t>(got / kNdxPageSize);
  for (uint32_t n = number; n < end; ++n) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(run.data()) + static_cast<size_t>(n - number) * kNdxPageSize;
    if (cached_page(x, n) || !plausible(x, bytes)) continue;  // never replace a page changed here
    auto page = std::make_unique<NdxPage>();
    std::memcpy(page->bytes, bytes, kNdxPageSize);
    x.pages.put(n, std::move(page));
  }
  // Null when the requested page failed plausible().
  return cached_page(x, number);
}

NdxPage* cached_page(const Index& x, uint32_t page) {
  return x.pages.get(page);
}

NdxPage* new_page(Index& x, uint32_t* number) {
  if (x.header.total >= kMaxPages) return nullptr;
  *number = x.header.total++;
  x.header_dirty = true;
  NdxPage* page = x.pages.put(*number, std::make_unique<NdxPage>());
  std::memset(page->bytes, 0, kNdxPageSize);
  page->dirty = true;
  return page;
}

bool begin_fresh(Index& x) {
  // Bulk mode never rereads: this process is taken to be the file's only writer.
  if (x.mode == TableMode::Bulk) return true;
  FileStamp now = stamp_of(x.fd);
  if (x.cache_trusted && same_stamp(now, x.stamp)) return true;
  x.pages.clear();
  // The walk path names pages that may have changed, so the position is dropped with them.
  x.positioned = false;
  x.stamp = now;
  x.cache_trusted = now.size >= 0 && settled(now);
  x.file_pages = static_cast<uint32_t>(std::min<off_t>(now.size / kNdxPageSize, kMaxPages));
  return read_header(x);
}

bool write_changes(Index& x) {
  std::vector<uint32_t> dirty;
  for (const auto& [number, page] : x.pages)
    if (page->dirty) dirty.push_back(number);
  std::sort(dirty.begin(), dirty.end());
  // Runs of consecutive pages go out in one write each.
  std::string run;
  bool ok = true;
  // Dirty numbers are sorted, so a run is contiguous. For example, [3,4,5,9] goes out as one write
  // of three pages at offset 3 pages, then one write of page 9.
  for (size_t i = 0; i < dirty.size() && ok;) {
    size_t j = i;
    run.clear();
    while (j < dirty.size() && dirty[j] == dirty[i] + (j - i)) {
      NdxPage* page = x.pages.get(dirty[j]);
      run.append(reinterpret_cast<const char*>(page->bytes), kNdxPageSize);
      page->dirty = false;
      ++j;
    }
    ok = write_exact(x.fd, run.data(), run.size(), static_cast<off_t>(dirty[i]) * kNdxPageSize);
    i = j;
  }
  // The header makes the pages part of the index: they are on disk first
  // (for a bulk-built index too, so that a crash leaves the old tree whole).
  if (ok && x.header_dirty && (x.mode == TableMode::Shared || !dirty.empty())) ok = ::fdatasync(x.fd) == 0;
  if (ok && x.header_dirty) {
    // Only root and total are rewritten; the rest of the header never changes after creation.
    unsigned char head[8];
    ndx_put32(head, x.header.root);
    ndx_put32(head + 4, x.header.total);
    ok = write_exact(x.fd, head, sizeof head, 0);
    x.header_dirty = false;
  }
  if (ok && x.mode == TableMode::Shared) ok = ::fdatasync(x.fd) == 0;
  x.cache_trusted = false;  // our own write is as recent as any other
  return ok;
}

void drop_changes(Index& x) {
  // Bulk-mode changes are kept, because a bulk index is only written when it is closed.
  if (x.mode == TableMode::Bulk) return;
  x.pages.clear();
  x.cache_trusted = false;
  x.header_dirty = false;
  x.positioned = false;
  // Clearing the cache discards the dirty pages; the header is then read back as committed.
  read_header(x);
}

int index_create(const char* name, int key_length, char key_type, int duplicates, const char* expression) {
  if (!name || !*name || !expression) return -1;
  NdxHeader h;
  // Lowercase types are accepted. N and D keys are stored as 8-byte numbers whatever key_length
  // was passed.
  char type = key_type >= 'a' && key_type <= 'z' ? static_cast<char>(key_type - 'a' + 'A') : key_type;
  if (type == 'N' || type == 'D') {
    h.numeric = true;
    key_length = 8;
  } else if (type != 'C' || key_length < 1 || key_length > kIndexKeyMax) {
    return -1;
  }
  size_t expression_length = std::strlen(expression);
  if (expression_length > static_cast<size_t>(kIndexExpressionMax)) return -1;
  h.root = 1;
  h.total = 2;
  h.key_length = key_length;
  // Key plus 8 bytes of pointers, rounded up to a multiple of 4. For example, key length 10 gives
  // (10+8+3)/4*4 = 20.
  h.entry_size = (key_length + 8 + 3) / 4 * 4;
  h.keys_per_page = ndx_max_keys(h.entry_size);
  h.unique = duplicates == 0;
  std::memcpy(h.expression, expression, expression_length);
  std::string bytes(2 * kNdxPageSize, '\0');  // the header and an empty root leaf
  build_ndx_header(h, reinterpret_cast<unsigned char*>(bytes.data()));
  return replace_file_atomically(std::string(name) + ".NDX", bytes) ? 0 : -1;
}

int index_open(const char* name, TableMode mode) {
  if (!name || !*name) return -1;
  std::string path = dos_path(std::string(name) + ".NDX");
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // Falls back to read-only when the file cannot be opened for writing.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  auto x = std::make_unique<Index>();
  x->fd = fd;
  x->mode = mode;
  struct stat st;
  // When fstat fails, file_pages stays 0, and load_page then reads nothing from disk.
  if (::fstat(fd, &st) == 0) x->file_pages = static_cast<uint32_t>(std::min<off_t>(st.st_size / kNdxPageSize, kMaxPages));
  if (!read_header(*x)) {
    ::close(fd);
    return -1;
  }
  // Whether entries are collected is decided only here, from the root leaf as it was on opening.
  x->collecting = can_collect(*x);
  return add_index(std::move(x));
}

// Only shared handles can be opened again. The copy gets its own descriptor, the header and the
// file length, but no cached pages.
int index_open_again(int handle) {
  Index* x = index_from_handle(handle);
  if (!x || x->mode != TableMode::Shared) return -1;
  auto again = std::make_unique<Index>();
  again->fd = reopen_descriptor(x->fd);
  if (again->fd < 0) return -1;
  again->header = x->header;
  again->file_pages = x->file_pages;
  return add_index(std::move(again));
}

int index_close(int handle) {
  Index* x = index_from_handle(handle);
  if (!x) return -1;
  bool ok = true;
  // Only bulk mode writes anything here: pending entries are built into a tree, then every change
  // is written and synced. Shared handles have already written their changes operation by
  // operation.
  if (x->mode == TableMode::Bulk) {
    if (x->collecting) ok = build_collected(*x);
    bool changed = x->header_dirty ||
                   std::any_of(x->pages.begin(), x->pages.end(), [](auto& p) { return p.second->dirty; });
    // All of the file, as a bulk-built table (table_close) is flushed.
    ok = ok && write_changes(*x) && (!changed || ::fsync(x->fd) == 0);
  }
  ::close(x->fd);
  // Resetting the slot frees the Index and makes the handle reusable.
  g_indexes[handle - 1].reset();
  return ok ? 0 : -1;
}

int index_key_length(int handle) {
  Index* x = index_from_handle(handle);
  return x ? x->header.key_length : -1;
}

char index_key_type(int handle) {
  Index* x = index_from_handle(handle);
  return x ? (x->header.numeric ? 'N' : 'C') : 0;
}

int index_is_unique(int handle) {
  Index* x = index_from_handle(handle);
  return x ? (x->header.unique ? 1 : 0) : -1;
}

int index_expression(int handle, char* buffer) {
  Index* x = index_from_handle(handle);
  if (!x || !buffer) return -1;
  // Copies the whole expression field, so the buffer must hold sizeof header.expression bytes.
  std::memcpy(buffer, x->header.expression, sizeof x->header.expression);
  return 0;
}
