// The report descriptor of a HID interface: its top-level collections, and whether it is the
// mouse's configuration interface. Plain bytes in, nothing platform-specific: the hidraw
// backend and the udev rule's helper read the same descriptor the same way.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "hid/hid_backend.h"

namespace kt::device {

// The mouse's configuration interface: the vendor-defined collection the program opens.
inline constexpr int kConfigUsagePage = 0xFF01;
inline constexpr int kConfigUsage = 0x10;

/** @brief Reads the top-level collections of a HID report descriptor.

    A top-level collection is an Application collection (main item 0xA1, value 1) at nesting
    depth 0. Its usage page is the global Usage Page (0x05/0x06, with Push/Pop honoured) in
    force at the collection, unless the collection's first Usage (0x09/0x0A/0x0B) is a 32-bit
    extended usage that carries its own page. A collection without a Usage gets usage 0.
    Long items are skipped. A truncated item ends parsing: what was found before it is
    returned.

    @param descriptor     The raw report descriptor.
    @param usesReportIds  When not null, set to whether a Report ID item (0x85) occurs.

    @returns The collections in descriptor order; empty when there are none.
*/
std::vector<HidCollectionInfo> topLevelCollections(std::span<const std::uint8_t> descriptor,
                                                   bool* usesReportIds = nullptr);

// Whether one of the descriptor's top-level collections is the configuration interface
// (usage page 0xFF01, usage 0x10).
bool declaresConfigInterface(std::span<const std::uint8_t> descriptor);

}  // namespace kt::device
