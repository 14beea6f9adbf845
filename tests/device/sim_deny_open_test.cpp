// The simulated mouse's control line that makes the platform refuse opening it, as a node the
// user may not open without the udev rule.
#include <gtest/gtest.h>

#include "sim/sim_controls.h"
#include "sim_fixture.h"

namespace kt::sim {
namespace {

TEST(SimDenyOpen, OnRefusesTheNextOpeningAsAccessDeniedOffAllowsItAgain) {
  asio::io_context io;
  SimBackend backend{io};
  auto mouse = std::make_shared<SimMouse>(io, SimModel::Wired);
  backend.plug(mouse);
  const auto key = backend.enumerate().at(0).key;

  EXPECT_EQ(applySimControl(backend, mouse, "deny-open on"), "");
  try {
    backend.open(key, [](Bytes) {});
    ADD_FAILURE() << "the opening was not refused";
  } catch (const device::HidError& e) {
    EXPECT_EQ(e.kind, device::HidFailure::AccessDenied);
    EXPECT_EQ(e.node, key) << "the refusal names the node";
  }
  EXPECT_EQ(backend.enumerate().size(), 1u) << "the mouse is still listed";

  EXPECT_EQ(applySimControl(backend, mouse, "deny-open off"), "");
  EXPECT_NE(backend.open(key, [](Bytes) {}), nullptr);

  for (const char* line : {"deny-open", "deny-open yes", "deny-open on off"}) {
    EXPECT_NE(applySimControl(backend, mouse, line), "") << line;
    EXPECT_FALSE(mouse->accessDenied) << line;
  }
}

}  // namespace
}  // namespace kt::sim
