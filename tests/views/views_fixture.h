// What view model tests share: a sink that records what a page would receive, and a core loop
// with the simulated mouse, a store and a translator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "context/kv_store.h"
#include "i18n/translator.h"
#include "sim_fixture.h"
#include "temp_dir.h"
#include "views/page_sink.h"

namespace kt::views {

struct RecordingSink : PageSink {
  struct Sent {
    std::string event;  // "notice" for notices
    Json data;
  };
  std::vector<Sent> sent;

  void notice(const Notice& n) override { sent.push_back({"notice", toJson(n)}); }
  void event(std::string_view name, const nlohmann::ordered_json& data) override {
    sent.push_back({std::string(name), data});
  }

  std::vector<Json> of(std::string_view name) const {
    std::vector<Json> out;
    for (const auto& s : sent)
      if (s.event == name) out.push_back(s.data);
    return out;
  }
  // Console lines that start with `prefix`.
  std::vector<std::string> console(std::string_view prefix = {}) const {
    std::vector<std::string> out;
    for (const auto& data : of("console")) {
      auto text = data["text"].get<std::string>();
      if (text.rfind(prefix, 0) == 0) out.push_back(text);
    }
    return out;
  }
};

struct PageFixture : kt::testing::SimFixture {
  kt::testing::TempDir dir;
  context::KvStore store{dir / "store.sqlite3"};
  i18n::Translator translator;
  RecordingSink sink;

  PageFixture() {
    // As in the program: only a request the user makes may show a chooser, never a listing.
    link.registry.setChooser(nullptr);
  }

  // The user granting every mouse plugged in now (as the command line does).
  std::vector<device::HidDeviceEntry> grantAll() {
    link.registry.setChooser(kt::testing::chooseAll);
    auto entries = SimFixture::grantAll();
    link.registry.setChooser(nullptr);
    return entries;
  }
};

}  // namespace kt::views
