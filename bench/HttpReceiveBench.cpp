// Receiving a material over HTTP and keeping it for the cache.
//
// Receive: an 8 MiB reply from the loopback stand-in through URLLoader (the
// client with its limits: time, rate and size checks, a capped buffer)
// beside a baseline of bare libcurl writing into a vector in the same
// process. Pack: the cache's stored form of the body, compressed straight
// from the reply (ByteArray::compressedCopy) beside the older way, a plain
// copy compressed in place. The ratios are printed at the end (1.0 is as
// fast as the baseline), with the most reply bytes the client held.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/URLLoader.h"
#include "tools/server/LoopbackServer.h"

namespace {

constexpr size_t kReply = 8 << 20;

std::string reply() {
  std::string s(kReply, '\0');
  uint32_t x = 7;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 27);  // some repetition, as in images
  }
  return s;
}

tools::LoopbackServer& server() {
  static tools::LoopbackServer* s = [] {
    auto* srv = new tools::LoopbackServer();
    static const std::string body = reply();
    srv->route("GET", "/m", [](const tools::LoopbackServer::Request&) {
      return tools::LoopbackServer::Reply{200, "application/octet-stream", body, {}};
    });
    srv->start();
    return srv;
  }();
  return *s;
}

std::map<std::string, double>& times() {
  static std::map<std::string, double> t;
  return t;
}

void BM_Receive_URLLoader(benchmark::State& state) {
  std::string url = server().baseUrl() + "/m";
  platform::RunLoop::main().useRealClock();
  platform::HttpClient::instance().resetPeakHeldBytes();
  for (auto _ : state) {
    auto loader = std::make_shared<platform::URLLoader>();
    bool done = false;
    loader->on("complete", [&](platform::Event&) { done = true; });
    loader->on("ioError", [&](platform::Event&) { done = true; });
    loader->load(platform::URLRequest(url));
    platform::RunLoop::main().runUntil([&] { return done; }, 60000);
    if (!loader->data() || loader->data()->length() != kReply) state.SkipWithError("short reply");
  }
}

size_t toVector(char* p, size_t size, size_t n, void* out) {
  auto* v = static_cast<std::vector<uint8_t>*>(out);
  v->insert(v->end(), p, p + size * n);
  return size * n;
}

void BM_Receive_BareCurl(benchmark::State& state) {
  std::string url = server().baseUrl() + "/m";
  for (auto _ : state) {
    std::vector<uint8_t> body;
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &toVector);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(e);
    curl_easy_cleanup(e);
    if (body.size() != kReply) state.SkipWithError("short reply");
  }
}

void BM_Pack_CompressedCopy(benchmark::State& state) {
  platform::ByteArray body(reply().data(), kReply);
  for (auto _ : state) benchmark::DoNotOptimize(body.compressedCopy());
}

void BM_Pack_CopyThenCompress(benchmark::State& state) {
  platform::ByteArray body(reply().data(), kReply);
  for (auto _ : state) {
    auto copy = std::make_shared<platform::ByteArray>(body.vector());
    copy->compress();
    benchmark::DoNotOptimize(copy);
  }
}

BENCHMARK(BM_Receive_URLLoader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Receive_BareCurl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pack_CompressedCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack_CopyThenCompress)->Unit(benchmark::kMillisecond);

// Keeps each run's mean time per iteration, to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) times()[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = times();
  auto ratio = [&](const char* a, const char* b) {
    auto ia = t.find(std::string(a) + "/real_time");
    auto ib = t.find(std::string(b) + "/real_time");
    if (ia == t.end()) ia = t.find(a);
    if (ib == t.end()) ib = t.find(b);
    return ia != t.end() && ib != t.end() && ib->second > 0 ? ia->second / ib->second : 0.0;
  };
  std::printf("receive ratio (URLLoader / bare libcurl): %.2f\n", ratio("BM_Receive_URLLoader", "BM_Receive_BareCurl"));
  std::printf("pack ratio (compressedCopy / copy then compress): %.2f\n",
              ratio("BM_Pack_CompressedCopy", "BM_Pack_CopyThenCompress"));
  std::printf("most reply bytes held by the client: %zu (reply %zu)\n",
              platform::HttpClient::instance().peakHeldBytes(), kReply);
  server().stop();
  return 0;
}
