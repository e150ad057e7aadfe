#pragma once
// An ordered list of store cells with a rectangle in the panel's frame (the
// band's frame less the band's place). Adding a cell makes this container
// its parent; getChildAt past the end answers null.

#include <memory>
#include <vector>

#include "app/store/Item.h"

namespace kestrova::app {

class ItemContainer : public std::enable_shared_from_this<ItemContainer> {
 public:
  ItemContainer();
  virtual ~ItemContainer();

  void addChild(const ItemRef& item);
  // The cell at index, or null beyond the end.
  ItemRef getChildAt(unsigned index) const;
  // disposeImage on every cell, then forgets them.
  void dispose();
  unsigned numChildren() const { return static_cast<unsigned>(itemVector.size()); }

  double x = 0, y = 0, width = 0, height = 0;
  int length = 0;
  std::vector<ItemRef> itemVector;
};

using ItemContainerRef = std::shared_ptr<ItemContainer>;

}  // namespace kestrova::app
