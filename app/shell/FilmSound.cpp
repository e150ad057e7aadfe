#include "app/shell/FilmSound.h"

#include <algorithm>

#include "platform/core/Value.h"

namespace kestrova::app {

namespace {

// Adds the pieces of one track to the graph and returns its join; the
// track's files are added to the inputs.
std::string join(const tarvine::Mp3ConcatParam& track, char label, std::vector<std::string>& inputs,
                 std::string& graph) {
  std::string labels;
  int n = 0;
  for (const auto& part : track.parts()) {
    const std::string& file = track.files()[part.index];
    auto at = std::find(inputs.begin(), inputs.end(), file);
    if (at == inputs.end()) at = inputs.insert(inputs.end(), file);
    const std::string name = std::string(1, label) + std::to_string(++n);
    graph += "[" + std::to_string(at - inputs.begin()) + "]atrim=start=" +
             platform::Value::numberToString(part.start) + ":duration=" + platform::Value::numberToString(part.len) +
             "[" + name + "];";
    labels += "[" + name + "]";
  }
  return labels + "concat=n=" + std::to_string(n) + ":v=0:a=1";
}

}  // namespace

std::vector<std::string> FilmSound::command(const tarvine::Mp3ConcatParam& voice,
                                            const tarvine::Mp3ConcatParam& music, const std::string& output) {
  const bool hasVoice = !voice.parts().empty(), hasMusic = !music.parts().empty();
  if (!hasVoice && !hasMusic) return {};
  std::vector<std::string> inputs;
  std::string graph;
  const std::string voiceTrack =
      hasVoice ? join(voice, 'v', inputs, graph) + ",aformat=channel_layouts=mono,aformat=channel_layouts=stereo"
               : std::string();
  const std::string musicTrack = hasMusic ? join(music, 'm', inputs, graph) : std::string();
  if (hasVoice && hasMusic)
    graph += voiceTrack + "[voice];" + musicTrack +
             "[music];[voice]volume=volume=1.2[a1];[music]volume=volume=0.5[a2];[a1][a2]amix=inputs=2:duration=longest";
  else
    graph += hasVoice ? voiceTrack : musicTrack;

  std::vector<std::string> args{"-y", "-hide_banner"};
  for (const std::string& input : inputs) {
    args.push_back("-i");
    args.push_back(input);
  }
  args.push_back("-filter_complex");
  args.push_back(graph);
  for (const char* a : {"-ac", "2", "-ar", "44100", "-f", "s16le"}) args.push_back(a);
  args.push_back(output);
  return args;
}

}  // namespace kestrova::app
