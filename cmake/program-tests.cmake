# The programs' command lines: --help and --version answer on stdout with
# status 0; any other argument is one line on stderr and status 2. Each case
# runs the program (under the cross-build's emulator, if there is one) and
# holds its status, stdout and stderr to the expected ones: cmake/check-program.cmake.
if(NOT TMGUESS_TESTS)
  return()
endif()

# tmguess_program_test(NAME PROGRAM "ARGUMENTS" STATUS STDOUT_REGEX STDERR_REGEX)
# ARGUMENTS are separated by spaces.
function(tmguess_program_test name program arguments status out err)
  if(NOT TARGET ${program})
    return()
  endif()
  string(REPLACE ";" "$<SEMICOLON>" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME program_${name}
    COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${emulator}" "-DPROGRAM=$<TARGET_FILE:${program}>"
      "-DARGUMENTS=${arguments}" "-DSTATUS=${status}" "-DSTDOUT=${out}" "-DSTDERR=${err}"
      -P ${CMAKE_CURRENT_LIST_DIR}/check-program.cmake)
endfunction()

set(v "${PROJECT_VERSION}")
string(REPLACE "." "[.]" v "${v}")
set(line "[^\n]+\n")
#                    name                     program        arguments          status stdout                         stderr
tmguess_program_test(game_version             tmguess        "--version"         0 "^tmguess ${v}\n$"                   "^$")
tmguess_program_test(game_help                tmguess        "--help"            0 "^usage: tmguess .*tmguess-batch"    "^$")
tmguess_program_test(game_other_argument      tmguess        "--level 3"         2 "^$"                                 "^tmguess: ${line}$")
tmguess_program_test(game_help_and_more       tmguess        "--help 3"          2 "^$"                                 "^tmguess: --help takes no further argument, but '3' follows it\n$")
tmguess_program_test(game_version_and_more    tmguess        "--version -h"      2 "^$"                                 "^tmguess: --version takes no further argument, but '-h' follows it\n$")
tmguess_program_test(batch_version            tmguess-batch  "--version"         0 "^tmguess-batch ${v}\n$"             "^$")
tmguess_program_test(batch_help               tmguess-batch  "--help"            0 "^usage: tmguess-batch .*--version"  "^$")
tmguess_program_test(batch_predict_help       tmguess-batch  "predict --help"    0 "^usage: tmguess-batch predict "     "^$")
tmguess_program_test(batch_keys_help          tmguess-batch  "keys --help"       0 "^usage: tmguess-batch keys "        "^$")
tmguess_program_test(batch_sweep_help         tmguess-batch  "sweep --help"      0 "^usage: tmguess-batch sweep "       "^$")
tmguess_program_test(batch_version_and_more   tmguess-batch  "--version extra"   2 "^$"                                 "^tmguess-batch: --version takes no further argument, but 'extra' follows it\n$")
tmguess_program_test(batch_help_and_more      tmguess-batch  "-h predict"        2 "^$"                                 "^tmguess-batch: -h takes no further argument, but 'predict' follows it\n$")
tmguess_program_test(batch_mode_help_and_more tmguess-batch  "keys --help now"   2 "^$"                                 "^tmguess-batch keys: --help takes no further argument, but 'now' follows it\n$")
tmguess_program_test(batch_unknown_mode       tmguess-batch  "--level"           2 "^$"                                 "^tmguess-batch: ${line}$")
unset(v)
unset(line)
