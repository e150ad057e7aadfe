#pragma once
// One SQLite database file of the native stores (user defaults, cookies):
// opened owner-only (0600), in WAL mode with normal syncing, never with the
// journal off. exec runs statements without results; query steps a prepared
// statement with bound text parameters and hands each row's columns over as
// texts (NULL columns as none). Failures throw SqliteError with SQLite's
// message; statements carry parameters, never values spliced into the text.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace platform::native {

class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqliteFile {
 public:
  using Row = std::vector<std::optional<std::string>>;
  using Param = std::optional<std::string>;

  // Creates the file (and its folder) when missing.
  explicit SqliteFile(const std::filesystem::path& path);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  void exec(const std::string& sql);
  // Runs one statement with its parameters bound in order (none binds NULL).
  void run(const std::string& sql, const std::vector<Param>& params = {});
  void query(const std::string& sql, const std::vector<Param>& params, const std::function<void(const Row&)>& row);
  // The journal mode SQLite reports ("wal").
  std::string journalMode();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::string message(const std::string& what) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

}  // namespace platform::native
