# Runs the host on a request whose text is not JSON and checks what a person
# sees: no "playing a film", but the error with the reason, naming the log;
# the shell still gets its screen back, and the exit code is 5.
#   cmake -DHOST=<animora> -DDATA=<data folder> -P UnreadableRequest.cmake
file(REMOVE_RECURSE "${DATA}")
execute_process(COMMAND "${HOST}" --data-dir "${DATA}" --send player "not json" --wait-for closed 20000
    --wait-for asleep 20000
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(log_file "${DATA}/cache/logs/animora.log")
if(NOT rc EQUAL 5)
  message(FATAL_ERROR "exit code ${rc}, not 5\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out STREQUAL "starting animora\nlog: ${log_file}\n")
  message(FATAL_ERROR "the screen shows:\n${out}")
endif()
if(NOT err MATCHES "^animora: the player request is not JSON: [^\n]*parse error[^\n]* \\(details in ${log_file}\\)\n$")
  message(FATAL_ERROR "the error reads:\n${err}")
endif()
file(READ "${log_file}" log)
if(NOT log MATCHES "Warn \\[animora\\] request is not JSON,player,.*shell: stage closed.*state reached,asleep")
  message(FATAL_ERROR "the log file lacks the request's end:\n${log}")
endif()
