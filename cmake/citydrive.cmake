# Helpers shared by every folder's CMakeLists.txt.

set(CITYDRIVE_ROOT ${CMAKE_SOURCE_DIR})
set(CITYDRIVE_ENGINE_MODULES "" CACHE INTERNAL "engine libraries")

# Adds every immediate sub-folder of DIR that has a CMakeLists.txt.
function(citydrive_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
    endif()
  endforeach()
endfunction()

function(citydrive_collect_sources out)
  set(srcs)
  foreach(d ${ARGN})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${s})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# citydrive_library(name DIRS dir... [DEPS lib...] [PRIVATE_DEPS lib...])
# A static library of every .cpp under the folders (relative to the project root).
function(citydrive_library name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  citydrive_collect_sources(srcs ${A_DIRS})
  add_library(${name} STATIC ${srcs} ${CITYDRIVE_ROOT}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CITYDRIVE_ROOT})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# Engine modules from the bottom up: a module may stand only on modules before
# it, so the layers never loop back (physics must not reach into render).
set(CITYDRIVE_ENGINE_ORDER math core scene physics navigation platform render audio ui services)

# A module names every engine module it includes. Headers are found through
# the project root whatever a module links, so an include of an undeclared
# module (an inline call, a header-only type) would otherwise build until
# someone links that module alone.
function(citydrive_check_engine_includes name dirs declared)
  string(REGEX REPLACE "^engine_" "" self ${name})
  list(FIND CITYDRIVE_ENGINE_ORDER ${self} self_level)
  if(self_level LESS 0)
    message(FATAL_ERROR "${name}: not in CITYDRIVE_ENGINE_ORDER (cmake/citydrive.cmake)")
  endif()
  foreach(dep ${declared})
    if(dep MATCHES "^engine_(.*)$")
      list(FIND CITYDRIVE_ENGINE_ORDER ${CMAKE_MATCH_1} dep_level)
      if(NOT dep_level LESS self_level)
        message(FATAL_ERROR "${name} depends on ${dep}, which sits at or above it in CITYDRIVE_ENGINE_ORDER")
      endif()
    endif()
  endforeach()
  citydrive_collect_sources(srcs ${dirs})
  foreach(src ${srcs})
    file(STRINGS ${src} lines REGEX "^#include \"engine/[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"engine/([a-z_]+)/.*$" "\\1" used "${line}")
      if(NOT used STREQUAL self AND NOT engine_${used} IN_LIST declared)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
        message(FATAL_ERROR "${rel} includes engine/${used}/, which ${name} does not declare")
      endif()
    endforeach()
  endforeach()
endfunction()

# citydrive_engine_module(name DIRS dir... DEPS ...): an engine library that the
# umbrella target `engine` links.
function(citydrive_engine_module name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  citydrive_check_engine_includes(${name} "${A_DIRS}" "${A_DEPS};${A_PRIVATE_DEPS}")
  citydrive_library(${name} ${ARGN})
  set(CITYDRIVE_ENGINE_MODULES ${CITYDRIVE_ENGINE_MODULES} ${name} CACHE INTERNAL "engine libraries")
endfunction()

# citydrive_tests(name DIRS dir... DEPS ...): one GoogleTest executable over the
# folders' .cpp files, registered with CTest. Tests run from the build folder.
function(citydrive_tests name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
  citydrive_collect_sources(srcs ${A_DIRS})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE CITYDRIVE_SOURCE_DIR="${CITYDRIVE_ROOT}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endfunction()

# citydrive_bench(name SOURCES file... DEPS ...): a Google Benchmark program.
function(citydrive_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE CITYDRIVE_SOURCE_DIR="${CITYDRIVE_ROOT}")
endfunction()
