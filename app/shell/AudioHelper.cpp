/*
 * Reads, writes, measures, joins and re-encodes MP3 files. Calls that take a name turn it into a
 * path with getTmpFile and then share readMp3 and saveMp3 with the calls that take a path. Reading
 * reports failure as null, while measuring and writing throw.
 */
#include "app/shell/AudioHelper.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "app/shell/FFmpeg.h"
#include "app/shell/PathUtils.h"
#include "platform/runtime/Sound.h"

namespace kestrova::app {

namespace fs = std::filesystem;

void AudioHelper::concatMp3(const tarvine::Mp3ConcatParam& param, const std::string& output) {
  concatMp3Checked(param, output);
}

int AudioHelper::concatMp3Checked(const tarvine::Mp3ConcatParam& param, const std::string& output) {
  return FFmpeg::mp3Concat(param, output);
}

double AudioHelper::mp3Len(const std::string& file) {
  Bytes bytes = readMp3(file);
  // Null also stands for a directory or a file that cannot be opened, so those raise the same
  // error code.
  if (!bytes)
    throw fs::filesystem_error("mp3Len", fs::path(file),
                               std::make_error_code(std::errc::no_such_file_or_directory));
  const double ms = platform::Sound::mp3Length(bytes->data(), bytes->length());
  bytes->clear();
  // Converts milliseconds to seconds: 2500 becomes 2.5.
  return ms / 1000;
}

void AudioHelper::clearTmpDir() {
  std::error_code ec;
  // With the error_code overload a failed removal does not throw, and the error is dropped.
  fs::remove_all(PathUtils::locations()._recordVideoTmpOutput, ec);
}

AudioHelper::Bytes AudioHelper::readMp3(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  auto bytes = platform::ByteArray::create();
  bytes->vector().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  return bytes;
}

AudioHelper::Bytes AudioHelper::readMp3ByName(const std::string& name) {
  return readMp3(getTmpFile(name));
}

void AudioHelper::saveTmpMp3(const std::string& name, const Bytes& bytes) {
  saveMp3(getTmpFile(name), bytes);
}

void AudioHelper::formatMp3(const std::string& input, int channel, const std::string& output) {
  formatMp3Checked(input, channel, output);
}

int AudioHelper::formatMp3Checked(const std::string& input, int channel, const std::string& output) {
  return FFmpeg::mp3Format(input, channel, output);
}

void AudioHelper::saveMp3(const std::string& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // Null or empty bytes still leave a zero-length file, since opening with trunc has already
  // emptied it.
  if (bytes && bytes->length()) out.write(reinterpret_cast<const char*>(bytes->data()), bytes->length());
  // Closing flushes the buffer, so a late failure such as a full disk shows in the stream state
  // tested next.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file);
}

std::string AudioHelper::getTmpFile(const std::string& name) {
  // The extension is added unconditionally: "a" gives a.mp3, and "a.mp3" gives a.mp3.mp3.
  return (PathUtils::recordVideoTmpOutput() / (name + ".mp3")).string();
}

}  // namespace kestrova::app
