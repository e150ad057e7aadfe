/*
 * Exercises CredentialStore against real files, checking stored values, file modes, refused names
 * and symbolic links. The fixture points AppDirs at an emptied folder before each test, and that
 * must happen before the first store call. Values then appear under storage/credentials, in a
 * folder per group and a file per name, where the tests inspect them directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/AppDirs.h"
#include "platform/runtime/CredentialStore.h"

namespace fs = std::filesystem;
using platform::CredentialStore;

namespace {

class CredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from deleting each other's
    // folder.
    root = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("credentials-" + std::to_string(::getpid()));
    fs::remove_all(root);
    platform::AppDirs::setRoot(root);
  }
  static unsigned mode(const fs::path& p) {
    // Zeroed first, so a failed stat yields mode 0, which matches none of the expected modes.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  fs::path root;
};

TEST_F(CredentialStoreTest, ValuesAreKeptInOwnerOnlyFilesAndReplacedWhole) {
  EXPECT_FALSE(CredentialStore::read("__SECURITY", "token"));
  ASSERT_TRUE(CredentialStore::write("__SECURITY", "token", "abc123"));
  EXPECT_EQ(CredentialStore::read("__SECURITY", "token"), "abc123");
  const fs::path file = root / "storage" / "credentials" / "__SECURITY" / "token";
  EXPECT_EQ(mode(file), 0600u);
  EXPECT_EQ(mode(file.parent_path()), 0700u);
  EXPECT_EQ(mode(file.parent_path().parent_path()), 0700u);
  ASSERT_TRUE(CredentialStore::write("__SECURITY", "token", "x"));
  EXPECT_EQ(CredentialStore::read("__SECURITY", "token"), "x");
  // No file with the .new suffix may remain beside the value after it has been replaced.
  EXPECT_FALSE(fs::exists(file.string() + ".new"));
  EXPECT_TRUE(CredentialStore::remove("__SECURITY", "token"));
  EXPECT_FALSE(CredentialStore::read("__SECURITY", "token"));
  // Removing a value that is already gone still counts as success.
  EXPECT_TRUE(CredentialStore::remove("__SECURITY", "token"));
}

TEST_F(CredentialStoreTest, NamesThatCouldLeaveTheFolderAreRefused) {
  // Covers the empty name, leading dots, separators, a space and a non-ASCII letter. Both the
  // group and the name are checked.
  for (const char* bad : {"", "..", ".hidden", "a/b", "../x", "a b", "é"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(CredentialStore::isPlainName(bad));
    EXPECT_FALSE(CredentialStore::write(bad, "token", "v"));
    EXPECT_FALSE(CredentialStore::write("__SECURITY", bad, "v"));
    EXPECT_FALSE(CredentialStore::read("__SECURITY", bad));
  }
  EXPECT_TRUE(CredentialStore::isPlainName("Token.data"));
}

TEST_F(CredentialStoreTest, AFileLeftOpenToOthersIsClosedDownAndALinkIsNotFollowed) {
  ASSERT_TRUE(CredentialStore::write("g", "e", "secret"));
  const fs::path file = root / "storage" / "credentials" / "g" / "e";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  EXPECT_EQ(CredentialStore::read("g", "e"), "secret");
  // The read itself tightened the mode from 0604 back to 0600.
  EXPECT_EQ(mode(file), 0600u);

  std::ofstream(root / "elsewhere") << "not a credential";
  fs::create_symlink(root / "elsewhere", file.parent_path() / "link");
  EXPECT_FALSE(CredentialStore::read("g", "link"));
}

}  // namespace
