# Exports the sample film with a share (weiboId given) and checks what a
# person sees: a progress line per tenth with no carriage return (the output
# is a pipe), then the path of the video's own copy in "exports/" and its
# summary; that file is still there once the share removed the exporter's
# file. An export whose request names no weiboId says it is not shared.
#   cmake -DHOST=<animora> -DDATA=<data folder> -P ShareKeepsVideo.cmake
file(REMOVE_RECURSE "${DATA}")
set(film "{\"scriptId\":\"900000000000000000001\",\"scriptUrl\":\"{sample-film}\",\"token\":\"t-1\"")
execute_process(COMMAND "${HOST}" --data-dir "${DATA}" --stand-in
    --send export "${film},\"weiboId\":\"880001\"}" --wait-for awake 20000 --wait-for asleep 600000
    --wait-for shared 60000
    --send export "${film}}" --wait-for awake 20000 --wait-for asleep 600000 --wait-for shared 60000
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(log_file "${DATA}/cache/logs/animora.log")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(FIND "${out}" "\r" cr)
if(NOT cr EQUAL -1)
  message(FATAL_ERROR "carriage returns written into a pipe:\n${out}")
endif()
set(line "export \\[[#.]+\\] +[0-9]+%\n")
set(video "video: (${DATA}/exports/animora-[0-9]+-[0-9]+(-[0-9]+)?\\.mp4)\nH\\.264 640x360 12 fps, AAC 44100 Hz 2 ch, [0-9.]+ s\n")
if(NOT out MATCHES "^starting animora\nlog: [^\n]+\nexporting film 900000000000000000001\n(${line})+${video}exporting film 900000000000000000001\n(${line})+${video}not shared: the request names no \"weiboId\" \\(the film's id on the site\\)\n$")
  message(FATAL_ERROR "the screen shows:\n${out}")
endif()
string(REGEX MATCHALL "video: [^\n]+" videos "${out}")
list(LENGTH videos count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "not two videos named:\n${out}")
endif()
foreach(named ${videos})
  string(REPLACE "video: " "" path "${named}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "the terminal names ${path}, which is not there")
  endif()
  file(SIZE "${path}" size)
  if(size LESS 10000)
    message(FATAL_ERROR "${path} holds ${size} bytes")
  endif()
endforeach()
list(GET videos 0 first)
list(GET videos 1 second)
if(first STREQUAL second)
  message(FATAL_ERROR "both exports under one name: ${first}")
endif()
file(READ "${log_file}" log)
if(NOT log MATCHES "share: video removed")
  message(FATAL_ERROR "the share did not remove the exporter's file:\n${log}")
endif()
