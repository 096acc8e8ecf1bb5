// Any bytes as QMART.CNF: the working copies stay within their slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/qmart_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view record(reinterpret_cast<const char*>(data), size);
  QmartConfig config = qmart_config_from_record(record);
  if (config.tax_state.size() > 4 || config.ship_method_1.size() > 34 || config.board_name.size() > 81 ||
      config.title_screen.size() > 13) {
    std::abort();
  }
  // Writing the working copies and reading them again must agree on the switches.
  QmartConfig again = qmart_config_from_record(qmart_config_record(config));
  if (again.accept_visa != config.accept_visa || again.pst_on_gst != config.pst_on_gst) std::abort();
  return 0;
}
