#pragma once
// The controller of the layout "export" (the export screen). When the film
// has loaded it hands the player to the exporter (Player::startRecordVideo)
// and shows the loading overlay "视频导出中...0%" over the film; progress
// replaces the text with "视频导出中..." + whole percent + "%"; a finished
// video (a non-empty path) is shared through the screen, an empty completion
// (cancelled, nothing recorded) does nothing. A film that cannot be loaded,
// or an export with no exporter installed, ends the screen without a video.
//
// Bound by the layout: player (alias "player") and external (the owning
// ExportScreen from the context, held weakly: the screen owns the layout
// that owns this controller).
//
// The exporter is the process's film-to-video recorder, installed with
// setRecorder (the application installs its exporter at start-up).

#include <functional>
#include <memory>
#include <string>

#include "engine/layout/Action.h"
#include "engine/player/IVideoHelper.h"
#include "engine/player/Player.h"
#include "engine/widgets/Loading.h"

namespace kestrova::app {

class ExportScreen;

class ExportAction : public tarvine::Action {
  PLATFORM_OBJECT(ExportAction)
 public:
  static constexpr const char* TEXT_EXPORTING = "视频导出中...";

  using RecorderSource = std::function<std::shared_ptr<tarvine::IVideoHelper>()>;
  static void setRecorder(RecorderSource source);
  static std::shared_ptr<tarvine::IVideoHelper> recorder();

  ExportAction();
  ~ExportAction() override;

  void initialize(const std::shared_ptr<tarvine::IViewControl>& view) override;
  void onPlayerLoadComplete(platform::Event& event);
  void onRecordVideoProgress(double percent);
  void onRecordVideoComplete(const std::string& path);

  const std::shared_ptr<tarvine::Player>& player() const { return _player; }
  void setPlayer(const std::shared_ptr<tarvine::Player>& p) { _player = p; }
  std::shared_ptr<ExportScreen> external() const { return _external.lock(); }
  void setExternal(const platform::Value& screen);
  const std::shared_ptr<tarvine::Loading>& loading() const { return mLoading; }

 private:
  void onPlayerLoadError(platform::Event& event);

  std::shared_ptr<tarvine::Player> _player;
  std::shared_ptr<tarvine::Loading> mLoading;
  std::weak_ptr<ExportScreen> _external;
};

}  // namespace kestrova::app
