# Runs the host on an export whose film cannot be loaded and checks what a
# person sees: the start, the log's path, the request, and a clear error
# naming the log, with exit code 4; the log file holds the exporter's line.
#   cmake -DHOST=<animora> -DDATA=<data folder> -P ExportWithoutVideo.cmake
file(REMOVE_RECURSE "${DATA}")
execute_process(COMMAND "${HOST}" --data-dir "${DATA}" --stand-in
    --send export "{\"scriptId\":\"900000000000000000002\",\"scriptUrl\":\"{stand-in}/material/none/c.z\",\"token\":\"t\"}"
    --wait-for awake 20000 --wait-for asleep 60000
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(log_file "${DATA}/cache/logs/animora.log")
if(NOT rc EQUAL 4)
  message(FATAL_ERROR "exit code ${rc}, not 4\nstdout:\n${out}\nstderr:\n${err}")
endif()
set(expected "starting animora\nlog: ${log_file}\nexporting film 900000000000000000002\n")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the screen shows:\n${out}")
endif()
if(NOT err STREQUAL "animora: the export ended without a video (details in ${log_file})\n")
  message(FATAL_ERROR "the error reads:\n${err}")
endif()
file(READ "${log_file}" log)
string(FIND "${log}" "Error [kestrova.app.ExportScreen] 0 export ended without a video," at)
if(at EQUAL -1)
  message(FATAL_ERROR "the log file lacks the exporter's line:\n${log}")
endif()
