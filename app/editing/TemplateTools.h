#pragma once
// The template controller's tools: the character store panel (opened when
// a character is selected, closed by its back button or when nothing is
// selected; at most one store panel shown; the band bitmap the list paints
// into exists only while the store is open; the first open initializes the
// list with 4 columns, 32 items a page and cells of 16:13, later opens only
// reload it; the store panel is an IStorePanel, laid out when it comes
// into the layout, handed the band while open and emptied when closed),
// the line-of-dialogue panel that slides over the film and the text input
// that edits the step's subtitle, the object tools (nothing without a
// selected character; a scene's alias begins with "S") and the material
// requests handed to the screen ("20" characters, "23" props, "93" actions,
// "94" camera moves). Owned by the controller.

#include <memory>
#include <string>

namespace platform {
class BitmapData;
class Value;
}  // namespace platform

namespace tarvine {
class MxSprite;
class ViewControl;
}  // namespace tarvine

namespace kestrova::app {

class TemplateAction;

class TemplateTools {
 public:
  enum class Tool { Facing, ZoomIn, ZoomOut, Resnapshot, Delete };
  static constexpr const char* kCharacters = "20";
  static constexpr const char* kProps = "23";
  static constexpr const char* kActions = "93";
  static constexpr const char* kCameraMoves = "94";
  static constexpr double kZoomStep = 0.05;
  static constexpr double kSlideSeconds = 0.3;
  static constexpr int kColumns = 4;
  static constexpr int kPageSize = 32;
  static constexpr double kCellRatio = 16.0 / 13.0;
  static constexpr int kBandPages = 4;

  explicit TemplateTools(TemplateAction& action);
  ~TemplateTools();

  void bundleSeleted(const std::shared_ptr<tarvine::MxSprite>& object);
  void openCharacterStore();
  void closeCharacterStore();
  // The selectedScreen setter: hides the old panel, shows the new one.
  void showPanel(std::shared_ptr<tarvine::ViewControl>& field,
                 const std::shared_ptr<tarvine::ViewControl>& panel);
  const std::shared_ptr<platform::BitmapData>& band() const { return bigBitmapData; }

  void slideTextPanelUp();
  void slideTextPanelDown();
  void openText();

  void objectTool(Tool tool);
  void requestActions(bool checkScene);
  void requestCameraMoves();
  void request(const char* type);

 private:
  void hideTextInput();
  void stopDubbing();
  void dropStore();
  std::shared_ptr<tarvine::MxSprite> toolTarget() const;
  void send(const platform::Value& request);

  TemplateAction& a_;
  std::shared_ptr<platform::BitmapData> bigBitmapData;
};

}  // namespace kestrova::app
