#pragma once
// The one table of the stand-in's routes, from which every request gets the
// most specific route that matches it. A route names a method ("" for any;
// "GET" answers "HEAD" too), a path (exact, or a prefix) and the query
// fields that must hold given values (URL-decoded). The most specific routes
// come first: exact paths before prefixes, longer paths before shorter,
// more query conditions before fewer, and among routes alike in all that, a
// named method before "any"; routes alike in everything keep the order they
// were added in, the first one answering.
//
// A request goes to the first route whose path and query match and whose
// method fits. When the most specific routes that match its path and query
// all name other methods, the answer is "method not allowed" with those
// methods: a less specific route (a catch-all on a shorter prefix, or one
// without the query conditions) never answers in their place. Nothing
// matching the path and query: "not found".
//
// Not thread-safe: the server guards it with its own lock.

#include <string>
#include <utility>
#include <vector>

#include "tools/server/LoopbackServer.h"

namespace tools {

class RouteTable {
 public:
  enum class Outcome { Found, MethodNotAllowed, NotFound };
  struct Lookup {
    Outcome outcome = Outcome::NotFound;
    LoopbackServer::Handler handler;  // when Found
    std::vector<std::string> allowed;  // when MethodNotAllowed: the methods that would fit, sorted
  };

  void add(LoopbackServer::RouteSpec spec, LoopbackServer::Handler handler);
  Lookup find(const std::string& method, const std::string& path, const std::string& query) const;
  size_t size() const { return routes_.size(); }

  // Whether `a` is tried before `b`.
  static bool moreSpecific(const LoopbackServer::RouteSpec& a, const LoopbackServer::RouteSpec& b);

 private:
  struct Entry {
    LoopbackServer::RouteSpec spec;
    LoopbackServer::Handler handler;
  };
  // Same path kind, length and number of query conditions: routes that can
  // match one request only together.
  static bool sameRank(const LoopbackServer::RouteSpec& a, const LoopbackServer::RouteSpec& b);

  std::vector<Entry> routes_;  // most specific first
};

}  // namespace tools
