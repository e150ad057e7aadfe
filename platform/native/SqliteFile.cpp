#include "platform/native/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::native {

namespace {

struct Statement {
  sqlite3_stmt* st = nullptr;
  // Runs on every way out of query, including a throw from the row callback; finalizing a null
  // statement does nothing.
  ~Statement() { sqlite3_finalize(st); }
};

}  // namespace

SqliteFile::SqliteFile(const std::filesystem::path& path) : path_(path) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // The mode given here applies only to a file this call creates, so fchmod then narrows one that
  // already existed. A symbolic link as the last part of the path makes the open fail.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw SqliteError("cannot create " + path.string() + ": " + std::strerror(errno));
  ::fchmod(fd, 0600);
  ::close(fd);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
    // The text is read from the handle, so it is taken before the close. SQLite usually leaves a
    // handle even when opening fails, and it must be closed.
    std::string msg = message("opening " + path.string());
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(msg);
  }
  sqlite3_busy_timeout(db_, 2000);
  try {
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteFile::~SqliteFile() {
  if (db_) sqlite3_close(db_);
}

std::string SqliteFile::message(const std::string& what) const {
  return "SQLite: " + what + " failed: " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
}

void SqliteFile::exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = "SQLite: " + std::string(err ? err : "error");
    sqlite3_free(err);
    throw SqliteError(msg);
  }
}

void SqliteFile::run(const std::string& sql, const std::vector<Param>& params) {
  query(sql, params, [](const Row&) {});
}

void SqliteFile::query(const std::string& sql, const std::vector<Param>& params,
                       const std::function<void(const Row&)>& row) {
  Statement s;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s.st, nullptr) != SQLITE_OK) throw SqliteError(message("prepare"));
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] binds to the first. SQLITE_TRANSIENT makes
    // SQLite take its own copy of the text.
    int rc = params[i] ? sqlite3_bind_text(s.st, int(i + 1), params[i]->data(), int(params[i]->size()),
                                           SQLITE_TRANSIENT)
                       : sqlite3_bind_null(s.st, int(i + 1));
    if (rc != SQLITE_OK) throw SqliteError(message("bind"));
  }
  int rc;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    Row r;
    int n = sqlite3_column_count(s.st);
    for (int c = 0; c < n; ++c) {
      if (sqlite3_column_type(s.st, c) == SQLITE_NULL) {
        r.emplace_back();
      } else {
        // A value of zero length may come back as a null pointer; it becomes an empty string,
        // distinct from the empty optional of a NULL column.
        const void* p = sqlite3_column_blob(s.st, c);
        r.emplace_back(p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s.st, c)))
                         : std::string());
      }
    }
    row(r);
  }
  if (rc != SQLITE_DONE) throw SqliteError(message("step"));
}

std::string SqliteFile::journalMode() {
  std::string mode;
  query("PRAGMA journal_mode", {}, [&](const Row& r) {
    if (!r.empty() && r[0]) mode = *r[0];
  });
  return mode;
}

}  // namespace platform::native
