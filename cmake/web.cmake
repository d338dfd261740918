# The WebAssembly build (preset `web`, toolchain cmake/emscripten-web.cmake).
#
# Every file is compiled for shared memory, so that the search's crew of
# threads runs as wasm threads (web workers). The engine and the search are
# the same code as everywhere; the x86-64 batches drop out by themselves.
# What differs is at the two ends: src/CMakeLists.txt links tmguess-batch as a
# program for node and the game as a page, and web/ holds the page's files.
add_compile_options(-pthread)
add_link_options(-pthread)

# tmguess_web_link(TARGET options...): the link options every wasm program
# takes, and the given ones. emscripten optimises the wasm and the JavaScript
# when it links, so the optimisation level goes to the link as well; the
# program's main runs in a thread of its own (PROXY_TO_PTHREAD), which leaves
# the runtime's main thread free to start the crew's threads while main waits
# on them; EXIT_RUNTIME ends the program, helper threads and all, when main
# returns or calls exit.
function(tmguess_web_link target)
  target_link_options(${target} PRIVATE
    $<$<CONFIG:Release>:-O3> -sPROXY_TO_PTHREAD=1 -sEXIT_RUNTIME=1
    -sINITIAL_MEMORY=64MB -sDEFAULT_PTHREAD_STACK_SIZE=1MB ${ARGN})
endfunction()
