#pragma once
// What every journey test shares: the screen profiles (the phone's pixels,
// its window in points), a fresh data folder per journey (kept for a second
// start), the host started on it with a finger on its window, and pictures
// of the window compared with the references beside the tests
// (apps/journeys/reference/<profile>/<name>.png; the actual pictures go to
// the build's test output). Places on the screen are given in points of
// the window (Point) or, for screens laid in proportion to the screen's
// width, in points of the 375 x 667 window scaled by at().

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "apps/journeys/HostRun.h"
#include "apps/journeys/XFinger.h"

namespace journeys {

struct Profile {
  const char* name;  // "750x1334"
  double width;      // the window in points
  double height;
};

inline const Profile kProfiles[] = {{"750x1334", 375, 667}, {"1242x2208", 414, 736}};

// The test framework looks this name up to print a profile.
inline void PrintTo(const Profile& profile, std::ostream* out) {  // NOLINT(readability-identifier-naming)
  *out << profile.name;
}

struct Point {
  double x, y;
};

struct Area {
  double x, y, width, height;
};

class Journey : public ::testing::TestWithParam<Profile> {
 protected:
  // Folder of this journey's data at this profile; `fresh` removes it first.
  std::filesystem::path dataDir(const std::string& journey, bool fresh);
  // Starts the host on the folder (a second start of the same test gets
  // its own transcript) and finds its window; false when either failed.
  bool start(const std::filesystem::path& data, const std::vector<std::string>& more = {});
  // Stops the host; expects a normal exit.
  void stop();

  // A point of the 375-wide layout on this profile's window (screens laid
  // in proportion to the width).
  Point at(double x, double y) const;
  double width() const { return profile().width; }
  double height() const { return profile().height; }
  // A point measured from the window's bottom edge (tab bars, tool bars).
  Point fromBottom(double x, double up) const;
  void tap(Point p);
  // Puts the finger down at p and keeps it there / lifts it where it is.
  void hold(Point p);
  void letGo();
  // Types ASCII text with key events into the window's focused field.
  void type(const std::string& text);
  // Taps a text field and types ASCII text into it with key events.
  void typeInto(Point field, const std::string& text);
  // From a fresh start: swipes through the new-feature pages and taps
  // their start area; true once home shows its first tab's page, drawn.
  ::testing::AssertionResult throughFeaturePages();
  void drag(Point from, Point to, int steps = 12);

  // Taps p, then waits until `state` is said on (off) after the tap.
  ::testing::AssertionResult tapFor(Point p, const std::string& state, bool on = true);
  // Waits for a state; on failure the transcript's tail is in the message.
  ::testing::AssertionResult reaches(const std::string& state, bool on = true);
  // The window's picture matches the reference `name` at this profile;
  // the parts under `unseen` (rectangles in points: a film playing, a
  // turning ring) are left out of both.
  ::testing::AssertionResult looksLike(const std::string& name, const std::vector<Area>& unseen = {});

  const Profile& profile() const { return GetParam(); }
  HostRun& host() { return *host_; }

 private:
  std::unique_ptr<HostRun> host_;
  std::unique_ptr<XFinger> finger_;
  int starts_ = 0;
};

// Names the parameterised cases by profile.
std::string profileName(const ::testing::TestParamInfo<Profile>& info);

}  // namespace journeys
