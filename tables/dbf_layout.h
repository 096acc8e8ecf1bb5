// The .DBF header and the field-by-field copy between a stored record and a
// caller's packed structure.  Pure functions over bytes, shared by the table
// handles and the fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/tables.h"

constexpr int kDbfHeaderSize = 32;
constexpr int kDbfDescriptorSize = 32;
constexpr unsigned char kDbfVersion = 0x03;
constexpr unsigned char kDbfVersionWithMemo = 0x83;
constexpr unsigned char kDbfHeaderEnd = 0x0D;
constexpr unsigned char kDbfEndMark = 0x1A;
constexpr unsigned char kRecordLive = ' ';
constexpr unsigned char kRecordDeleted = '*';

struct DbfField {
  char name[kFieldNameMax + 1];
  char type;           // as stored
  char kind;           // how it is copied: C, N, D, L or M
  int length;
  int decimals;
  int record_offset;   // from the record's deletion byte
  long struct_offset;  // in the caller's structure
};

struct DbfLayout {
  unsigned char version = kDbfVersion;
  uint32_t count = 0;  // as the header says
  int header_length = 0;
  int record_length = 0;
  long struct_size = 0;
  bool has_memo_field = false;
  std::vector<DbfField> fields;
};

// Reads the header and field descriptors from the first `size` bytes of a
// file.  False when they do not describe a usable table.
bool parse_dbf_header(const unsigned char* bytes, size_t size, DbfLayout* layout);

// Checks field definitions for a new table and turns them into a layout.
bool layout_from_definitions(int field_count, const FieldDef* defs, DbfLayout* layout);

// The header bytes (header, descriptors, 0x0D) for a layout and record count,
// dated today.
std::string build_dbf_header(const DbfLayout& layout, uint32_t count);

// Today's date as the three header bytes (year - 1900, month, day).
void header_date_today(unsigned char out[3]);

// Copies a stored record (record_length bytes) into a caller structure.
void decode_record(const DbfLayout& layout, const unsigned char* record, void* structure);

// Writes the fields of a caller structure into a stored record, leaving the
// deletion byte alone.  False (record untouched) when a value does not fit.
bool encode_record(const DbfLayout& layout, const void* structure, unsigned char* record);
