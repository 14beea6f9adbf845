// The helper the udev rule 70-kt508wx.rules imports for each hidraw node of a mouse vendor.
// Given the node's sysfs path (%S%p), it prints KT508WX_CONFIG_INTERFACE=1 when the node's
// report descriptor declares the mouse's configuration interface (the one node the program
// opens) and KT508WX_CONFIG_INTERFACE=0 for any other node: the mouse's own keyboard and
// pointer interfaces, and every keyboard of the vendor. The rule grants only the nodes set
// to 1. A descriptor that cannot be read prints 0 and exits 1, so a doubt grants nothing.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "hid/report_descriptor.h"
#include "hid/udev_rule.h"

namespace {

// The kernel keeps at most 4096 bytes of a report descriptor; a larger file is no descriptor.
constexpr std::size_t kMaxDescriptor = 4096;

int answer(bool configInterface, int code) {
  std::cout << kt::device::kConfigInterfaceProperty << '=' << (configInterface ? 1 : 0) << '\n';
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << kt::device::kHidrawProbe << " SYSFS_PATH_OF_A_HIDRAW_NODE\n";
    return answer(false, 2);
  }
  const auto path = std::filesystem::path(argv[1]) / "device" / "report_descriptor";
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> descriptor(kMaxDescriptor + 1);
  file.read(reinterpret_cast<char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));
  const auto size = static_cast<std::size_t>(file ? descriptor.size() : file.gcount());
  if (!file.is_open() || file.bad() || size == 0 || size > kMaxDescriptor) {
    std::cerr << kt::device::kHidrawProbe << ": cannot read a report descriptor from " << path.string() << '\n';
    return answer(false, 1);
  }
  descriptor.resize(size);
  return answer(kt::device::declaresConfigInterface(descriptor), 0);
}
