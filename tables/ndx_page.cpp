/*
 * Converts between an NDX header page and NdxHeader. parse_ndx_header reads little-endian fields
 * at fixed offsets and rejects headers that describe no usable tree, and build_ndx_header writes
 * the same fields back into a zeroed page.
 */
#include "tables/ndx_page.h"

#include "tables/tables.h"

namespace {
uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
}  // namespace

bool parse_ndx_header(const unsigned char* page, NdxHeader* h) {
  h->root = ndx_get32(page);
  h->total = ndx_get32(page + 4);
  h->key_length = get16(page + 12);
  h->keys_per_page = get16(page + 14);
  h->numeric = get16(page + 16) != 0;
  h->entry_size = get16(page + 18);
  h->unique = page[23] != 0;
  if (h->key_length < 1 || h->key_length > kIndexKeyMax) return false;
  if (h->numeric && h->key_length != 8) return false;
  // Capping entry_size at 504 keeps ndx_max_keys at least 1, and the lower bound leaves room for
  // child pointer, record number and key.
  if (h->entry_size < h->key_length + 8 || h->entry_size > kNdxPageSize - 8) return false;
  int most = ndx_max_keys(h->entry_size);
  // An out-of-range count is replaced, not rejected: entry_size 16 gives (512 - 8) / 16 = 31 keys.
  if (h->keys_per_page < 1 || h->keys_per_page > most) h->keys_per_page = most;
  // Page 0 is the header, so a usable root lies in 1..total-1.
  if (h->root < 1 || h->root >= h->total) return false;
  size_t n = strnlen(reinterpret_cast<const char*>(page + 24), kIndexExpressionMax);
  std::memcpy(h->expression, page + 24, n);
  h->expression[n] = '\0';
  return true;
}

void build_ndx_header(const NdxHeader& h, unsigned char* page) {
  // Bytes never written below, such as 8..11 and 20..22, stay zero.
  std::memset(page, 0, kNdxPageSize);
  ndx_put32(page, h.root);
  ndx_put32(page + 4, h.total);
  put16(page + 12, h.key_length);
  put16(page + 14, h.keys_per_page);
  put16(page + 16, h.numeric ? 1 : 0);
  put16(page + 18, h.entry_size);
  page[23] = h.unique ? 1 : 0;
  std::memcpy(page + 24, h.expression, strnlen(h.expression, kIndexExpressionMax));
}
