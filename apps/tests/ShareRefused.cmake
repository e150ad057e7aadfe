# Exports the sample film and has the share refused by the share service
# (the request's login token is empty, which the service answers with code
# 401): the person saw only a toast, so the terminal says why the video was
# not shared; the export itself succeeded (exit code 0, the video named and
# kept).
#   cmake -DHOST=<animora> -DDATA=<data folder> -P ShareRefused.cmake
file(REMOVE_RECURSE "${DATA}")
execute_process(COMMAND "${HOST}" --data-dir "${DATA}" --stand-in
    --send export "{\"scriptId\":\"900000000000000000001\",\"scriptUrl\":\"{sample-film}\",\"token\":\"\",\"weiboId\":\"880001\"}"
    --wait-for awake 20000 --wait-for asleep 600000 --wait-for shared 60000
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(log_file "${DATA}/cache/logs/animora.log")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out MATCHES "\nvideo: (${DATA}/exports/animora-[0-9]+-[0-9]+(-[0-9]+)?\\.mp4)\n")
  message(FATAL_ERROR "the screen shows:\n${out}")
endif()
set(video "${CMAKE_MATCH_1}")
if(NOT EXISTS "${video}")
  message(FATAL_ERROR "the terminal names ${video}, which is not there")
endif()
set(said "animora: not shared: the share service answered \"videoReady\" with code 401 (shown: \"分享失败，请稍后再试\")\n")
if(NOT err STREQUAL said)
  message(FATAL_ERROR "the error reads:\n${err}\nnot:\n${said}")
endif()
file(READ "${log_file}" log)
if(NOT log MATCHES "share: videoReady answered an unknown code")
  message(FATAL_ERROR "the log file lacks the share's line:\n${log}")
endif()
