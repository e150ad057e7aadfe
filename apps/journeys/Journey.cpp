/*
 * Drives one host process and one finger on its window for a test. start() must succeed before a
 * gesture or a wait, since these use host_ and finger_ without a check. Gestures go out through
 * the finger, and their effect comes back either as lines and states from the host or as a picture
 * of the window. The waiting helpers return assertion results that carry the host's last output,
 * so a failed step explains itself. stop() closes the window and expects exit code 0.
 */
#include "apps/journeys/Journey.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/scene/ImageCompare.h"

namespace fs = std::filesystem;

namespace journeys {

namespace {

std::string testName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // The slashes of a parameterised name would be read as folders in the transcript's path:
  // "Profiles/AccountJourney.X/p750_1334" becomes "Profiles_AccountJourney.X_p750_1334".
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

std::string tail(const std::string& text, size_t lines) {
  size_t at = text.size();
  // One search more than lines, because the text ends with a newline: for "a\nb\nc\n" and 2 lines
  // the newlines at 5, 3 and 1 are found, and "b\nc\n" is returned. A shorter text comes back
  // whole.
  for (size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

std::string profileName(const ::testing::TestParamInfo<Profile>& info) {
  std::string name = std::string("p") + info.param.name;
  // "750x1334" becomes "p750_1334".
  std::replace(name.begin(), name.end(), 'x', '_');
  return name;
}

fs::path Journey::dataDir(const std::string& journey, bool fresh) {
  fs::path dir = fs::path(ANIMORA_TEST_OUTPUT_DIR) / journey / profile().name;
  // A folder that does not exist yet is no error here.
  if (fresh) fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

bool Journey::start(const fs::path& data, const std::vector<std::string>& more) {
  finger_.reset();
  // Destroying the earlier run ends its host before a new one opens the same data folder.
  host_.reset();
  std::vector<std::string> arguments = {"--screen", profile().name};
  arguments.insert(arguments.end(), more.begin(), more.end());
  const fs::path transcript =
      fs::path(ANIMORA_TEST_OUTPUT_DIR) / (testName() + "-" + std::to_string(++starts_) + ".txt");
  // A host that cannot be spawned throws out of here; false is for a window that is not announced
  // or not found.
  host_ = std::make_unique<HostRun>(ANIMORA_HOST, data.string(), arguments, transcript.string());
  // The host says when its window is open.
  if (!host_->waitForLine("[animora] window,", 0, std::chrono::seconds(60))) return false;
  finger_ = std::make_unique<XFinger>(profile().width);
  return finger_->findWindow();
}

void Journey::stop() {
  if (finger_) finger_->closeWindow();
  finger_.reset();
  if (host_) {
    // The host must leave by itself after its window closes, so this waits instead of sending
    // SIGTERM. host_ is kept, and its lines can still be read afterwards.
    EXPECT_EQ(host_->waitForExit(std::chrono::milliseconds(30000)), 0) << tail(host_->lines(), 30);
  }
}

Point Journey::at(double x, double y) const {
  // Both axes scale by the width: on the 414-wide profile k is 1.104, so (187, 521) becomes about
  // (206.4, 575.2).
  const double k = profile().width / 375.0;
  return {x * k, y * k};
}

Point Journey::fromBottom(double x, double up) const {
  const double k = profile().width / 375.0;
  // The distance from the edge is scaled, not the height: 124 up on the 414 x 736 window is 736 -
  // 136.9, about 599.1.
  return {x * k, profile().height - up * k};
}

void Journey::tap(Point p) { finger_->tap(p.x, p.y); }

void Journey::hold(Point p) { finger_->press(p.x, p.y); }

void Journey::letGo() { finger_->release(); }

void Journey::type(const std::string& text) { finger_->type(text); }

void Journey::typeInto(Point field, const std::string& text) {
  tap(field);
  finger_->type(text);
}

::testing::AssertionResult Journey::throughFeaturePages() {
  for (int page = 1; page <= 3; ++page) {
    if (auto reached = reaches("feature-page-" + std::to_string(page)); !reached) return reached;
    // Three pages need two swipes; the third is left by the tap below.
    if (page < 3) drag({width() * 0.8, height() / 2}, {width() * 0.1, height() / 2});
  }
  tap(at(187, 521));
  if (auto reached = reaches("page-1"); !reached) return reached;
  // The page paints in the web process after it reports loaded: a person
  // taps what they see.
  return looksLike("home-tab-1");
}

void Journey::drag(Point from, Point to, int steps) { finger_->drag(from.x, from.y, to.x, to.y, steps); }

::testing::AssertionResult Journey::tapFor(Point p, const std::string& state, bool on) {
  // Counted before the tap, so an answer that comes at once is not missed and an older line for
  // the same state does not count.
  const size_t from = host_->lineCount();
  tap(p);
  if (host_->waitForLine("state," + state + (on ? ",on" : ",off"), from)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << state << " not reached after the tap at " << p.x << "," << p.y << "\n"
                                       << host_->lines();
}

::testing::AssertionResult Journey::reaches(const std::string& state, bool on) {
  // Looks at the state's last value, so it succeeds at once if that already fits; tapFor() is the
  // one that asks for a new change.
  if (host_->waitFor(state, on)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the state " << state << (on ? " was not reached" : " did not end")
                                       << "; the host said last:\n"
                                       << tail(host_->lines(), 25);
}

::testing::AssertionResult Journey::looksLike(const std::string& name, const std::vector<Area>& unseen) {
  const std::string file = std::string(profile().name) + "/" + name + ".png";
  const fs::path actual = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "pictures" / file;
  fs::create_directories(actual.parent_path());
  const std::string reference = std::string(ANIMORA_JOURNEY_REFERENCES) + "/" + file;
  // A web page paints in its own process after the host reports it shown,
  // and screens slide in: the window is looked at until it shows the
  // reference (or, making a reference, until it holds still for a second).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Areas are given in points, the picture is in pixels.
  const double k = finger_->scale();
  auto capture = [&] {
    auto picture = finger_->capture();
    // Painted over in one colour, so that what moves there cannot make two captures differ.
    for (const Area& a : unseen)
      picture->fillRect(platform::Rectangle(a.x * k, a.y * k, a.width * k, a.height * k), 0xFF000000);
    return picture;
  };
  if (!fs::exists(reference)) {
    auto last = capture();
    // Ten equal comparisons in a row, 100 ms apart, make the second of stillness; one difference
    // starts the count again. A window that keeps moving is given up at the deadline.
    for (int still = 0; still < 10 && std::chrono::steady_clock::now() < until;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      auto now = capture();
      still = platform::imagesMatch(*now, *last, 0, 0) ? still + 1 : 0;
      last = now;
    }
  }
  std::string why;
  // The body runs before the time is tested, so there is at least one comparison even if the wait
  // for stillness used up the 15 seconds.
  do {
    // Text and the pages' anti-aliasing may differ by a few levels between
    // machines; a screen that is not the expected one differs by far more.
    if (platform::matchesReference(*capture(), reference, actual.string(), 48, 0.02, &why))
      return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < until);
  return ::testing::AssertionFailure() << name << ": " << why << " (see " << actual.string() << ")";
}

}  // namespace journeys
