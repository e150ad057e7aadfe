#pragma once
// ffmpeg_main: one complete run of the transcoder, like a program's main: the
// argument count and vector (entry 0 is the program name), the exit code
// returned when the run has ended. It runs Debian's ffmpeg program on the
// command line TranscoderCommand makes of the arguments and blocks until it
// ends; each run is a process of its own, so runs made from several threads
// at once (the exporter does) overlap safely. Exit codes: 0 success; 1 when the command is
// refused, the options are wrong, no output is named, the transcode fails, or
// the program was stopped; 69 when decoding errors pass the error-rate limit.

namespace kestrova::native {

int ffmpeg_main(int argc, const char* const argv[]);

}  // namespace kestrova::native
