// A downloaded record block ("c.z"): a zlib-compressed merged-file
// container whose items are record JSON, read into the records their ids
// name, as the asset store does.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "engine/foundation/Json.h"
#include "engine/model/AnimInfo.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/model/SceneInfo.h"

namespace {

// Fills a fresh record from the JSON, then serializes and clones it only to run that code;
// exceptions pass to the caller's per-item catch.
template <class Record>
void read(const platform::Value& json) {
  auto record = std::make_shared<Record>();
  record->copyJSON(json);
  (void)record->toJSON();
  (void)record->clone();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::shared_ptr<tarvine::MergeFileBlock> block;
  try {
    block = tarvine::MergeFileBlock::fromCompressed(platform::ByteArray(data, size));
  } catch (const std::exception&) {
    return 0;
  }
  for (const std::string& id : block->listFileIds()) {
    auto item = block->getFileBlock(id);
    if (!item) continue;
    // substr from position 0 cannot throw: an id shorter than two characters is taken whole, and
    // an empty one gives an empty type.
    const std::string type = id.substr(0, 2);
    // The try sits inside the loop so that one malformed item does not stop the items after it.
    try {
      // An item without content is decoded as empty text instead of being skipped.
      platform::Value json = tarvine::Json::decode(
          item->content ? std::string_view(reinterpret_cast<const char*>(item->content->data()), item->content->length())
                        : std::string_view());
      // An id starting with "93" is read as AnimInfo; a prefix not listed falls through to
      // BundleInfo, the same record as "20" to "23".
      if (type == "20" || type == "21" || type == "22" || type == "23") read<tarvine::BundleInfo>(json);
      else if (type == "93") read<tarvine::AnimInfo>(json);
      else if (type == "92") read<tarvine::SceneInfo>(json);
      else read<tarvine::BundleInfo>(json);
    } catch (const std::exception&) {
    }
  }
  block->dispose();
  return 0;
}
