// From one distributor record to one catalog record and its memo text.
#pragma once

#include <string>

#include "converter/catalog_record.h"
#include "converter/distributors.h"
#include "converter/major_categories.h"
#include "converter/source_table.h"

// Where Ingram Micro items take their category from.
enum class CategoryMode { MajorCat, Vendor };

struct MappingRules {
  Distributor kind = Distributor::Merisel;
  CategoryMode mode = CategoryMode::MajorCat;
  double markup = 0;                           // MicroBiz always stores 0
  const MajorCategories* majors = nullptr;     // Ingram Micro in MAJORCAT mode
};

// Fills `record` (cleared first) from the source's current record.  `memo`
// receives the extended description, or stays empty when the item has none.
void map_record(const MappingRules& rules, const SourceTable& source, CatalogRecord& record,
                std::string& memo);
