#include "tables/dbf_layout.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "tables/day_number.h"

namespace {

constexpr int kMaxRecordLength = 4000;  // the most dBASE III PLUS accepts
constexpr int kMaxNumericLength = 19;
constexpr int kMaxCharLength = 254;

uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

long struct_bytes(char kind, int length) {
  switch (kind) {
    case 'N': return sizeof(double);
    case 'D':
    case 'M': return sizeof(int32_t);
    case 'L': return 1;
    default: return length + 1;
  }
}

// How a stored field type is copied; types of later dBASE versions, and
// fields whose length does not match their type, are copied as text.
char kind_of(char type, int length) {
  switch (type) {
    case 'N':
    case 'F': return 'N';
    case 'D': return length == 8 ? 'D' : 'C';
    case 'L': return length == 1 ? 'L' : 'C';
    case 'M': return length == 10 ? 'M' : 'C';
    default: return 'C';
  }
}

void place_fields(DbfLayout* layout) {
  int record_offset = 1;
  long struct_offset = 0;
  layout->has_memo_field = false;
  for (DbfField& f : layout->fields) {
    f.kind = kind_of(f.type, f.length);
    f.record_offset = record_offset;
    f.struct_offset = struct_offset;
    record_offset += f.length;
    struct_offset += struct_bytes(f.kind, f.length);
    if (f.kind == 'M') layout->has_memo_field = true;
  }
  layout->struct_size = struct_offset;
}

const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A numeric field's text as a double; blanks or no number give 0.  Short
// values (up to 15 digits) take an exact shortcut: an integer below 2^53
// divided by an exact power of ten is correctly rounded, as strtod would be.
// The first byte at or after `start` that is not a blank.  Fixed-width
// numbers stand right-justified, so blanks fill most of a numeric field: they
// are passed eight at a time (the lowest differing byte of a little-endian
// word is the first in the field).
static_assert(std::endian::native == std::endian::little);
int skip_blanks(const unsigned char* p, int start, int end) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020ULL;
  for (; start + 8 <= end; start += 8) {
    uint64_t word;
    std::memcpy(&word, p + start, sizeof word);
    if (uint64_t differ = word ^ kEightBlanks) return start + std::countr_zero(differ) / 8;
  }
  while (start < end && p[start] == ' ') ++start;
  return start;
}

double parse_number(const unsigned char* p, int length) {
  int end = length;
  int start = skip_blanks(p, 0, end);
  while (end > start && (p[end - 1] == ' ' || p[end - 1] == '\0')) --end;
  if (start == end) return 0;

  int i = start;
  bool negative = false;
  if (p[i] == '-' || p[i] == '+') negative = p[i++] == '-';
  uint64_t mantissa = 0;
  int digits = 0, fraction_digits = 0;
  bool point = false, plain = true;
  for (; i < end; ++i) {
    if (is_digit(static_cast<char>(p[i]))) {
      mantissa = mantissa * 10 + (p[i] - '0');
      ++digits;
      if (point) ++fraction_digits;
    } else if (p[i] == '.' && !point) {
      point = true;
    } else {
      plain = false;
      break;
    }
  }
  if (plain && digits > 0 && digits <= 15) {
    double v = static_cast<double>(mantissa) / kPowersOfTen[fraction_digits];
    return negative ? -v : v;
  }
  const char* first = reinterpret_cast<const char*>(p + start);
  if (*first == '+') ++first;
  double v = 0;
  auto result = std::from_chars(first, reinterpret_cast<const char*>(p + end), v);
  return result.ec == std::errc() ? v : 0;
}

// The block number of a memo field; blanks or garbage give 0 (no memo).
int32_t parse_block(const unsigned char* p, int length) {
  int i = skip_blanks(p, 0, length);
  int64_t value = 0;
  int digits = 0;
  for (; i < length && is_digit(static_cast<char>(p[i])); ++i, ++digits) {
    value = value * 10 + (p[i] - '0');
    if (value > INT32_MAX) return 0;
  }
  for (; i < length; ++i)
    if (p[i] != ' ' && p[i] != '\0') return 0;
  return static_cast<int32_t>(value);
}

const uint64_t kPowersOfTenInt[] = {1ULL,
                                     10ULL,
                                     100ULL,
                                     1000ULL,
                                     10000ULL,
                                     100000ULL,
                                     1000000ULL,
                                     10000000ULL,
                                     100000000ULL,
                                     1000000000ULL,
                                     10000000000ULL,
                                     100000000000ULL,
                                     1000000000000ULL,
                                     10000000000000ULL,
                                     100000000000000ULL,
                                     1000000000000000ULL};

