/*
 * Walks a HID report descriptor item by item and keeps just enough parser state to name its
 * top-level collections: the current usage page with its push stack, the first usage since the
 * last main item, and the nesting depth. Global state lasts until another item changes it, while
 * local state ends at each main item. The check for the configuration interface runs the same walk
 * and compares the resulting pairs.
 */
#include "hid/report_descriptor.h"

namespace kt::device {

namespace {

// Report descriptor items (HID 1.11, 6.2.2): prefix = tag << 4 | type << 2 | size code.
constexpr std::uint8_t kLongItemPrefix = 0xFE;
enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };
constexpr int kMainCollection = 0xA;
constexpr int kMainEndCollection = 0xC;
constexpr int kGlobalUsagePage = 0x0;
constexpr int kGlobalReportId = 0x8;
constexpr int kGlobalPush = 0xA;
constexpr int kGlobalPop = 0xB;
constexpr int kLocalUsage = 0x0;
constexpr std::uint32_t kCollectionApplication = 1;

}  // namespace

std::vector<HidCollectionInfo> topLevelCollections(std::span<const std::uint8_t> descriptor, bool* usesReportIds) {
  std::vector<HidCollectionInfo> out;
  if (usesReportIds) *usesReportIds = false;
  std::uint32_t usagePage = 0;
  std::vector<std::uint32_t> pushedPages;
  // The first Usage of the local items since the last main item.
  bool hasUsage = false;
  std::uint32_t firstUsage = 0;
  bool firstUsageExtended = false;
  int depth = 0;
  std::size_t i = 0;
  while (i < descriptor.size()) {
    std::uint8_t prefix = descriptor[i];
    if (prefix == kLongItemPrefix) {  // prefix, data size, tag, data
      if (i + 2 >= descriptor.size()) break;
      // A data size that runs past the end puts i beyond the descriptor, which ends the loop.
      i += 3 + descriptor[i + 1];
      continue;
    }
    // Size code 3 means four data bytes: prefix 0x0B carries four, 0x06 two.
    std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (i + 1 + size > descriptor.size()) break;
    std::uint32_t value = 0;
    // Data is little-endian: 06 01 FF yields 0xFF01.
    for (std::size_t b = 0; b < size; ++b) value |= static_cast<std::uint32_t>(descriptor[i + 1 + b]) << (8 * b);
    i += 1 + size;
    int tag = prefix >> 4;
    switch ((prefix >> 2) & 3) {
      case kMain:
        if (tag == kMainCollection) {
          if (depth == 0 && value == kCollectionApplication) {
            // An extended usage of 0xFF010010 gives page 0xFF01 and usage 0x10, whatever the
            // global page is.
            std::uint32_t page = firstUsageExtended ? firstUsage >> 16 : usagePage;
            out.push_back({static_cast<int>(page & 0xFFFF), static_cast<int>(firstUsage & 0xFFFF)});
          }
          ++depth;
        } else if (tag == kMainEndCollection && depth > 0) {
          // An unmatched End Collection must not take depth below 0, or the next top-level
          // collection would not start at depth 0 and would be missed.
          --depth;
        }
        hasUsage = false;
        firstUsage = 0;
        firstUsageExtended = false;
        break;
      case kGlobal:
        if (tag == kGlobalUsagePage) {
          usagePage = value;
        } else if (tag == kGlobalReportId) {
          if (usesReportIds) *usesReportIds = true;
        } else if (tag == kGlobalPush) {
          pushedPages.push_back(usagePage);
        } else if (tag == kGlobalPop && !pushedPages.empty()) {
          usagePage = pushedPages.back();
          pushedPages.pop_back();
        }
        break;
      case kLocal:
        if (tag == kLocalUsage && !hasUsage) {
          hasUsage = true;
          firstUsage = value;
          firstUsageExtended = size == 4;
        }
        break;
      default:  // reserved item type
        break;
    }
  }
  return out;
}

bool declaresConfigInterface(std::span<const std::uint8_t> descriptor) {
  for (const auto& collection : topLevelCollections(descriptor))
    if (collection.usagePage == kConfigUsagePage && collection.usage == kConfigUsage) return true;
  return false;
}

}  // namespace kt::device
