#include "converter/source_table.h"

#include "converter/text_rules.h"
#include "tables/tables.h"

static const char* kind_letter(FieldKind kind) { return kind == FieldKind::Text ? "C" : "N"; }

bool SourceTable::open(std::string_view file_name, std::span<const FieldNeed> needs,
                       std::string& problem) {
  close();
  std::string name(file_name);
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
    bool is_text = def.type != 'N' && def.type != 'D' && def.type != 'L' && def.type != 'M';
    if ((need.kind == FieldKind::Number && !is_number) || (need.kind == FieldKind::Text && !is_text)) {
      problem = "Database " + name + ": field " + need.name + " is of type " +
                std::string(1, def.type) + ", not " + kind_letter(need.kind);
      close();
      return false;
    }
    long offset = record_field_offset(handle_, field);
    long span = need.kind == FieldKind::Number ? static_cast<long>(sizeof(double)) : def.length + 1L;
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
  count_ = 0;
}

bool SourceTable::read(long number) {
  return handle_ >= 0 && record_read(handle_, number, record_.data()) >= 0;
}

std::string_view SourceTable::text(int need) const {
  return field_text(record_.data() + offsets_[need], static_cast<size_t>(widths_[need]));
}

double SourceTable::number(int need) const {
  return record_get_number(record_.data(), offsets_[need]);
}
