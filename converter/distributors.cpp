/*
 * Maps a type-file name typed on the command line to one row of a fixed table. Each row holds the
 * distributor kind, the price-list file it reads, the fields its mapping needs and whether it
 * writes memos. Each needs array must stay in the order of its field enum in the header, because
 * the mappers read fields by those positions.
 */
#include "converter/distributors.h"

#include "converter/text_rules.h"

namespace {

constexpr FieldKind T = FieldKind::Text;
constexpr FieldKind N = FieldKind::Number;

constexpr FieldNeed kIngramNeeds[] = {
    {"VENDOR", T}, {"PART_NO", T}, {"DESCRIPT1", T}, {"DESCRIPT2", T},
    {"DEALER", N}, {"WEIGHT", N},  {"CATSUBCAT", T}};
constexpr FieldNeed kMeriselNeeds[] = {
    {"DESCRIPTIN", T}, {"RESELLER", N}, {"MANUFACTUR", T}, {"VENDR_PART", T}, {"ITEM_WT", N}};
constexpr FieldNeed kMicroBizNeeds[] = {
    {"SKU", T}, {"DESC", T}, {"PRICE", N}, {"GROUP", T}, {"WEIGHT", N}};
constexpr FieldNeed kInfotelNeeds[] = {
    {"PRMNAM", T}, {"PRIITM", T}, {"PRDESC", T}, {"PREDES", T}, {"PRLSPR", N}};

const DistributorInfo kDistributors[] = {
    {Distributor::Ingram, "INGRAM", "CATALOG.DBF", kIngramNeeds, true},
    {Distributor::Merisel, "MERISEL", "MSDATA.DBF", kMeriselNeeds, false},
    {Distributor::MicroBiz, "MICROBIZ", "PRODUCT.DBF", kMicroBizNeeds, false},
    {Distributor::Infotel, "INFOTEL", "PRICES.DBF", kInfotelNeeds, true},
};

}  // namespace

// A case-blind linear search over the four rows. The returned pointer points into static storage,
// so it stays valid for the whole run.
const DistributorInfo* find_distributor(std::string_view type_name) {
  for (const DistributorInfo& info : kDistributors)
    if (equals_ignoring_case(type_name, info.type_name)) return &info;
  return nullptr;
}
