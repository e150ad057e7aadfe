/*
 * Records a loaded film to video and reports the outcome to the export screen. initialize
 * subscribes to the player; a completed load starts recording, whose callbacks update the overlay
 * and finally pass the path to the screen. A failed load or an absent recorder goes to the
 * screen's fail instead. The screen is held weakly, so each use first checks that it still exists.
 */
#include "app/shell/ExportAction.h"

#include <cmath>

#include "app/shell/ExportScreen.h"
#include "platform/core/ProcessWide.h"

namespace kestrova::app {

namespace {
ExportAction::RecorderSource& recorderSource() {
  static ExportAction::RecorderSource source;
  static const bool registered =
      platform::ProcessWide::registerReset("ExportAction recorder", [] { source = nullptr; });
  (void)registered;
  return source;
}
}  // namespace

const platform::ClassInfo& ExportAction::staticClassInfo() {
  using A = ExportAction;
  // Lets the layout bind both properties by name. The accessors of external are custom because the
  // field is a weak pointer: reading locks it and gives null once the screen is gone.
  static const auto info =
      platform::ClassBuilder<A>("ExportAction", &tarvine::Action::staticClassInfo())
          .prop("player", &A::player, &A::setPlayer)
          .custom("external",
                  [](const A& a) {
                    auto screen = a.external();
                    return screen ? platform::Value(screen) : platform::Value(nullptr);
                  },
                  [](A& a, const platform::Value& v) { a.setExternal(v); })
          .build();
  return info;
}

void ExportAction::setRecorder(RecorderSource source) { recorderSource() = std::move(source); }

std::shared_ptr<tarvine::IVideoHelper> ExportAction::recorder() {
  // The source is called on each request, so the installed function decides whether recorders are
  // new or shared.
  return recorderSource() ? recorderSource()() : nullptr;
}

ExportAction::ExportAction() = default;
ExportAction::~ExportAction() = default;

void ExportAction::setExternal(const platform::Value& screen) { _external = screen.as<ExportScreen>(); }

void ExportAction::initialize(const std::shared_ptr<tarvine::IViewControl>& view) {
  tarvine::Action::initialize(view);
  // The player must be bound before this runs; setPlayer attaches no listeners itself.
  if (!_player) return;
  _player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE,
                            platform::callable_mp(this, &ExportAction::onPlayerLoadComplete));
  _player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_ERROR,
                            platform::callable_mp(this, &ExportAction::onPlayerLoadError));
}

void ExportAction::onPlayerLoadComplete(platform::Event&) {
  if (!_player) return;
  std::shared_ptr<tarvine::IVideoHelper> helper = recorder();
  if (!helper) {
    if (auto screen = external()) screen->fail("no exporter installed");
    return;
  }
  // Recording starts before the overlay exists, so progress reported from inside this call is
  // ignored and the overlay still opens at 0%.
  _player->startRecordVideo(helper, platform::callable_mp(this, &ExportAction::onRecordVideoProgress),
                            platform::callable_mp(this, &ExportAction::onRecordVideoComplete));
  // The overlay is kept once made, so another completed load does not open a second one.
  if (!mLoading) mLoading = tarvine::Loading::show(_player, std::string(TEXT_EXPORTING) + "0%", _player, nullptr);
}

void ExportAction::onRecordVideoProgress(double percent) {
  if (!mLoading) return;
  // Rounds down, so 42.9 shows as 42%. NaN and infinity show as 0%, because converting them to an
  // integer is undefined.
  const double whole = std::isfinite(percent) ? std::floor(percent) : 0;
  mLoading->setText(std::string(TEXT_EXPORTING) + std::to_string(static_cast<long long>(whole)) + "%");
}

void ExportAction::onRecordVideoComplete(const std::string& path) {
  // ExportScreen::onBack stops the recorder and ends the screen itself, so an empty path must not
  // report anything more.
  if (path.empty()) return;
  if (auto screen = external()) screen->share(path);
}

void ExportAction::onPlayerLoadError(platform::Event&) {
  if (auto screen = external()) screen->fail("the film could not be loaded");
}

}  // namespace kestrova::app
