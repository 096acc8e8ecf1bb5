// The pages of a dBASE III PLUS index (.NDX), as bytes.
//
// Page 0 is the header; every other page is a node: a 4-byte key count n,
// then n entries of `entry_size` bytes (left child page, record number, key),
// and in interior pages one more child pointer after the last entry, the
// rightmost.  The pointer of child i (0..n) is therefore always at 4 + i x
// entry_size.  Interior entry i's key is the largest key under child i.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int kNdxPageSize = 512;

struct NdxHeader {
  uint32_t root = 0;
  uint32_t total = 0;     // pages in the file, the header included
  int key_length = 0;
  int keys_per_page = 0;  // what the header says; at most max_keys()
  bool numeric = false;
  int entry_size = 0;
  bool unique = false;
  char expression[129] = {};
};

// Reads and checks a header page.  False when it describes no usable index.
bool parse_ndx_header(const unsigned char* page, NdxHeader* header);

// A header page for a new index (root page 1, two pages).
void build_ndx_header(const NdxHeader& header, unsigned char* page);

// The most keys a node may hold: interior nodes need room for the rightmost pointer.
inline int ndx_max_keys(int entry_size) { return (kNdxPageSize - 8) / entry_size; }

inline uint32_t ndx_get32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void ndx_put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
