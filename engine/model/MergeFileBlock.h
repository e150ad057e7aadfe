#pragma once
// A merged-file container opened whole: its items back to back, found by id.
// Material blocks (".b") and films travel in it, either with every item's
// content compressed (films kept locally) or with the whole container
// compressed (downloads).

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/model/MergeFileItem.h"

namespace tarvine {

class MergeFileBlock : public platform::Object {
  PLATFORM_OBJECT(MergeFileBlock)

 public:
  // The most bytes a whole container, or all item contents of one container
  // together, may inflate to.
  static constexpr size_t MAX_INFLATED_LENGTH = size_t(256) << 20;

  // Reads every item from the start of bytes; uncompress inflates each
  // item's content. Fewer than 69 trailing bytes are ignored. An item cut
  // short, content that does not inflate, or inflated contents beyond
  // MAX_INFLATED_LENGTH throw, and no block is made.
  MergeFileBlock(platform::ByteArray& bytes, bool uncompress);
  // The same; a null array throws NullReferenceError.
  MergeFileBlock(const platform::ByteArrayRef& bytes, bool uncompress);

  // Opens a container whose whole byte array is one zlib stream (a
  // downloaded material block or film); its items are not inflated again.
  static std::shared_ptr<MergeFileBlock> fromCompressed(const platform::ByteArray& bytes);

  std::unordered_map<std::string, MergeFileItemRef> resMap;
  std::vector<std::string> fileIds;  // in file order; a repeated id is listed twice

  // The item of that id (the later one when an id repeats), or null.
  virtual MergeFileItemRef getFileBlock(const std::string& id) const;
  // The list of ids itself, not a copy.
  virtual std::vector<std::string>& listFileIds();
  virtual void pushFileItem(const MergeFileItemRef& item);
  // Disposes every item and empties the map and the list.
  virtual void dispose();

  // True when at least one item header (69 bytes) remains after the position.
  static bool isBlockData(const platform::ByteArray& bytes);
  static bool isBlockData(const platform::ByteArrayRef& bytes);

 private:
  void open(platform::ByteArray& bytes, bool uncompress);
};

using MergeFileBlockRef = std::shared_ptr<MergeFileBlock>;

}  // namespace tarvine
