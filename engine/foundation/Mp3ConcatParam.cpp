/*
 * Collects pieces of MP3 files and formats them as command arguments. Pieces refer to their file
 * by its index in mMp3s, and getParams lists the inputs in that same order, so the indexes in the
 * filter graph point at the right inputs.
 */
#include "engine/foundation/Mp3ConcatParam.h"

#include <algorithm>

#include "platform/core/Value.h"

namespace tarvine {

namespace {

std::string number(double v) {
  return platform::Value::numberToString(v);
}

}  // namespace

int Mp3ConcatParam::addMp3(const std::string& nativePath) {
  // The size before the push is the new file's index; a known path keeps its old one.
  const auto [it, added] = fileIndex_.try_emplace(nativePath, static_cast<int>(mMp3s.size()));
  if (added) mMp3s.push_back(nativePath);
  return it->second;
}

void Mp3ConcatParam::appand(const std::string& nativePath, double start, double len) {
  mParts.push_back({addMp3(nativePath), start, len});
}

std::string Mp3ConcatParam::getConcatInfo() const {
  std::string graph;
  for (size_t i = 0; i < mParts.size(); ++i) {
    const Mp3PartItem& part = mParts[i];
    // Each piece gets its own output label, "a1" followed by its one-based number: the second
    // piece is [a12]. The loop below repeats these labels in order, which sets the order of
    // joining.
    graph += "[" + std::to_string(part.index) + "]atrim=start=" + number(part.start) +
             ":duration=" + number(part.len) + "[a1" + std::to_string(i + 1) + "];";
  }
  for (size_t i = 0; i < mParts.size(); ++i) {
    if (i) graph += ' ';
    graph += "[a1" + std::to_string(i + 1) + "]";
  }
  graph += "concat=n=" + std::to_string(mParts.size()) + ":v=0:a=1";
  return graph;
}

std::vector<std::string> Mp3ConcatParam::getParams(const std::string& output) const {
  std::vector<std::string> params{"-y"};
  for (const std::string& path : mMp3s) {
    params.push_back("-i");
    params.push_back(path);
  }
  params.push_back("-filter_complex");
  params.push_back(getConcatInfo());
  params.push_back("-c:a");
  params.push_back("libmp3lame");
  params.push_back(output);
  return params;
}

}  // namespace tarvine
