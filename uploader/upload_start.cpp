// The uploader's start: settings from QMART.CNF and CK.DAT, the checks table
// and the names derived from it.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "settings/qmart_config.h"
#include "uploader/serial_port.h"
#include "uploader/upload.h"

UploadRun upload;

namespace {

constexpr size_t kConfigBytesRead = 1375;
constexpr size_t kSettingsBytesRead = 279;

bool ends_with_dbf(const std::string& name) {
  if (name.size() < 5) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".dbf";
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Paths stay valid while the ZMODEM step works in the QVD directory.
std::string absolute(const std::string& start_directory, const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return start_directory + "/" + path;
}

}  // namespace

bool read_store_config(const std::string& store_directory, std::string& qvd_directory) {
  std::string record;
  if (read_settings_record(store_directory + "qmart.CNF", kQmartConfigSize, record) == SettingsRead::missing)
    return false;
  record.resize(kConfigBytesRead);
  const SlotField* field = find_field(qmart_config_fields(), "checks_location");
  std::string text = field ? field_text(record, *field) : std::string();
  qvd_directory = with_trailing_backslash(in_store_directory(store_directory, settings_trim_end(text)));
  return true;
}

bool read_uploader_settings(const std::string& store_directory, CheckSettings& settings) {
  std::string record;
  if (read_settings_record(store_directory + "ck.dat", kCheckSettingsSize, record) == SettingsRead::missing) {
    settings = CheckSettings{};
    return false;
  }
  record.resize(kSettingsBytesRead);
  settings = check_settings_from_record(record);
  // The merchant ID goes into the login as it stands; the rest lose trailing blanks.
  for (std::string* field : {&settings.irq_number, &settings.port_number, &settings.line_speed,
                             &settings.service_phone, &settings.modem_init, &settings.login_name,
                             &settings.conference, &settings.archive_directory})
    *field = settings_trim_end(*field);
  settings.archive_directory =
      with_trailing_backslash(in_store_directory(store_directory, settings.archive_directory));
  return true;
}

std::string in_store_directory(const std::string& store_directory, const std::string& directory) {
  std::string_view path = directory;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) path.remove_prefix(2);
  // Empty stays empty: the store reads it as the root, and so does this run.
  if (path.empty() || path[0] == '\\' || path[0] == '/') return directory;
  return store_directory + std::string(path);
}

int call_attempts(const std::string& text) {
  size_t from = text.find_first_not_of(' ');
  size_t to = text.find_last_not_of(' ');
  if (from == std::string::npos) return 0;
  std::string digits = text.substr(from, to - from + 1);
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atoi(digits.c_str());
}

// A checks table begins with the field MER_ID.  Other tables in the
// directory (the catalog, when the checks live in the store's directory)
// must never be sent and removed.
static bool is_checks_table(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char first_field[11] = {};
  bool read = ::pread(fd, first_field, sizeof first_field, 32) == static_cast<ssize_t>(sizeof first_field);
  ::close(fd);
  return read && std::memcmp(first_field, "MER_ID", 7) == 0;
}

std::string find_checks_table(const std::string& qvd_directory) {
  std::string dir = dos_path(qvd_directory);
  if (dir.empty()) dir.push_back('.');  // the current directory
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* entry = ::readdir(d)) {
      std::string name = entry->d_name;
      if (!ends_with_dbf(name)) continue;
      struct stat st;
      std::string path = dir + "/" + name;
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && is_checks_table(path)) names.push_back(name);
    }
    ::closedir(d);
  }
  if (names.empty()) return {};
  // The directory's own order means nothing here; the oldest batch sorts first.
  return *std::min_element(names.begin(), names.end(),
                           [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
}

void derive_names(UploadRun& run) {
  std::string qvd = dos_path(run.qvd_directory);
  if (qvd.empty()) qvd.push_back('.');
  run.database_path = absolute(run.start_directory, qvd + "/" + run.database_name);
  run.base_name = run.database_name.substr(0, run.database_name.rfind('.'));
  run.zip_name = run.base_name + ".ZIP";
  run.zip_path = absolute(run.start_directory, dos_path_in(run.qvd_directory, run.zip_name));
  run.archive_path = absolute(run.start_directory, dos_path_in(run.settings.archive_directory, run.zip_name));
  run.login_line = run.settings.login_name + " " + run.settings.merchant_id + "!";
}

int decimal_value(const std::string& text) {
  long long value = std::strtoll(text.c_str(), nullptr, 10);  // saturates instead of overflowing
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int speed_code_of(const std::string& text) {
  for (int code = 0; code < kSioSpeedCount; ++code)
    if (text == std::to_string(kSioSpeeds[code])) return code;
  return -1;
}
