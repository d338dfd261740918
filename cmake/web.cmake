# The WebAssembly build (preset `web`, toolchain cmake/emscripten-web.cmake).
#
# The engine and the search are the same code as everywhere; the x86-64
# batches drop out by themselves. What differs is at the two ends:
# src/CMakeLists.txt links tmguess-batch as a program for node and the game
# as a page, and web/ holds the page's files.
#
# A page may share memory between threads only when it is cross-origin
# isolated, so the game is built twice: with threads (TMGUESS_WEB_THREADS, the
# default: every file compiled for shared memory, the crew's threads as web
# workers), and, for pages without isolation, once more without them
# (web/CMakeLists.txt makes that build itself, as a project of its own).
option(TMGUESS_WEB_THREADS "Build for shared memory and threads" ON)
set(TMGUESS_WEB_DIR "${CMAKE_BINARY_DIR}/web" CACHE PATH "The web page's folder")
if(TMGUESS_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()

# tmguess_web_link(TARGET options...): the link options every wasm program
# takes, and the given ones. emscripten optimises the wasm and the JavaScript
# when it links, so the optimisation level goes to the link as well;
# EXIT_RUNTIME ends the program, helper threads and all, when main returns or
# calls exit. With threads, main runs in a thread of its own
# (PROXY_TO_PTHREAD), which leaves the runtime's main thread free to start the
# crew's threads while main waits on them, and the page's main thread free.
function(tmguess_web_link target)
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-O3> -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=64MB ${ARGN})
  if(TMGUESS_WEB_THREADS)
    target_link_options(${target} PRIVATE -sPROXY_TO_PTHREAD=1 -sDEFAULT_PTHREAD_STACK_SIZE=1MB)
  endif()
endfunction()
