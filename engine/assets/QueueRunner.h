#pragma once
// Runs the loadQueue runs of an asset store. A run starts its entries
// strictly in queue order, numConnections at a time; each entry is fetched
// (AssetFetcher) and processed (AssetProcessor) and counts once complete.
// Progress is the mean over the entries (a downloading entry counts its
// fetched fraction x 0.8, a complete one 1) x 0.9; when atlas or font XML
// was collected, those documents are processed one per 1 ms timer tick
// (reporting 0.9 + 0.1 x (i + 1) / (n + 1)), atlases first. A run ends with
// exactly one onProgress(1), unless it is cancelled: then nothing more is
// reported and its entries not yet started never start, while those in
// flight still store what they bring.
//
// Belongs to an AssetManager that keeps it as a member; its callbacks are
// bound to that owner.

#include <functional>
#include <vector>

#include "engine/assets/AssetFetcher.h"
#include "engine/assets/AssetProcessor.h"
#include "engine/assets/LoadRun.h"

namespace tarvine {

class QueueRunner {
 public:
  using ProgressFn = std::function<void(double ratio)>;

  QueueRunner(platform::Object& owner, AssetFetcher& fetcher, AssetProcessor& processor)
      : owner_(owner), fetcher_(fetcher), processor_(processor) {}

  void start(std::vector<AssetQueueEntry> entries, ProgressFn onProgress, int numConnections);
  // Cancels every run under way.
  void cancelAll();
  // Runs started and neither ended nor cancelled.
  size_t numRuns() const { return runs_.size(); }

 private:
  void loadNextQueueElement(const LoadRunRef& run);
  void processRawAsset(const LoadRunRef& run, size_t index);
  void onElementLoaded(const LoadRunRef& run, size_t index);
  void updateAssetProgress(const LoadRunRef& run, size_t index, double p);
  void processXml(const LoadRunRef& run, size_t i);
  void finish(const LoadRunRef& run);
  void end(const LoadRunRef& run);

  platform::Object& owner_;
  AssetFetcher& fetcher_;
  AssetProcessor& processor_;
  std::vector<LoadRunRef> runs_;
};

}  // namespace tarvine
