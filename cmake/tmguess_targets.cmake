# How the project's targets are made: warnings for every target, and the
# libraries of src/ with the layering their links give them.

# -Wall -Wextra on a target of the project's own, as errors with TMGUESS_WERROR.
function(tmguess_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TMGUESS_WERROR}>:-Werror>)
endfunction()

# tmguess_library(NAME FOLDER SOURCES files... PUBLIC libs... PRIVATE libs...)
# The library of one folder of src/, from the files listed (relative to the
# folder; none makes a library of headers only). Its headers are included as
# "FOLDER/name.h" through an include root of the folder's own, a link in the
# build tree: a target sees the headers of its own folder and of the
# libraries it links, and no others, so an include that runs against the
# links fails to compile.
function(tmguess_library name folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${folder}/)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    tmguess_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()
