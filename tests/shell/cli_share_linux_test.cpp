// `profile share on|off`, run as a user would: the receiver's product name seen here before
// (planted in the store, since the command line's simulated mouse stays on its cable) lends
// its profiles; later changes reach both keys until sharing stops.
#include "cli_program.h"
#include "context/kv_store.h"

namespace {

using namespace kt::cli_test;

using CliShare = CliProgram;

constexpr const char* kReceiver = "2.4G Wireless USB DONGLE";

std::vector<std::string> namesOf(const Json& rows) {
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r["name"]);
  return names;
}

TEST_F(CliShare, SharingTakesTheOtherNamesProfilesAndKeepsBothInStepUntilStopped) {
  auto refused = run("profile share on");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(contains(refused.out, "no other product name of this model")) << refused.out;
  auto rows = readBack("profile list");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]["sharedWith"].is_null());

  {
    // The receiver connected here once and has a profile of its own.
    kt::context::KvStore store(dir / "store.sqlite3");
    auto sharing = Json::parse(*store.get("kt508wx.sharing"));
    sharing["seen"][kReceiver] = sharing["seen"]["KT508WX"];
    store.set("kt508wx.sharing", sharing.dump());
    auto list = Json::parse(*store.get("kx_mouse_profiles_KT508WX"));
    list.push_back(list[0]);
    list[1]["name"] = "Dongle";
    list[1]["active"] = false;
    store.set(std::string("kx_mouse_profiles_") + kReceiver, list.dump());
  }
  auto shared = run("profile share on");
  EXPECT_EQ(shared.exitCode, 0) << shared.out;
  rows = readBack("profile list");
  EXPECT_EQ(namesOf(rows), (std::vector<std::string>{"onboardConfig", "Dongle"}));
  EXPECT_EQ(rows[0]["sharedWith"], kReceiver);
  ASSERT_EQ(run("profile create Cable").exitCode, 0);
  {
    kt::context::KvStore store(dir / "store.sqlite3");
    EXPECT_EQ(namesOf(Json::parse(*store.get(std::string("kx_mouse_profiles_") + kReceiver))),
              (std::vector<std::string>{"onboardConfig", "Dongle", "Cable"}));
  }

  ASSERT_EQ(run("profile share off").exitCode, 0);
  EXPECT_TRUE(readBack("profile list")[0]["sharedWith"].is_null());
  ASSERT_EQ(run("profile create Alone").exitCode, 0);
  kt::context::KvStore store(dir / "store.sqlite3");
  EXPECT_EQ(namesOf(Json::parse(*store.get(std::string("kx_mouse_profiles_") + kReceiver))),
            (std::vector<std::string>{"onboardConfig", "Dongle", "Cable"}));
  EXPECT_EQ(run("profile share maybe").exitCode, 2);
}

}  // namespace
