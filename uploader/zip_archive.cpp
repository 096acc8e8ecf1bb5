#include "uploader/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

namespace {

std::string zip_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

bool zip_store_entry(const std::string& zip_path, const std::string& entry_name, std::string_view bytes,
                     time_t modified, std::string& error) {
  int code = 0;
  zip_t* archive = zip_open(zip_path.c_str(), ZIP_CREATE, &code);
  if (!archive && (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS))  // a damaged leftover
    archive = zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    error = zip_error_text(code);
    return false;
  }
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  zip_int64_t index = source ? zip_file_add(archive, entry_name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_CP437)
                             : -1;
  if (index < 0) {
    error = zip_strerror(archive);
    if (source) zip_source_free(source);
    zip_discard(archive);
    return false;
  }
  zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), modified, 0);
  if (zip_close(archive) != 0) {
    error = zip_strerror(archive);
    zip_discard(archive);
    return false;
  }
  ::chmod(zip_path.c_str(), 0600);  // it holds bank account numbers, as the table does
  return true;
}

bool zip_read_entry(const std::string& zip_path, const std::string& entry_name, std::string& bytes) {
  int code = 0;
  zip_t* archive = zip_open(zip_path.c_str(), ZIP_RDONLY, &code);
  if (!archive) return false;
  bool ok = false;
  zip_stat_t st;
  if (zip_stat(archive, entry_name.c_str(), ZIP_FL_NOCASE, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
    if (zip_file_t* file = zip_fopen_index(archive, st.index, 0)) {
      bytes.assign(st.size, '\0');
      ok = zip_fread(file, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
      zip_fclose(file);
    }
  }
  zip_close(archive);
  return ok;
}
