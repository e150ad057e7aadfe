#pragma once
// The argument list of one transcoder command that cuts pieces out of MP3
// files and joins them, in order, into one MP3 file.

#include <string>
#include <unordered_map>
#include <vector>

namespace tarvine {

class Mp3ConcatParam {
 public:
  Mp3ConcatParam() = default;

  // A piece of the file at nativePath: start and len in seconds.
  void appand(const std::string& nativePath, double start, double len);
  // -y, -i <input> per distinct file, -filter_complex <graph>, -c:a libmp3lame, output.
  std::vector<std::string> getParams(const std::string& output) const;

  // A piece: the file (an index into files()), its start and length in seconds.
  struct Mp3PartItem {
    int index;
    double start;
    double len;
  };
  // The distinct files in the order of first use, and the pieces in order.
  const std::vector<std::string>& files() const { return mMp3s; }
  const std::vector<Mp3PartItem>& parts() const { return mParts; }

 private:
  int addMp3(const std::string& nativePath);
  std::string getConcatInfo() const;

  std::vector<std::string> mMp3s;
  std::vector<Mp3PartItem> mParts;
  std::unordered_map<std::string, int> fileIndex_;  // a file's place in mMp3s
};

}  // namespace tarvine
