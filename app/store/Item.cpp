/*
 * Turns one store record into display text and paints it, with its thumbnail, into a scratch
 * bitmap. load() takes a ticket and starts the request; its callbacks do nothing once a later load
 * has taken a newer ticket. A bitmap reply goes through onComplete to drawToBigBitmapData, which
 * composes the cell, hands it to the Box and lets go of the scratch bitmap. The Box is held
 * weakly, so painting first checks that it is still alive and showing.
 */
#include "app/store/Item.h"

#include "app/store/Box.h"
#include "app/store/StorePictures.h"
#include "app/store/StoreRequests.h"
#include "engine/assets/NetworkManager.h"
#include "platform/scene/classic/Bitmap.h"

namespace kestrova::app {

using platform::Value;

namespace {

// A field as text; a missing one reads as empty.
std::string textOf(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// The text whole when it has at most `keep` characters (UTF-8 code points),
// else its first `keep` characters and "…".
std::string shortened(const std::string& text, size_t keep) {
  size_t chars = 0, cut = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character; skipping them counts characters, not bytes,
    // and keeps the cut off the middle of one.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // With keep 5 this is the offset of the sixth character, so substr(0, cut) holds exactly five.
    if (chars == keep) cut = i;
    ++chars;
  }
  if (chars <= keep) return text;
  return text.substr(0, cut) + "\u2026";
}

}  // namespace

Item::Item(std::string type_, double aspectRatio_, const Value& data_, const std::shared_ptr<Box>& rootBox_)
    : type(std::move(type_)), aspectRatio(aspectRatio_), rootBox(rootBox_) {
  if (data_.isNullish()) return;
  data = data_;
  id = textOf(data.get("id"));
  title = textOf(data.get("title"));
  if (type == "xingxiangBox" || type == "daojuBox") title = shortened(title, 5);
  if (type == "zhutiBox" || type == "changjingBox") title = shortened(title, 7);
  Value p = data.get("price");
  // Compared before conversion to text, so that a price of 0 shows the FREE label and not a digit.
  price = p.looseEquals(Value(0)) ? FREE : textOf(p);
  copyright = textOf(data.get("copyright"));
  url = textOf(data.get("thumb"));
}

Item::~Item() = default;

bool Item::panelShowing() const {
  auto box = rootBox.lock();
  return box && box->isShowing();
}

void Item::load(const platform::BitmapDataRef& bitmapData) {
  // A call without a bitmap keeps the one already held, if there is one.
  if (bitmapData) _bitmapData = bitmapData;
  loadState = LOADING;
  // Taken before the early returns, so that a load ending without a request still outdates an
  // earlier one in flight.
  const auto ticket = loads_.take();
  if (url.empty()) {
    drawToBigBitmapData(StorePictures::musicPicture());
    return;
  }
  if (!StoreRequests::isWebAddress(url)) {  // no local files or other schemes
    loadState = LOAD_FAILED;
    return;
  }
  tarvine::NetworkManager::instance().loadUrl(
      url, platform::callable_fn<void(double)>(this, [this, ticket](double p) { onProgress(ticket, p); }),
      platform::callable_fn<void(const Value&)>(this, [this, ticket](const Value& r) { onThumbnail(ticket, r); }),
      true);
}

void Item::onProgress(platform::Generation::Ticket ticket, double progress) {
  if (loads_.isCurrent(ticket)) addLoading(progress);
}

void Item::onThumbnail(platform::Generation::Ticket ticket, const Value& result) {
  if (!loads_.isCurrent(ticket)) return;  // an earlier load of this cell
  if (result.isNullish() || (result.isMap() && result.has("errId"))) {
    loadState = LOAD_FAILED;
    return;
  }
  onComplete(result);
}

void Item::addLoading(double progress) {
  if (progress > 0 || !_bitmapData) return;
  const platform::BitmapData& picture = StorePictures::loadingPicture();
  double px = (width - picture.width()) * 0.5, py = (height - picture.height()) * 0.5;
  // Cells of an ItemBox share one bitmap, so it may still hold another cell's painting.
  _bitmapData->fillRect(_bitmapData->rect(), color);
  _bitmapData->copyPixels(picture, picture.rect(), platform::Point(px, py));
  if (panelShowing()) rootBox.lock()->drawBitMapData(*this);
}

void Item::onComplete(const Value& content) {
  auto shown = content.as<platform::classic::Bitmap>();
  if (!shown || !shown->bitmapData()) return;
  platform::BitmapDataRef picture = shown->bitmapData();
  drawToBigBitmapData(*picture);
  // The pixels are no longer needed once painted; the Bitmap then drops its reference so that it
  // does not keep a disposed picture.
  picture->dispose();
  shown->setBitmapData(nullptr);
}

void Item::drawToBigBitmapData(const platform::BitmapData& picture) {
  auto box = rootBox.lock();
  if (!_bitmapData || !box || !box->isShowing()) return;
  _bitmapData->fillRect(_bitmapData->rect(), color);
  // Each axis is scaled by itself: a cell 130 wide at ratio 16/13 gives a picture area 160 high,
  // so a 260 by 320 picture is scaled by 0.5 both ways.
  platform::Matrix m(width / picture.width(), 0, 0, width * aspectRatio / picture.height(), 0, 0);
  _bitmapData->draw(picture, &m);
  // For width 100, ratio 0.564 and text height 20 this is 56.4 + 4 = 60.4, and the credit line
  // starts at 80.4.
  const double t = width * aspectRatio + textfieldHeight * 0.2;
  auto drawText = [&](platform::classic::TextField& field, const std::string& text, double y) {
    field.setText(text);
    field.setWidth(width);
    field.setHeight(textfieldHeight);
    field.setY(y);
    platform::Matrix at(1, 0, 0, 1, 0, y);
    _bitmapData->draw(field, &at);
  };
  drawText(*box->titleTextField, title, t);
  drawText(*box->priceTextField, price, t);
  if (type != "zhutiBox") drawText(*box->copyrightTextField, copyright, t + textfieldHeight);
  if (box->isShowing()) {
    box->drawBitMapData(*this);
    disposeImage();
  }
  loadState = LOADED;
  // With the reference gone, this cell cannot paint again until load() is given a bitmap.
  _bitmapData = nullptr;
}

void Item::disposeImage() {}

}  // namespace kestrova::app
