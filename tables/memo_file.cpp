// Memo texts in the .DBT file: each memo starts on a block boundary and ends
// with two end marks; blocks are never reused.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/file_lock.h"
#include "tables/table_handle.h"

namespace {

constexpr char kMemoEnd = 0x1A;

// The memo as stored: text, two end marks, zeros to the end of the last block.
std::string memo_blocks(const char* text, size_t length) {
  size_t blocks = (length + 2 + kMemoBlockSize - 1) / kMemoBlockSize;
  std::string bytes(blocks * kMemoBlockSize, '\0');
  std::memcpy(bytes.data(), text, length);
  bytes[length] = kMemoEnd;
  bytes[length + 1] = kMemoEnd;
  return bytes;
}

uint32_t blocks_in_file(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<uint32_t>((st.st_size + kMemoBlockSize - 1) / kMemoBlockSize);
}

// Shared mode: the next free block is read and advanced under a lock on the
// memo file's header, so memos written by two processes never overlap.
long append_shared(MemoFile& m, const std::string& bytes) {
  if (!lock_waiting(m.fd, 0, kMemoBlockSize)) return -1;
  long block = -1;
  unsigned char head[4];
  if (read_exact(m.fd, head, sizeof head, 0)) {
    uint32_t first = std::max<uint32_t>({get_le32(head), blocks_in_file(m.fd), 1});
    uint32_t next = first + static_cast<uint32_t>(bytes.size() / kMemoBlockSize);
    put_le32(head, next);
    if (write_exact(m.fd, bytes.data(), bytes.size(), static_cast<off_t>(first) * kMemoBlockSize) &&
        ::fdatasync(m.fd) == 0 && write_exact(m.fd, head, sizeof head, 0) && ::fdatasync(m.fd) == 0) {
      block = first;
      m.next_free = next;
    }
  }
  unlock_range(m.fd, 0, kMemoBlockSize);
  return block;
}

long append_bulk(MemoFile& m, const char* text, size_t length) {
  if (m.pending.empty()) {
    m.pending_first = m.next_free;
    m.pending.reserve(kBulkFlushBytes + kMemoBlockSize);
  }
  size_t blocks = (length + 2 + kMemoBlockSize - 1) / kMemoBlockSize;
  size_t at = m.pending.size();
  m.pending.resize(at + blocks * kMemoBlockSize);  // zeros to the end of the last block
  std::memcpy(m.pending.data() + at, text, length);
  m.pending[at + length] = kMemoEnd;
  m.pending[at + length + 1] = kMemoEnd;
  long block = m.next_free;
  m.next_free += static_cast<uint32_t>(blocks);
  m.dirty = true;
  return block;
}

}  // namespace

bool flush_pending_memos(Table& t) {
  MemoFile& m = t.memo;
  if (m.pending.empty()) return true;
  if (!write_exact(m.fd, m.pending.data(), m.pending.size(), static_cast<off_t>(m.pending_first) * kMemoBlockSize))
    return false;
  m.pending.clear();
  return true;
}

long memo_read(int handle, long block, char* buffer, size_t buffer_size) {
  Table* t = table_from_handle(handle);
  if (!t || !buffer || buffer_size == 0 || block < 0) return -1;
  buffer[0] = '\0';
  if (block == 0) return 0;  // no memo
  MemoFile& m = t->memo;
  if (m.fd < 0) return -1;
  size_t limit = std::min<size_t>(kMemoTextMax, buffer_size - 1);
  size_t got = 0;
  if (!m.pending.empty() && block >= m.pending_first) {  // bulk: not written yet
    size_t start = static_cast<size_t>(block - m.pending_first) * kMemoBlockSize;
    if (start >= m.pending.size()) return -1;
    got = std::min(limit, m.pending.size() - start);
    std::memcpy(buffer, m.pending.data() + start, got);
  } else {
    if (static_cast<uint64_t>(block) >= blocks_in_file(m.fd)) return -1;
    ssize_t n = read_some(m.fd, buffer, limit, static_cast<off_t>(block) * kMemoBlockSize);
    if (n < 0) return -1;
    got = static_cast<size_t>(n);
  }
  // A memo without its end mark gives what the file holds.
  const void* end = std::memchr(buffer, kMemoEnd, got);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) : got;
  buffer[length] = '\0';
  return static_cast<long>(length);
}

int memo_write(int handle, void* block_slot, const char* text) {
  Table* t = table_from_handle(handle);
  if (!t || !block_slot || !text || t->memo.fd < 0) return -1;
  size_t length = std::strlen(text);
  if (const void* mark = std::memchr(text, kMemoEnd, length)) length = static_cast<const char*>(mark) - text;
  if (length == 0) return 0;  // an empty memo is no memo
  long block;
  if (t->mode == TableMode::Bulk) {
    block = append_bulk(t->memo, text, length);
    if (t->memo.pending.size() >= kBulkFlushBytes && !flush_pending_memos(*t)) return -1;
  } else {
    block = append_shared(t->memo, memo_blocks(text, length));
  }
  if (block < 0 || block > INT32_MAX) return -1;
  int32_t value = static_cast<int32_t>(block);
  std::memcpy(block_slot, &value, sizeof value);
  return 0;
}
