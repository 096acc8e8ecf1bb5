// The four distributors whose price lists the converter knows: the name the
// sysop types, the table it reads and the fields its mapping needs.
#pragma once

#include <span>
#include <string_view>

#include "converter/source_table.h"

enum class Distributor { Ingram, Merisel, MicroBiz, Infotel };

struct DistributorInfo {
  Distributor kind;
  const char* type_name;         // as typed on the command line: "INGRAM"
  const char* file_name;         // the price list: "CATALOG.DBF"
  std::span<const FieldNeed> needs;
  bool writes_memos;             // Ingram Micro and Infotel carry a second description
};

// The distributor for a type-file argument, compared without regard to the
// case of the letters a to z; nullptr for none of the four.
const DistributorInfo* find_distributor(std::string_view type_name);

// Field positions in each distributor's `needs`.
enum IngramField { kIngramVendor, kIngramPartNo, kIngramDescript1, kIngramDescript2,
                   kIngramDealer, kIngramWeight, kIngramCatSubCat };
enum MeriselField { kMeriselDescriptin, kMeriselReseller, kMeriselManufactur,
                    kMeriselVendrPart, kMeriselItemWt };
enum MicroBizField { kMicroBizSku, kMicroBizDesc, kMicroBizPrice, kMicroBizGroup,
                     kMicroBizWeight };
enum InfotelField { kInfotelPrmnam, kInfotelPriitm, kInfotelPrdesc, kInfotelPredes,
                    kInfotelPrlspr };
