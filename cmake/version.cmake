# The version both programs report with --version is the project's own
# (project(... VERSION ...) in the top-level CMakeLists.txt), given to their
# mains as TMGUESS_VERSION.
foreach(tmguess_program tmguess tmguess-batch)
  if(TARGET ${tmguess_program})
    target_compile_definitions(${tmguess_program} PRIVATE TMGUESS_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()
