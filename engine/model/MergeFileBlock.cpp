/*
 * Opens a merged container into a map of items by id and a list of ids in file order. Both
 * constructors go through open(), while fromCompressed() inflates the whole container first and
 * then reads its items as they are. The map and the list have to be changed together, since
 * dispose() finds the items through the list.
 */
#include "engine/model/MergeFileBlock.h"

#include <algorithm>

#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::ByteArray;

const platform::ClassInfo& MergeFileBlock::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<MergeFileBlock>("MergeFileBlock", &platform::Object::staticClassInfo()).build();
  return info;
}

MergeFileBlock::MergeFileBlock(ByteArray& bytes, bool uncompress) { open(bytes, uncompress); }

MergeFileBlock::MergeFileBlock(const platform::ByteArrayRef& bytes, bool uncompress) {
  if (!bytes) throw NullReferenceError("container bytes");
  open(*bytes, uncompress);
}

void MergeFileBlock::open(ByteArray& bytes, bool uncompress) {
  // Reading starts at the first byte, wherever the caller's position was.
  bytes.setPosition(0);
  // One allowance shared by all items: after contents of 200 MiB, 56 MiB are left, and the next
  // item gets that or its own limit, whichever is smaller.
  size_t budget = MAX_INFLATED_LENGTH;
  while (bytes.bytesAvailable() >= MergeFileItem::HEADER_LENGTH) {
    auto item = std::make_shared<MergeFileItem>();
    item->readBytes(bytes, uncompress, std::min(budget, MergeFileItem::MAX_INFLATED_LENGTH));
    // The minimum keeps the unsigned budget from wrapping below zero.
    if (uncompress) budget -= std::min(budget, item->content->length());
    resMap[item->id] = item;
    fileIds.push_back(item->id);
  }
}

std::shared_ptr<MergeFileBlock> MergeFileBlock::fromCompressed(const ByteArray& bytes) {
  // The inflating is done on a separate array, so the caller's bytes stay compressed.
  ByteArray plain(bytes.vector());
  plain.uncompress(MAX_INFLATED_LENGTH);
  return std::make_shared<MergeFileBlock>(plain, false);
}

MergeFileItemRef MergeFileBlock::getFileBlock(const std::string& id) const {
  auto it = resMap.find(id);
  return it == resMap.end() ? nullptr : it->second;
}

std::vector<std::string>& MergeFileBlock::listFileIds() { return fileIds; }

void MergeFileBlock::pushFileItem(const MergeFileItemRef& item) {
  if (!item) throw NullReferenceError("container item");
  resMap[item->id] = item;
  fileIds.push_back(item->id);
}

// A repeated id finds its map entry gone the second time and is skipped. An id that a caller took
// out of the list leaves its item in the map.
void MergeFileBlock::dispose() {
  for (const auto& id : fileIds) {
    auto it = resMap.find(id);
    if (it == resMap.end()) continue;
    if (it->second) it->second->dispose();
    resMap.erase(it);
  }
  fileIds.clear();
}

// Tests the remaining length alone, not whether the bytes form a valid item.
bool MergeFileBlock::isBlockData(const ByteArray& bytes) {
  return bytes.bytesAvailable() >= MergeFileItem::HEADER_LENGTH;
}

bool MergeFileBlock::isBlockData(const platform::ByteArrayRef& bytes) {
  if (!bytes) throw NullReferenceError("container bytes");
  return isBlockData(*bytes);
}

}  // namespace tarvine
