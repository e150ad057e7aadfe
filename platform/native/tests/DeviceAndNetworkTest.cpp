/*
 * Tests a device id kept on disk, a network type read from files laid out like sysfs, and secure
 * items with their permissions. The fixture empties a folder per test and makes it the app root,
 * so a file written below root becomes the input that the tested code reads next. The id and the
 * network status are process-wide, which is why the fixture resets them around a test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "NativeStoreFixture.h"
#include "platform/native/DeviceId.h"
#include "platform/native/NetworkStatus.h"
#include "platform/native/SecureStore.h"

using platform::native::DeviceId;
using platform::native::NetworkStatus;
using platform::native::NetworkType;
namespace fs = std::filesystem;

namespace {
class DeviceTest : public NativeStoreFixture {};

void writeLine(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text << "\n";
}
}  // namespace

TEST_F(DeviceTest, TheDeviceIdIsMadeOnceAndKeptAcrossRuns) {
  std::string id = DeviceId::value();
  EXPECT_TRUE(DeviceId::isWellFormed(id)) << id;
  EXPECT_EQ(id[14], '4');
  // Stands in for a restart: the same id coming back after the reset must have been read from
  // storage.
  DeviceId::reset();
  EXPECT_EQ(DeviceId::value(), id);
  writeLine(root / "storage" / "DeviceId", "garbage");
  DeviceId::reset();
  std::string fresh = DeviceId::value();
  EXPECT_NE(fresh, id);
  EXPECT_TRUE(DeviceId::isWellFormed(fresh));
}

TEST_F(DeviceTest, TheNetworkTypeIsReadFromTheSystemsInterfaces) {
  struct Iface {
    std::string name, operstate, carrier, type;
  };
  // A wired link counts as Wifi, and Wifi wins over LTE even when wwan0 is written first. An
  // "unknown" operstate is decided by the carrier: tun0 with 1 is reachable, ppp0 with 0 is not.
  struct Case {
    std::vector<Iface> ifaces;
    NetworkType expected;
  } cases[] = {
      {{}, NetworkType::NotReachable},
      {{{"lo", "unknown", "1", "772"}}, NetworkType::NotReachable},
      {{{"lo", "unknown", "1", "772"}, {"eth0", "down", "0", "1"}}, NetworkType::NotReachable},
      {{{"eth0", "up", "1", "1"}}, NetworkType::Wifi},
      {{{"wlan0", "up", "1", "1"}}, NetworkType::Wifi},
      {{{"wwan0", "up", "1", "1"}}, NetworkType::LTE},
      {{{"wwan0", "up", "1", "1"}, {"wlan0", "up", "1", "1"}}, NetworkType::Wifi},
      {{{"tun0", "unknown", "1", "65534"}}, NetworkType::Wifi},
      {{{"ppp0", "unknown", "0", "512"}}, NetworkType::NotReachable},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A folder per case keeps earlier interfaces out of later ones. As n is raised here, a failure
    // in net0 is reported as "case 1".
    fs::path sys = root / ("net" + std::to_string(n++));
    fs::create_directories(sys);
    for (const auto& i : c.ifaces) {
      writeLine(sys / i.name / "operstate", i.operstate);
      writeLine(sys / i.name / "carrier", i.carrier);
      writeLine(sys / i.name / "type", i.type);
    }
    NetworkStatus::setSysfsRoot(sys);
    EXPECT_EQ(NetworkStatus::current(), c.expected) << "case " << n;
  }
  // The sysfs root still points at the last case, which gave NotReachable, so the forced type must
  // win over it.
  NetworkStatus::setForced(NetworkType::Cellular3G);
  EXPECT_EQ(NetworkStatus::current(), NetworkType::Cellular3G);
}

TEST_F(DeviceTest, SecureItemsAreOwnerOnlyFilesInAPrivateFolder) {
  using platform::native::SecureStore;
  EXPECT_FALSE(SecureStore::item("com.kestrova.animora", "token"));
  // The explicit length keeps the zero byte; built from the literal alone, the string would end
  // after "a".
  ASSERT_TRUE(SecureStore::setItem("com.kestrova.animora", "token", std::string("a\0b", 3)));
  EXPECT_EQ(SecureStore::item("com.kestrova.animora", "token"), std::string("a\0b", 3));
  fs::path file = SecureStore::itemPath("com.kestrova.animora", "token");
  EXPECT_EQ(mode(file), 0600u);
  EXPECT_EQ(mode(file.parent_path()), 0700u);
  EXPECT_EQ(mode(file.parent_path().parent_path()), 0700u);
  ASSERT_TRUE(SecureStore::setItem("com.kestrova.animora", "token", "second"));
  EXPECT_EQ(SecureStore::item("com.kestrova.animora", "token"), "second");
  EXPECT_FALSE(fs::exists(file.string() + ".new"));
  EXPECT_FALSE(SecureStore::setItem("../escape", "token", "x"));
  EXPECT_TRUE(SecureStore::deleteItem("com.kestrova.animora", "token"));
  EXPECT_FALSE(SecureStore::item("com.kestrova.animora", "token"));
  // Deleting an item that is already gone still succeeds.
  EXPECT_TRUE(SecureStore::deleteItem("com.kestrova.animora", "token"));
}
