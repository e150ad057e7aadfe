// The merged-file container (films kept locally, material blocks): opened
// as stored, with each item's content inflated, and as a whole zlib stream.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/model/MergeFileBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::ByteArray;
  for (bool uncompress : {false, true}) {
    ByteArray bytes(data, size);
    try {
      tarvine::MergeFileBlock block(bytes, uncompress);
      for (const std::string& id : block.listFileIds()) {
        auto item = block.getFileBlock(id);
        if (item && item->content) (void)item->content->toString();
      }
      block.dispose();
    } catch (const std::exception&) {
    }
  }
  try {
    auto block = tarvine::MergeFileBlock::fromCompressed(ByteArray(data, size));
    (void)block->listFileIds().size();
  } catch (const std::exception&) {
  }
  (void)tarvine::MergeFileBlock::isBlockData(ByteArray(data, size));
  return 0;
}
