#pragma once
// The film root: the scene object at the top of one film's tree. It holds
// the film's scenes (one of them current), the subtitle line, the logo and,
// once shown, a disclaimer line; it drives the process camera through the
// frame phases without holding it as a member, lays its pieces out when its
// size changes, and publishes the script methods that statements without an
// object name call.
//
// Members, in member order: the scenes that have been made current (each
// inserted at index 0 when it first becomes current), then the subtitle and
// the logo (added when the film root first reaches the stage), then the
// disclaimer. zSort does nothing, so the display order is the member order:
// scenes at the back, the lines and the logo in front.
//
// Making a scene current hides the previous one (exists false: skipped by
// the phases, hidden at the next draw); scenes that are no longer current
// stay members. addScene reuses the scene the film's context holds under
// the alias (moved to (0, 0), its members hidden, its colour set) or makes
// a new one; it does not make it current (switchScene does).
//
// Script methods: "addScene", "defaultScene" ("register.add"), "switchScene",
// "finality", "stepOver" ("register.play"). stepOver sends "step.over".

#include <cstdint>
#include <memory>
#include <string>

#include "engine/player/MxSubtitle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGroup.h"
#include "engine/rig/MxImage.h"
#include "engine/rig/MxScene.h"
#include "platform/scene/Texture.h"

namespace tarvine {

class AssetManager;

class Movie : public MxGroup {
  PLATFORM_OBJECT(Movie)
 public:
  static constexpr const char* EVENT_TYPE_FINALITY = "finality";
  static constexpr const char* EVENT_TYPE_STEP_OVER = "step.over";
  static constexpr double SUBTITLE_FONT_SIZE = 30;
  static constexpr uint32_t DEFAULT_SCENE_COLOR = 0xEAEDF1;

  Movie(Key key, std::shared_ptr<AssetManager> assetManager);
  ~Movie() override;

  // Inherited slots.
  void reset() override;
  void preUpdate(double passedTime) override;
  void update(double passedTime) override;
  void postUpdate(double passedTime) override;
  bool isPlaying() const override;
  void registerInterfaceDefaults() override;
  void finality() override {}
  void initialize() override;
  void zSort() override {}
  void updateDisplayList() override;

  // Logo size (fraction of the width), opacity and centre (fractions of the
  // width and height); lays the film out again.
  virtual void setLogoVariables(double size, double alpha, double x, double y);
  // Scales and places the logo (nothing while it is hidden).
  virtual void freshLogo();
  // Shows the disclaimer line (made on the first call), then lays out.
  virtual void showDisclaimer(const std::string& text, int fontSize, uint32_t fontcolor, double x, double y);
  // A new scene of that colour, not made current and not named.
  virtual MxSceneRef defaultScene(uint32_t color = DEFAULT_SCENE_COLOR);
  // The scene of that alias in the film's context, reused, or a new one.
  virtual MxSceneRef addScene(const std::string& alias, uint32_t color = DEFAULT_SCENE_COLOR,
                              const Text& id = std::nullopt);
  virtual void switchScene(const MxSceneRef& s);
  // Dispatches "step.over" on the film root (nothing listens to it).
  virtual void stepOver();

  const MxCameraRef& camera() const { return _camera; }
  const MxSubtitleRef& subtitle() const { return _subtitle; }
  const MxSceneRef& scene() const { return _scene; }
  virtual void setScene(const MxSceneRef& value);
  // Stored only; the logo takes them when the film root reaches the stage.
  virtual void setLogoVisible(bool value) { mLogoVisible = value; }
  virtual void setLogoTexture(const platform::TextureRef& value) { mLogoTexture = value; }
  // Has no visible effect: the player decides which subtitle statements run.
  virtual void setSubtitleVisible(bool) {}

  // The pieces, for the player and the tests.
  const MxImageRef& logo() const { return mLogo; }
  const MxSubtitleRef& disclaimer() const { return mDisclaimer; }
  const std::shared_ptr<AssetManager>& assetManager() const { return mAssetManager; }

 protected:
  std::shared_ptr<AssetManager> mAssetManager;
  MxCameraRef _camera;
  MxSceneRef _scene;
  MxSubtitleRef _subtitle;
  MxImageRef mLogo;
  platform::TextureRef mLogoTexture;
  bool mLogoVisible = true;
  double mLogoSize = 0.133;
  double mLogoAlpha = 0.5;
  double mLogoX = 0.93;
  double mLogoY = 0.946;
  MxSubtitleRef mDisclaimer;
  int mDisclaimerFontSize = 12;
  double mDisclaimerX = 0.55;
  double mDisclaimerY = 0.92;
};

using MovieRef = std::shared_ptr<Movie>;

}  // namespace tarvine
