/*
 * Sorts routes as they are added, so that a lookup is one walk from the front. The order comes
 * from a rank tuple: add inserts by it, and find relies on it to stop at the first match that
 * ranks below an earlier one. On the way find gathers the methods that did not fit, which become
 * the answer when no route takes the request.
 */
#include "tools/server/RouteTable.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "tools/server/FormText.h"

namespace tools {

namespace {

using Spec = LoopbackServer::RouteSpec;

// The rank of a route: the lower, the earlier it is tried.
std::tuple<int, long, long, int> rank(const Spec& s) {
  // Tuples compare field by field, and sizes are negated so that larger ones sort first. Exact
  // "/a/b" gives (0, -4, ...) and precedes prefix "/a/b/c/" with (1, -7, ...), though that path is
  // longer.
  return {s.prefix ? 1 : 0, -static_cast<long>(s.path.size()), -static_cast<long>(s.query.size()),
          s.method.empty() ? 1 : 0};
}

bool pathMatches(const Spec& s, const std::string& path) {
  return s.prefix ? path.rfind(s.path, 0) == 0 : path == s.path;
}

bool queryMatches(const Spec& s, const std::map<std::string, std::string>& fields) {
  for (const auto& [name, value] : s.query) {
    auto it = fields.find(name);
    if (it == fields.end() || it->second != value) return false;
  }
  return true;
}

bool methodFits(const Spec& s, const std::string& method) {
  return s.method.empty() || s.method == method || (s.method == "GET" && method == "HEAD");
}

}  // namespace

bool RouteTable::moreSpecific(const Spec& a, const Spec& b) {
  return rank(a) < rank(b);
}

// The method is left out, so that find treats a GET and a POST route on one path as one group.
bool RouteTable::sameRank(const Spec& a, const Spec& b) {
  auto ra = rank(a), rb = rank(b);
  return std::get<0>(ra) == std::get<0>(rb) && std::get<1>(ra) == std::get<1>(rb) &&
         std::get<2>(ra) == std::get<2>(rb);
}

void RouteTable::add(Spec spec, LoopbackServer::Handler handler) {
  // After every route at least as specific: equals keep their order.
  auto at = std::upper_bound(routes_.begin(), routes_.end(), spec,
                             [](const Spec& s, const Entry& e) { return moreSpecific(s, e.spec); });
  routes_.insert(at, Entry{std::move(spec), std::move(handler)});
}

RouteTable::Lookup RouteTable::find(const std::string& method, const std::string& path,
                                    const std::string& query) const {
  const auto fields = formFields(query, RepeatedField::KeepLast);
  Lookup out;
  const Spec* firstMatch = nullptr;  // the most specific route matching path and query
  for (const Entry& e : routes_) {
    if (!pathMatches(e.spec, path) || !queryMatches(e.spec, fields)) continue;
    if (firstMatch && !sameRank(*firstMatch, e.spec)) break;  // less specific: never answers in their place
    firstMatch = &e.spec;
    if (methodFits(e.spec, method)) {
      out.outcome = Outcome::Found;
      out.handler = e.handler;
      out.allowed.clear();
      return out;
    }
    if (std::find(out.allowed.begin(), out.allowed.end(), e.spec.method) == out.allowed.end())
      out.allowed.push_back(e.spec.method);
  }
  out.outcome = firstMatch ? Outcome::MethodNotAllowed : Outcome::NotFound;
  // With GET and POST routes on one path, a PUT request gets GET, HEAD, POST.
  if (firstMatch && std::find(out.allowed.begin(), out.allowed.end(), "GET") != out.allowed.end())
    out.allowed.push_back("HEAD");
  std::sort(out.allowed.begin(), out.allowed.end());
  return out;
}

}  // namespace tools
