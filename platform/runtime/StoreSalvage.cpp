/*
 * Recovers what it can from a damaged SQLite store by running overlapping queries over the same
 * tables, in different orders and through different structures, so that where one stops at damage
 * another may still get through. The constructor does all the reading; rows() only arranges the
 * result. Keys are recorded apart from values, so an entry seen only in the index is still known
 * to have existed.
 */
#include "platform/runtime/StoreSalvage.h"

#include <sqlite3.h>

#include <functional>

namespace platform {

namespace {

using Bind = std::function<void(sqlite3_stmt*)>;
using RowFn = std::function<void(sqlite3_stmt*)>;

// Runs one query until its end or its first error, handing each result row
// to `row`. True when it reached the end.
bool scan(sqlite3* db, const char* sql, const Bind& bind, const RowFn& row, int* count = nullptr) {
  sqlite3_stmt* st = nullptr;
  // Preparing also fails when a table or index named in the query does not exist, so a missing
  // form of the store simply adds nothing.
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return false;
  }
  if (bind) bind(st);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    row(st);
    if (count) ++*count;
  }
  sqlite3_finalize(st);
  // Rows handed over before an error stay with the caller; false only says that the scan ended
  // early.
  return rc == SQLITE_DONE;
}

std::string column(sqlite3_stmt* st, int i) {
  const void* p = sqlite3_column_blob(st, i);
  // The pointer is null for NULL and for a zero-length blob, and both become an empty text. The
  // explicit byte count keeps zero bytes inside a value.
  return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(st, i)) : std::string();
}

// Bounds the look-ups past a damaged stretch of rows.
constexpr int kMaxJumps = 48;

}  // namespace

StoreSalvage::StoreSalvage(sqlite3* db, const std::vector<std::string>& firstMembers) : db_(db), first_(firstMembers) {
  if (!db_) return;
  auto entryRow = [this](int from) {
    return [this, from](sqlite3_stmt* st) {
      keep(Key(column(st, from), sqlite3_column_int(st, from + 1) != 0, column(st, from + 2)), column(st, from + 3));
    };
  };
  auto keyRow = [this](sqlite3_stmt* st) {
    seeKey(Key(column(st, 0), sqlite3_column_int(st, 1) != 0, column(st, 2)));
  };
  // The members asked for first: a direct look-up reaches their pages
  // whatever lies before them.
  for (const auto& member : first_) {
    Bind bindMember = [&member](sqlite3_stmt* st) {
      sqlite3_bind_text(st, 1, member.data(), static_cast<int>(member.size()), SQLITE_TRANSIENT);
    };
    // The third query asks for no value and goes through the index SQLite made for the table's
    // constraint, so it can name entries whose rows are unreadable. The search for "value" in the
    // text picks the matching row handler.
    for (const char* sql : {"SELECT member, nested, key, value FROM entries WHERE member = ?1 ORDER BY nested, key",
                            "SELECT member, nested, key, value FROM entries WHERE member = ?1 ORDER BY nested DESC, key DESC",
                            "SELECT member, nested, key FROM entries INDEXED BY sqlite_autoindex_entries_1 WHERE member = ?1"})
      scan(db_, sql, bindMember, std::string(sql).find("value") != std::string::npos ? RowFn(entryRow(0)) : RowFn(keyRow));
  }
  // The whole table, in key order both ways.
  scan(db_, "SELECT member, nested, key, value FROM entries ORDER BY member, nested, key", nullptr, entryRow(0));
  // If ascending order stops at the fifth of ten rows, it has given the first four; descending
  // order can still give the tenth down to the sixth.
  scan(db_, "SELECT member, nested, key, value FROM entries ORDER BY member DESC, nested DESC, key DESC", nullptr,
       entryRow(0));
  scan(db_, "SELECT member, nested, key FROM entries INDEXED BY sqlite_autoindex_entries_1 ORDER BY member, nested, key",
       nullptr, keyRow);
  scan(db_,
       "SELECT member, nested, key FROM entries INDEXED BY sqlite_autoindex_entries_1"
       " ORDER BY member DESC, nested DESC, key DESC",
       nullptr, keyRow);
  // In row order, both ways, and on past every damaged stretch.
  byRowOrderFrom(0);
  scan(db_, "SELECT member, nested, key, value FROM entries NOT INDEXED ORDER BY rowid DESC", nullptr, entryRow(0));
  // The earlier form.
  auto legacyRow = [this](sqlite3_stmt* st) { legacy_.emplace(column(st, 0), column(st, 1)); };
  scan(db_, "SELECT key, value FROM members ORDER BY rowid", nullptr, legacyRow);
  scan(db_, "SELECT key, value FROM members ORDER BY rowid DESC", nullptr, legacyRow);
}

void StoreSalvage::byRowOrderFrom(long long from) {
  long long last = from - 1;
  auto row = [this, &last](sqlite3_stmt* st) {
    last = sqlite3_column_int64(st, 0);
    keep(Key(column(st, 1), sqlite3_column_int(st, 2) != 0, column(st, 3)), column(st, 4));
  };
  // Stays -1 when the table is empty or the query fails; then only a completed scan or kMaxJumps
  // ends the loop.
  long long highest = -1;
  scan(db_, "SELECT max(rowid) FROM entries", nullptr, [&highest](sqlite3_stmt* st) {
    if (sqlite3_column_type(st, 0) != SQLITE_NULL) highest = sqlite3_column_int64(st, 0);
  });
  long long start = from;
  long long jump = 1;
  for (int attempt = 0; attempt < kMaxJumps; ++attempt) {
    int count = 0;
    const long long before = last;
    Bind bindFrom = [start](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, start); };
    if (scan(db_, "SELECT rowid, member, nested, key, value FROM entries NOT INDEXED WHERE rowid >= ?1 ORDER BY rowid",
             bindFrom, row, &count))
      return;
    // Example: rows up to 10 are read and 11 to 13 are damaged. The next start is 11, which fails
    // at once, then 12, then 14, where reading resumes. Doubling crosses wide damage in few
    // attempts, and readable rows it leaps over are left to the other scans.
    if (last > before) {
      jump = 1;  // stopped past some rows: go on right after the last one read
      start = last + 1;
    } else {
      start += jump;  // stopped at once: skip ahead further each time
      jump *= 2;
    }
    if (highest >= 0 && start > highest) return;
  }
}

void StoreSalvage::keep(const Key& key, std::string value) {
  seeKey(key);
  rows_.emplace(key, std::move(value));
}

void StoreSalvage::seeKey(const Key& key) {
  // A key met again by a later scan is not added twice, so keys_ keeps the order of first
  // discovery.
  if (seen_.emplace(key, true).second) keys_.push_back(key);
}

// Rows of the members asked for first lead the result, so a caller can write them before the rest.
// Within both groups the order is that of rows_, not that of first_.
std::vector<StoreSalvage::Row> StoreSalvage::rows() const {
  std::vector<Row> firstRows, others;
  for (const auto& [key, value] : rows_) {
    const auto& member = std::get<0>(key);
    bool isFirst = false;
    for (const auto& m : first_) isFirst = isFirst || m == member;
    (isFirst ? firstRows : others).push_back(Row{member, std::get<1>(key), std::get<2>(key), value});
  }
  firstRows.insert(firstRows.end(), others.begin(), others.end());
  return firstRows;
}

}  // namespace platform
