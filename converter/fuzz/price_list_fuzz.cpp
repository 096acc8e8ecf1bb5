// Any bytes as a distributor's price list (or as MAJORCAT.DBF): finding the
// fields, reading every record and mapping it to a catalog record must stay
// inside the buffers.  The first byte picks the distributor; the rest is the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "converter/distributors.h"
#include "converter/major_categories.h"
#include "converter/mapping.h"
#include "converter/source_table.h"
#include "converter/text_rules.h"

namespace {

const char* const kTypes[] = {"INGRAM", "MERISEL", "MICROBIZ", "INFOTEL"};

void write_file(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

char scratch[] = "/tmp/qm-price-list-fuzz-XXXXXX";

void remove_scratch() {
  for (const char* name : {"CATALOG.DBF", "MSDATA.DBF", "PRODUCT.DBF", "PRICES.DBF", "MAJORCAT.DBF"})
    unlink(name);
  if (chdir("/") == 0) rmdir(scratch);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Price lists are read from the current directory.
  if (!mkdtemp(scratch) || chdir(scratch) != 0) return 1;
  atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int pick = data[0] % 5;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)integer_value(text);
  (void)decimal_value(text);
  (void)trim_trailing(text);

  static MajorCategories majors;
  if (pick == 4) {
    write_file("MAJORCAT.DBF", data + 1, size - 1);
    std::string problem;
    load_major_categories(majors, problem);
    return 0;
  }
  const DistributorInfo* info = find_distributor(kTypes[pick]);
  write_file(info->file_name, data + 1, size - 1);
  SourceTable source;
  std::string problem;
  if (!source.open(info->file_name, info->needs, problem)) return 0;
  MappingRules rules{info->kind, data[0] & 0x80 ? CategoryMode::Vendor : CategoryMode::MajorCat,
                     0.2, &majors};
  CatalogRecord record;
  std::string memo;
  for (long number = 1; number <= source.count() && number <= 2000; ++number) {
    if (!source.read(number)) break;
    map_record(rules, source, record, memo);
    (void)catalog_number_misfit(record);
  }
  return 0;
}
