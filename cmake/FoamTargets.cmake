# Helpers that keep per-module CMake lists short.

# Warnings as errors for our own code only.
function(foam_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror)
endfunction()

# foam_engine_module(<name> [DEPS <engine modules>] [PRIVATE_LIBS <third-party targets>])
# Builds engine/<name>/*.cpp into the static library foamrun_engine_<name>. Headers are included as
# "engine/<name>/X.h" from the repository root.
function(foam_engine_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_LIBS;PUBLIC_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "engine module ${name} has no sources yet; skipped")
    return()
  endif()
  add_library(foamrun_engine_${name} STATIC ${sources})
  target_include_directories(foamrun_engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(dep ${M_DEPS})
    target_link_libraries(foamrun_engine_${name} PUBLIC foamrun_engine_${dep})
  endforeach()
  target_link_libraries(foamrun_engine_${name} PRIVATE ${M_PRIVATE_LIBS} PUBLIC ${M_PUBLIC_LIBS})
  foam_warnings(foamrun_engine_${name})
  set_property(GLOBAL APPEND PROPERTY FOAM_ENGINE_MODULES foamrun_engine_${name})
endfunction()

# Components register themselves from static initialisers, so executables keep every object file of
# our libraries (otherwise a component only named in a scene file would be dropped by the linker).
function(foam_whole_archive target)
  get_property(modules GLOBAL PROPERTY FOAM_ENGINE_MODULES)
  foreach(lib ${modules} foamrun_game)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# foam_test(<name> LIBS <targets> [SOURCES <files>])
# One GoogleTest executable; sources default to every .cpp in the calling folder.
function(foam_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  # The device defaults are set in the program itself: a list of environment variables does not survive
  # gtest_discover_tests' PROPERTIES (only the first reached the tests).
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/DeviceDefaults.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  foam_warnings(${name})
  foam_whole_archive(${name})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # Tests that start a program of their own start it through the emulator too.
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    target_compile_definitions(${name} PRIVATE FOAM_TEST_EMULATOR="${emulator}")
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# foam_bench(<name> LIBS <targets> [SOURCES <files>])
function(foam_bench name)
  cmake_parse_arguments(B "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT B_SOURCES)
    set(B_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  foam_warnings(${name})
  foam_whole_archive(${name})
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(foam_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
