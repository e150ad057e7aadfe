/*
 * Rebuilds the caller's arguments into an accepted transcoder command and runs it as a separate
 * process, returning that run's exit code.
 */
#include "bridge/native/FFmpegMain.h"

#include <string>
#include <vector>

#include "bridge/native/FFmpegProcess.h"
#include "bridge/native/TranscoderCommand.h"
#include "platform/core/RunLoop.h"

namespace kestrova::native {

int ffmpeg_main(int argc, const char* const argv[]) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const TranscoderCommand command = TranscoderCommand::build(args);
  if (command.refused()) {
    platform::trace("ffmpeg_main: command refused: " + command.error());
    return 1;
  }
  // Reached only for an accepted command, and before the process starts.
  TranscoderCommand::commit(command);
  // With no usable entry 0, a fixed name keeps the program's own argument vector from starting
  // with an option.
  std::vector<std::string> programArgs{argc > 0 && argv[0] ? argv[0] : "ffmpeg_main"};
  programArgs.insert(programArgs.end(), command.arguments().begin(), command.arguments().end());
  return FFmpegProcess::run(programArgs);
}

}  // namespace kestrova::native
