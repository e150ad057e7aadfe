/*
 * Owns its cells in order and keeps length in step with the vector, while each cell points back
 * only weakly, so no ownership cycle arises.
 */
#include "app/store/ItemContainer.h"

#include "engine/foundation/Logger.h"

namespace kestrova::app {

ItemContainer::ItemContainer() = default;
ItemContainer::~ItemContainer() = default;

void ItemContainer::addChild(const ItemRef& item) {
  itemVector.push_back(item);
  length = static_cast<int>(itemVector.size());
  // Empty unless a shared_ptr already owns this container.
  item->parent = weak_from_this();
}

ItemRef ItemContainer::getChildAt(unsigned index) const {
  if (index >= itemVector.size()) {
    tarvine::Logger::getLogger("ItemContainer").debug("getChildAt超出范围");
    return nullptr;
  }
  return itemVector[index];
}

void ItemContainer::dispose() {
  for (const auto& item : itemVector) item->disposeImage();
  itemVector.clear();
  length = 0;
}

}  // namespace kestrova::app
