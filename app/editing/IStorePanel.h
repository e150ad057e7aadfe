#pragma once
// A store panel as the template controller drives it (the character store
// of the template layout): configured before its first init (the list's
// first request, cells per row, page size, cell aspect), initialised once,
// redrawn from what it loaded (loadJson) when opened again, shown and
// hidden, emptied by disposeScreen (after which init starts afresh), and
// handed the band bitmap it paints into (null takes it back). The store's
// panels implement it; a pick on the panel reaches the layout as the
// bubbling event "addMaterial" {"key"}.

#include <memory>
#include <string>

namespace platform {
class BitmapData;
}

namespace kestrova::app {

class IStorePanel {
 public:
  virtual ~IStorePanel() = default;
  virtual void configure(const std::string& firstRequest, int columns, int pageSize, double aspectRatio) = 0;
  virtual bool isInited() const = 0;
  virtual void init() = 0;
  virtual void loadJson() = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void disposeScreen() = 0;
  virtual void setBitmapData(std::shared_ptr<platform::BitmapData> band) = 0;
};

}  // namespace kestrova::app
