#pragma once
// The introduction pages of a screen profile, drawn at build time into the
// profile's folder: "introduce_1.jpg" .. "introduce_6.jpg" (width x height,
// the profile's screen) and the start control "start.png".

#include <filesystem>

namespace uigen {

void writeIntroPictures(const std::filesystem::path& dir, int width, int height);

}  // namespace uigen
