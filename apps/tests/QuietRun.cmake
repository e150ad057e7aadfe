# Runs the host without --verbose and checks its screen and its log file:
# the terminal shows only the start and the log's path; the log file holds
# the lines of the start-up, the native side's traces included.
#   cmake -DHOST=<animora> -DDATA=<data folder> -P QuietRun.cmake
file(REMOVE_RECURSE "${DATA}")
execute_process(COMMAND "${HOST}" --data-dir "${DATA}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(log_file "${DATA}/cache/logs/animora.log")
set(expected "starting animora\nlog: ${log_file}\n")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the screen shows more than the start:\n${out}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "stderr is not quiet:\n${err}")
endif()
file(READ "${log_file}" log)
foreach(line
    "Info [animora] configuration loaded,conf/config.development.json"
    "Entering extensionExtInitializer()"
    "shell: home"
    "Info [animora] start-up complete"
    "Info [tarvine.StorageFlusher] local cache flushed at exit")
  string(FIND "${log}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the log file lacks \"${line}\":\n${log}")
  endif()
endforeach()