// v x 10^decimals rounded to an integer exactly as printf rounds: on the exact
// binary value, halves to even.  False when the shortcut does not apply
// (large values, many decimals), and the general formatter must do it.
bool scaled_exactly(double v, int decimals, uint64_t* out) {
  if (decimals > 15) return false;
  int exponent;
  double fraction = std::frexp(std::fabs(v), &exponent);  // v = fraction x 2^exponent
  if (fraction == 0) {
    *out = 0;
    return true;
  }
  // v = mantissa x 2^shift with a 53-bit integer mantissa.
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int shift = exponent - 53;
  if (shift >= 0) return false;  // 2^52 and above: leave to the general formatter
  unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * kPowersOfTenInt[decimals];
  int right = -shift;
  if (right >= 120) {  // far below one unit of the last decimal
    *out = 0;
    return true;
  }
  unsigned __int128 quotient = product >> right;
  unsigned __int128 remainder = product - (quotient << right);
  unsigned __int128 half = static_cast<unsigned __int128>(1) << (right - 1);
  if (remainder > half || (remainder == half && (quotient & 1))) ++quotient;
  if (quotient >= static_cast<unsigned __int128>(10000000000000000000ULL)) return false;
  *out = static_cast<uint64_t>(quotient);
  return true;
}

// Right-aligned in `length` characters with the field's decimals, as
// "%*.*lf" writes it.  False when the number does not fit.
bool format_number(double v, int length, int decimals, unsigned char* out) {
  if (!std::isfinite(v)) return false;
  char text[352];  // the longest fixed form of a double with up to 15 decimals
  int n;
  uint64_t scaled;
  if (scaled_exactly(v, decimals, &scaled)) {
    // Digits from the right: the decimals, the point, then the whole part.
    char* end = text + sizeof text;
    char* p = end;
    for (int i = 0; i < decimals; ++i, scaled /= 10) *--p = static_cast<char>('0' + scaled % 10);
    if (decimals > 0) *--p = '.';
    do {
      *--p = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    } while (scaled > 0);
    if (std::signbit(v)) *--p = '-';  // printf keeps the sign of -0.0 and of tiny negatives
    n = static_cast<int>(end - p);
    std::memmove(text, p, n);
  } else {
    auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return false;
    n = static_cast<int>(result.ptr - text);
  }
  if (n > length) return false;
  std::memset(out, ' ', length - n);
  std::memcpy(out + (length - n), text, n);
  return true;
}

void format_block(int32_t block, unsigned char* out) {
  std::memset(out, ' ', 10);
  if (block <= 0) return;
  for (int i = 9; block > 0 && i >= 0; --i, block /= 10) out[i] = static_cast<unsigned char>('0' + block % 10);
}

