// A distributor's table, read through the table library with its fields
// found by name.  The converter reads only the fields it needs; whatever else
// a price list holds is ignored.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class FieldKind { Text, Number };

// One field a mapping reads: its name and whether it is read as text (type C)
// or as a number (type N).
struct FieldNeed {
  const char* name;
  FieldKind kind;
};

class SourceTable {
 public:
  SourceTable() = default;
  SourceTable(const SourceTable&) = delete;
  SourceTable& operator=(const SourceTable&) = delete;
  ~SourceTable() { close(); }

  // Opens `file_name` ("CATALOG.DBF"; the table library adds the extension
  // itself) and finds each needed field.  On failure returns false with a
  // message for the sysop in `problem`.
  bool open(std::string_view file_name, std::span<const FieldNeed> needs, std::string& problem);
  void close();

  long count() const { return count_; }

  // Reads record `number` (from 1; deleted records are read like live ones).
  // False when the record cannot be read.
  bool read(long number);

  // The values of the current record, by the position of the field in `needs`.
  // Text is the stored bytes up to the first NUL, at full width with blanks.
  std::string_view text(int need) const;
  double number(int need) const;

 private:
  int handle_ = -1;
  long count_ = 0;
  std::vector<char> record_;
  std::vector<long> offsets_;
  std::vector<int> widths_;
};
