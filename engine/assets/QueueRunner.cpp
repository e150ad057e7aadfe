/*
 * Takes a queue of asset entries from the first fetch to the final progress report. start() opens
 * several chains; each entry goes through processRawAsset() to onElementLoaded(), which starts the
 * next entry in its place, so the number in flight stays bounded. After the last entry the
 * collected XML goes through processXml() tick by tick, and finish() closes the run. The steps
 * share one LoadRun, held by their callbacks, whose cancelled and ended flags keep late callbacks
 * from reporting.
 */
#include "engine/assets/QueueRunner.h"

#include <algorithm>

#include "platform/core/RunLoop.h"

namespace tarvine {

using platform::RunLoop;

namespace {
constexpr double PROGRESS_PART_ASSETS = 0.9;
constexpr double PROGRESS_PART_XMLS = 1.0 - PROGRESS_PART_ASSETS;
// Of an entry's share, what its download counts for until it is processed.
constexpr double kDownloadShare = 0.8;
}  // namespace

void QueueRunner::start(std::vector<AssetQueueEntry> entries, ProgressFn onProgress, int numConnections) {
  auto run = std::make_shared<LoadRun>();
  run->onProgress = std::move(onProgress);
  run->assetInfos = std::move(entries);
  run->assetCount = run->assetInfos.size();
  run->assetProgress.assign(run->assetCount, 0.0);
  runs_.push_back(run);
  // A count of zero or less still opens one chain, and chains beyond the number of entries return
  // at once.
  for (int i = 0; i < std::max(1, numConnections); ++i) loadNextQueueElement(run);
}

void QueueRunner::cancelAll() {
  // The flag is needed besides clearing the list, because pending callbacks hold their own
  // references to the run.
  for (auto& run : runs_) run->cancelled = true;
  runs_.clear();
}

void QueueRunner::end(const LoadRunRef& run) {
  run->ended = true;
  std::erase(runs_, run);
}

void QueueRunner::loadNextQueueElement(const LoadRunRef& run) {
  if (run->assetIndex >= run->assetInfos.size()) return;
  size_t index = run->assetIndex++;
  if (run->cancelled) return;
  processRawAsset(run, index);
}

void QueueRunner::processRawAsset(const LoadRunRef& run, size_t index) {
  const AssetQueueEntry& entry = run->assetInfos[index];
  // Shared by all copies of onComplete, so a second call cannot lower assetCount twice for one
  // entry.
  auto finished = std::make_shared<bool>(false);
  // Handed to the fetcher and the processor; bound to the owner like theirs.
  std::function<void()> onComplete =
      platform::Callable<void()>(platform::callable_fn(&owner_, [this, run, index, finished] {
        if (*finished) return;
        *finished = true;
        onElementLoaded(run, index);
      }));
  AssetFetcher::ProgressFn progress =
      platform::Callable<void(double)>(platform::callable_fn(&owner_, [this, run, index](double ratio) {
        if (!run->cancelled) updateAssetProgress(run, index, ratio * kDownloadShare);
      }));
  fetcher_.fetch(entry.name, entry.asset, entry.domain, progress,
                 platform::Callable<void(const RawAsset&)>(
                     platform::callable_fn(&owner_, [this, run, index, onComplete](const RawAsset& asset) {
                       processor_.process(run, run->assetInfos[index], asset, onComplete);
                     })));
}

// With four entries, one complete and one half downloaded, the sum is 1 + 0.5 x 0.8 = 1.4 and the
// report is 1.4 / 4 x 0.9 = 0.315.
void QueueRunner::updateAssetProgress(const LoadRunRef& run, size_t index, double p) {
  if (run->cancelled || run->ended) return;
  run->assetProgress[index] = p;
  double sum = 0;
  for (double v : run->assetProgress) sum += v;
  run->onProgress(sum / static_cast<double>(run->assetProgress.size()) * PROGRESS_PART_ASSETS);
}

void QueueRunner::onElementLoaded(const LoadRunRef& run, size_t index) {
  if (run->ended || run->cancelled) return;
  // Counts the entries still to complete, not those still to start.
  --run->assetCount;
  if (run->assetCount >= 1) {
    updateAssetProgress(run, index, 1);
    loadNextQueueElement(run);
  } else if (!run->xmls.empty()) {
    updateAssetProgress(run, index, 1);
    // The partition is stable, so documents keep their collected order within each group.
    std::stable_partition(run->xmls.begin(), run->xmls.end(),
                          [](const platform::XMLRef& x) { return x->rootName() == "TextureAtlas"; });
    RunLoop::main().setTimeout(1, platform::callable_fn(&owner_, [this, run] { processXml(run, 0); }));
  } else {
    // Ended before the last report, so the callback finds this run already gone from numRuns().
    end(run);
    run->onProgress(1);
  }
}

void QueueRunner::processXml(const LoadRunRef& run, size_t i) {
  if (run->cancelled || run->ended) return;
  size_t n = run->xmls.size();
  if (i == n) return finish(run);
  processor_.processXml(run->xmls[i]);
  // Dividing by n + 1 keeps this below 1: two documents report about 0.933 and 0.967, and finish()
  // reports the 1.
  run->onProgress(PROGRESS_PART_ASSETS +
                  PROGRESS_PART_XMLS * static_cast<double>(i + 1) / static_cast<double>(n + 1));
  RunLoop::main().setTimeout(1, platform::callable_fn(&owner_, [this, run, i] { processXml(run, i + 1); }));
}

void QueueRunner::finish(const LoadRunRef& run) {
  RunLoop::main().setTimeout(1, platform::callable_fn(&owner_, [this, run] {
                               if (run->cancelled || run->ended) return;
                               end(run);
                               run->onProgress(1);
                             }));
}

}  // namespace tarvine
