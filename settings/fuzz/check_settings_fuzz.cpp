// Any bytes as CK.DAT: every field stays within its slot, trimmed or not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/check_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view record(reinterpret_cast<const char*>(data), size);
  CheckSettings settings = check_settings_from_record(record);
  // A raw slot text must never exceed its slot size, here 6 and 81 bytes, whatever the input
  // length.
  if (settings.merchant_id.size() > 6 || settings.archive_directory.size() > 81) std::abort();
  trim_check_settings(settings);
  // After trimming, even an empty directory gains a backslash, so the text must be non-empty and
  // end in one.
  if (settings.archive_directory.empty() || settings.archive_directory.back() != '\\') std::abort();
  (void)bank_details_on(settings);
  (void)every_check_type_e(settings);
  (void)check_recording_on(settings);
  return 0;
}
