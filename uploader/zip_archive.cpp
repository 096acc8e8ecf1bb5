/*
 * Stores one named entry in a ZIP archive and reads one entry back, using libzip. A store builds
 * the new archive under a temporary name that starts as a hard link to the current one. libzip
 * writes the entry into it on close, and the result is then restricted, flushed and renamed over
 * the old path. The parent directory is flushed last. The small helpers turn bare libzip codes
 * into text, fsync a path, and find a path's directory.
 */
#include "uploader/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

#include "platform/temporary_files.h"

namespace {

// zip_open reports failure only as an int code with no archive to ask, so the text is built from a
// temporary zip_error_t, copied, and the error is then released.
std::string zip_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

bool sync_file(const std::string& path) {
  // Read-only is enough for fsync, so the same helper serves both the archive file and its
  // directory.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string directory_of(const std::string& path) {
  // Examples: "out/checks.zip" gives "out", "checks.zip" gives ".", and "/checks.zip" gives "/".
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool zip_store_entry(const std::string& zip_path, const std::string& entry_name, std::string_view bytes,
                     time_t modified, std::string& error) {
  // The archive is made under a temporary name (starting from a link to the
  // old one, which libzip never writes in place), flushed, and only then
  // renamed into place: a crash leaves the old archive or the new one.
  std::string temp = temporary_path_for(zip_path);
  ::unlink(temp.c_str());
  // ENOENT means there is no old archive to start from; ZIP_CREATE then makes an empty one.
  if (::link(zip_path.c_str(), temp.c_str()) != 0 && errno != ENOENT) {
    error = std::strerror(errno);
    return false;
  }
  int code = 0;
  zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE, &code);
  if (!archive && (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS))  // a damaged leftover
    archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    error = zip_error_text(code);
    ::unlink(temp.c_str());
    return false;
  }
  // With freep 0 libzip does not own the bytes, so `bytes` must stay valid until zip_close reads
  // them.
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  zip_int64_t index = source ? zip_file_add(archive, entry_name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_CP437)
                             : -1;
  if (index < 0) {
    error = zip_strerror(archive);
    // When zip_file_add fails, the source still belongs to the caller and is freed here.
    if (source) zip_source_free(source);
    zip_discard(archive);
    ::unlink(temp.c_str());
    return false;
  }
  zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), modified, 0);
  // zip_close is where libzip actually writes the file; on failure the handle stays open and must
  // be discarded.
  if (zip_close(archive) != 0) {
    error = zip_strerror(archive);
    zip_discard(archive);
    ::unlink(temp.c_str());
    return false;
  }
  // It holds bank account numbers, as the table does.
  if (::chmod(temp.c_str(), 0600) != 0 || !sync_file(temp) || ::rename(temp.c_str(), zip_path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // This makes the rename itself durable; its result is ignored because the new archive is already
  // in place.
  sync_file(directory_of(zip_path));
  return true;
}

bool zip_read_entry(const std::string& zip_path, const std::string& entry_name, std::string& bytes) {
  int code = 0;
  zip_t* archive = zip_open(zip_path.c_str(), ZIP_RDONLY, &code);
  if (!archive) return false;
  bool ok = false;
  zip_stat_t st;
  // ZIP_FL_NOCASE matches the name regardless of case, and a valid size is needed to size the
  // buffer (a zero-length entry reads as success).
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
