# Runs PROGRAM with ARGUMENTS (separated by spaces) under EMULATOR (a list,
# may be empty) and fails unless its exit status is STATUS and its standard
# output and error match the regular expressions STDOUT and STDERR.
# Usage: cmake -DEMULATOR=... -DPROGRAM=... -DARGUMENTS=... -DSTATUS=...
#              -DSTDOUT=... -DSTDERR=... -P check-program.cmake
separate_arguments(arguments UNIX_COMMAND "${ARGUMENTS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(problems "")
if(NOT status STREQUAL STATUS)
  string(APPEND problems "exit status ${status}, expected ${STATUS}\n")
endif()
if(NOT out MATCHES "${STDOUT}")
  string(APPEND problems "stdout does not match ${STDOUT}\n")
endif()
if(NOT err MATCHES "${STDERR}")
  string(APPEND problems "stderr does not match ${STDERR}\n")
endif()
if(problems)
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS}:\n${problems}--- stdout:\n${out}--- stderr:\n${err}")
endif()
