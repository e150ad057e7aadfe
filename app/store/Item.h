#pragma once
// One cell of a store panel: a record of a store reply and the rectangle it
// is painted in. Not a display object: load() fetches the record's
// thumbnail through the request queue (local cache on; http and https
// addresses only, anything else fails at once) and paints the cell (the
// picture scaled to the cell's width at its aspect ratio, the title and the
// price on one line below it, the credit line under them except in theme
// cells) into the panel's scratch cell bitmap, which the panel then copies
// into its band (Box::drawBitMapData). A record without a thumbnail shows
// the music icon. States: "" before the first load, then "loading",
// "loaded" or "loadfailed"; a picture that arrives while the panel is
// hidden is not painted and the cell stays "loading". Only the completion
// of the latest load counts. Titles of character and prop cells keep 5
// characters (then "…") from 6 on, of theme and scene cells 7 from 8 on.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Generation.h"
#include "platform/core/Value.h"
#include "platform/runtime/BitmapData.h"

namespace kestrova::app {

class Box;
class ItemContainer;

class Item : public std::enable_shared_from_this<Item> {
 public:
  static constexpr const char* LOADING = "loading";
  static constexpr const char* LOADED = "loaded";
  static constexpr const char* LOAD_FAILED = "loadfailed";
  static constexpr const char* FREE = "免费";

  // data null: an empty cell.
  Item(std::string type, double aspectRatio, const platform::Value& data, const std::shared_ptr<Box>& rootBox);
  ~Item();

  // Takes the panel's cell bitmap (when given) and fetches and paints the thumbnail.
  void load(const platform::BitmapDataRef& bitmapData = nullptr);
  // Progress of the thumbnail request: at 0 (it started) the placeholder is painted.
  void addLoading(double progress);
  // The thumbnail's reply: a bitmap is painted, anything else ignored.
  void onComplete(const platform::Value& content);
  // Paints the cell with that picture and hands it to the panel.
  void drawToBigBitmapData(const platform::BitmapData& picture);
  // Drops an image loader of the cell; cells fetch through the request
  // queue and hold none, so there is nothing to drop.
  void disposeImage();

  const platform::BitmapDataRef& bitmapData() const { return _bitmapData; }
  std::shared_ptr<Box> panel() const { return rootBox.lock(); }

  std::string id;
  platform::Value data;
  std::string url;
  std::string title;
  std::string price;
  std::string copyright;
  std::string type;
  double aspectRatio = 0;
  double x = 0, y = 0, width = 0, height = 0;
  double textfieldHeight = 0;
  uint32_t color = 0;
  std::weak_ptr<ItemContainer> parent;
  std::weak_ptr<Box> rootBox;
  std::string loadState;

 private:
  void onThumbnail(platform::Generation::Ticket ticket, const platform::Value& result);
  void onProgress(platform::Generation::Ticket ticket, double progress);
  bool panelShowing() const;

  platform::BitmapDataRef _bitmapData;
  platform::Generation loads_;
};

using ItemRef = std::shared_ptr<Item>;

}  // namespace kestrova::app
