# Build for WebAssembly with emscripten: the game as a web page and
# tmguess-batch as a program for node (the preset `web`).
#
# emscripten's own toolchain file does the work; it is found through em-config,
# so Debian's emscripten (/usr/share/emscripten) and an emsdk install both do.
# Debian's emscripten runs its JavaScript tools with the node on PATH, which
# looks for their modules (acorn) in NODE_PATH: the preset sets it to Debian's
# /usr/share/nodejs.
find_program(TMGUESS_EM_CONFIG NAMES em-config REQUIRED)
execute_process(COMMAND ${TMGUESS_EM_CONFIG} EMSCRIPTEN_ROOT
  OUTPUT_VARIABLE TMGUESS_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE tmguess_em_status)
if(NOT tmguess_em_status EQUAL 0 OR NOT EXISTS "${TMGUESS_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emscripten not found (em-config EMSCRIPTEN_ROOT gave '${TMGUESS_EMSCRIPTEN_ROOT}')")
endif()
include("${TMGUESS_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