// Copies a short field with fixed-size moves the compiler keeps inline (two
// overlapping ones cover any length in between); the catalog's text fields
// are 1 to 35 characters, and a library call for each costs more than the copy.
inline void copy_text(unsigned char* to, const unsigned char* from, int n) {
  if (n >= 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n < 4) {
    for (int i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace

bool parse_dbf_header(const unsigned char* bytes, size_t size, DbfLayout* layout) {
  if (size < kDbfHeaderSize) return false;
  if ((bytes[0] & 0x07) != 0x03) return false;  // not a dBASE III or IV table
  layout->version = bytes[0];
  layout->count = get32(bytes + 4);
  layout->header_length = get16(bytes + 8);
  layout->record_length = get16(bytes + 10);
  layout->fields.clear();

  size_t limit = std::min<size_t>(size, layout->header_length);
  size_t pos = kDbfHeaderSize;
  while (pos + kDbfDescriptorSize <= limit && bytes[pos] != kDbfHeaderEnd) {
    const unsigned char* d = bytes + pos;
    DbfField f{};
    std::memcpy(f.name, d, kFieldNameMax);
    f.name[kFieldNameMax] = '\0';
    f.type = static_cast<char>(d[11]);
    f.length = d[16];
    f.decimals = d[17];
    if (f.length == 0) return false;
    layout->fields.push_back(f);
    pos += kDbfDescriptorSize;
  }
  // A file cut inside the descriptors would give a table with fewer fields.
  bool terminated = pos < size && bytes[pos] == kDbfHeaderEnd;
  if (!terminated && size < static_cast<size_t>(layout->header_length)) return false;
  if (layout->fields.empty()) return false;
  // Records must not overlap the descriptors.
  if (layout->header_length < kDbfHeaderSize + kDbfDescriptorSize * static_cast<int>(layout->fields.size()) + 1)
    return false;
  place_fields(layout);
  const DbfField& last = layout->fields.back();
  return layout->record_length >= last.record_offset + last.length;
}

bool layout_from_definitions(int field_count, const FieldDef* defs, DbfLayout* layout) {
  if (!defs || field_count < 1 || field_count > kMaxFields) return false;
  layout->fields.clear();
  for (int i = 0; i < field_count; ++i) {
    const FieldDef& d = defs[i];
    DbfField f{};
    size_t name_length = strnlen(d.name, sizeof d.name);
    if (name_length == 0 || name_length > kFieldNameMax || !is_letter(d.name[0])) return false;
    for (size_t k = 0; k < name_length; ++k) {
      char c = d.name[k];
      if (!is_letter(c) && !is_digit(c) && c != '_') return false;
      f.name[k] = upper(c);
    }
    f.type = upper(d.type);
    f.length = d.length;
    f.decimals = 0;
    switch (f.type) {
      case 'C':
        if (f.length < 1 || f.length > kMaxCharLength) return false;
        break;
      case 'N':
        f.decimals = d.decimals;
        if (f.length < 1 || f.length > kMaxNumericLength) return false;
        if (f.decimals > 0 && f.decimals > f.length - 2) return false;
        break;
      case 'D': f.length = 8; break;
      case 'L': f.length = 1; break;
      case 'M': f.length = 10; break;
      default: return false;
    }
    layout->fields.push_back(f);
  }
  place_fields(layout);
  const DbfField& last = layout->fields.back();
  layout->record_length = last.record_offset + last.length;
  if (layout->record_length > kMaxRecordLength) return false;
  layout->header_length = kDbfHeaderSize + kDbfDescriptorSize * field_count + 1;
  layout->version = layout->has_memo_field ? kDbfVersionWithMemo : kDbfVersion;
  layout->count = 0;
  return true;
}

void header_date_today(unsigned char out[3]) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  out[0] = static_cast<unsigned char>(local.tm_year);  // years since 1900, mod 256
  out[1] = static_cast<unsigned char>(local.tm_mon + 1);
  out[2] = static_cast<unsigned char>(local.tm_mday);
}

std::string build_dbf_header(const DbfLayout& layout, uint32_t count) {
  std::string header(layout.header_length, '\0');
  auto* h = reinterpret_cast<unsigned char*>(header.data());
  h[0] = layout.version;
  header_date_today(h + 1);
  put32(h + 4, count);
  put16(h + 8, layout.header_length);
  put16(h + 10, layout.record_length);
  unsigned char* d = h + kDbfHeaderSize;
  for (const DbfField& f : layout.fields) {
    std::memcpy(d, f.name, strnlen(f.name, kFieldNameMax));
    d[11] = static_cast<unsigned char>(f.type);
    d[16] = static_cast<unsigned char>(f.length);
    d[17] = static_cast<unsigned char>(f.decimals);
    d += kDbfDescriptorSize;
  }
  *d = kDbfHeaderEnd;
  return header;
}

void decode_record(const DbfLayout& layout, const unsigned char* record, void* structure) {
  auto* out = static_cast<unsigned char*>(structure);
  for (const DbfField& f : layout.fields) {
    const unsigned char* in = record + f.record_offset;
    unsigned char* to = out + f.struct_offset;
    switch (f.kind) {
      case 'N': {
        double v = parse_number(in, f.length);
        std::memcpy(to, &v, sizeof v);
        break;
      }
      case 'D': {
        auto day = static_cast<int32_t>(day_from_field(reinterpret_cast<const char*>(in)));
        std::memcpy(to, &day, sizeof day);
        break;
      }
      case 'M': {
        int32_t block = parse_block(in, f.length);
        std::memcpy(to, &block, sizeof block);
        break;
      }
      case 'L': *to = *in; break;
      default:
        copy_text(to, in, f.length);
        to[f.length] = '\0';
    }
  }
}

bool encode_record(const DbfLayout& layout, const void* structure, unsigned char* record) {
  // Built aside first, so that a value that does not fit leaves the record as it was.
  unsigned char on_stack[4096];
  std::string on_heap;
  unsigned char* staged = on_stack;
  if (layout.record_length > static_cast<int>(sizeof on_stack)) {
    on_heap.resize(layout.record_length);
    staged = reinterpret_cast<unsigned char*>(on_heap.data());
  }
  const auto* in = static_cast<const unsigned char*>(structure);
  for (const DbfField& f : layout.fields) {
    const unsigned char* from = in + f.struct_offset;
    unsigned char* to = staged + f.record_offset;
    switch (f.kind) {
      case 'N': {
        double v;
        std::memcpy(&v, from, sizeof v);
        if (!format_number(v, f.length, f.decimals, to)) return false;
        break;
      }
      case 'D': {
        int32_t day;
        std::memcpy(&day, from, sizeof day);
        if (!day_to_field(day, reinterpret_cast<char*>(to))) return false;
        break;
      }
      case 'M': {
        int32_t block;
        std::memcpy(&block, from, sizeof block);
        format_block(block, to);
        break;
      }
      case 'L': *to = *from ? *from : ' '; break;
      default: {
        size_t n = strnlen(reinterpret_cast<const char*>(from), f.length);
        std::memcpy(to, from, n);
        std::memset(to + n, ' ', f.length - n);
      }
    }
  }
  std::memcpy(record + 1, staged + 1, layout.record_length - 1);
  return true;
}
