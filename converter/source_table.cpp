/*
 * Opens a distributor table through the table library and checks it against its own header and
 * against the fields a mapping needs. Records are then read into one buffer, and each needed field
 * is taken from it at a stored offset. open() must succeed before read(), and read() before text()
 * or number(). The offsets and widths are indexed by each need's position in `needs`. Every
 * failure in open() closes the table again and leaves a message in `problem`.
 */
#include "converter/source_table.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos_path.h"

#include "converter/text_rules.h"
#include "tables/tables.h"

// The record count a table's header announces, or -1 when it cannot be read.
// The table library counts only the records the file really holds, so a
// price list cut short would otherwise convert without a word.
static long announced_count(std::string_view file_name) {
  // The header is read straight from the file, apart from the table library's handle, and the
  // descriptor is closed before any check.
  int fd = ::open(dos_path(file_name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  unsigned char head[8];
  ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  // A file shorter than eight bytes gives -1, which open() always takes as a mismatch because
  // count_ is already known to be at least 0.
  if (got != static_cast<ssize_t>(sizeof head)) return -1;
  // Bytes 4 to 7 form a little-endian count: bytes 1, 0, 0, 0 there give 1.
  return static_cast<long>(head[4] | head[5] << 8 | head[6] << 16 | static_cast<unsigned long>(head[7]) << 24);
}

static const char* kind_letter(FieldKind kind) { return kind == FieldKind::Text ? "C" : "N"; }

bool SourceTable::open(std::string_view file_name, std::span<const FieldNeed> needs,
                       std::string& problem) {
  // A table may be opened again; the one open before is closed first so its handle is released.
  close();
  std::string name(file_name);
  // The extension is cut at the last dot, so "CATALOG.DBF" becomes "CATALOG"; a name with no dot
  // stays whole, since rfind gives npos.
  std::string base = name.substr(0, name.rfind('.'));
  problem.clear();
  handle_ = table_open(base.c_str(), TableMode::Shared);
  if (handle_ < 0) {
    problem = "Database " + name + " cannot be read: it is not a dBASE table or it is damaged";
    return false;
  }
  count_ = table_count(handle_);
  long size = record_struct_size(handle_);
  if (count_ < 0 || size <= 0) {
    problem = "Database " + name + " is damaged";
    close();
    return false;
  }
  long announced = announced_count(name);
  // A header announcing 500 records over a file holding 480 is refused here.
  if (announced != count_) {
    problem = "Database " + name + " is damaged: its header announces " + std::to_string(announced) +
              " records, the file holds " + std::to_string(count_);
    close();
    return false;
  }
  record_.assign(static_cast<size_t>(size), '\0');
  offsets_.clear();
  widths_.clear();
  for (const FieldNeed& need : needs) {
    int field = table_field_index(handle_, need.name);
    FieldDef def{};
    if (field < 0 || table_field_info(handle_, field, &def) != 0) {
      problem = "Database " + name + " has no field " + need.name;
      close();
      return false;
    }
    bool is_number = def.type == 'N';
    // A Text need accepts any type but N, D, L and M; a Number need accepts only N.
    bool is_text = def.type != 'N' && def.type != 'D' && def.type != 'L' && def.type != 'M';
    if ((need.kind == FieldKind::Number && !is_number) || (need.kind == FieldKind::Text && !is_text)) {
      problem = "Database " + name + ": field " + need.name + " is of type " +
                std::string(1, def.type) + ", not " + kind_letter(need.kind);
      close();
      return false;
    }
    long offset = record_field_offset(handle_, field);
    // A number takes a double in the record buffer, and a text field its length plus one byte, so
    // a C field of length 10 needs 11 bytes from its offset.
    long span = need.kind == FieldKind::Number ? static_cast<long>(sizeof(double)) : def.length + 1L;
    // This bound keeps text() and number() inside record_ for every need.
    if (offset < 0 || offset + span > size) {
      problem = "Database " + name + " is damaged";
      close();
      return false;
    }
    offsets_.push_back(offset);
    widths_.push_back(def.length);
  }
  return true;
}

void SourceTable::close() {
  if (handle_ >= 0) table_close(handle_);
  handle_ = -1;
  // The buffer and offsets are kept, but read() now returns false.
  count_ = 0;
}

bool SourceTable::read(long number) {
  return handle_ >= 0 && record_read(handle_, number, record_.data()) >= 0;
}

std::string_view SourceTable::text(int need) const {
  // Blanks up to the width stay; only a NUL shortens the text.
  return field_text(record_.data() + offsets_[need], static_cast<size_t>(widths_[need]));
}

double SourceTable::number(int need) const {
  return record_get_number(record_.data(), offsets_[need]);
}
