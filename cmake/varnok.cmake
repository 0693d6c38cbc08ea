set(VARNOK_OBJECT_LIBS "" CACHE INTERNAL "")

# varnok_subsystem(<name> <folder>): the folder's sources form one OBJECT library.
function(varnok_subsystem name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_library(varnok_${name} OBJECT ${srcs})
  target_include_directories(varnok_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(varnok_${name} PUBLIC Threads::Threads ZLIB::ZLIB PNG::PNG)
  if(SDL2_FOUND)
    target_link_libraries(varnok_${name} PUBLIC SDL2::SDL2)
    target_compile_definitions(varnok_${name} PUBLIC VARNOK_HAVE_SDL2=1)
  endif()
  set(VARNOK_OBJECT_LIBS ${VARNOK_OBJECT_LIBS} varnok_${name} CACHE INTERNAL "")
endfunction()

# varnok_library(<name>): the OBJECT libraries registered since the last call
# form one static library.
function(varnok_library name)
  add_library(${name} STATIC)
  foreach(lib IN LISTS VARNOK_OBJECT_LIBS)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
  set(VARNOK_OBJECT_LIBS "" CACHE INTERNAL "")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Threads::Threads ZLIB::ZLIB PNG::PNG)
  if(SDL2_FOUND)
    # Only the platform backends and the shell include SDL.
    target_link_libraries(${name} PUBLIC SDL2::SDL2)
    target_compile_definitions(${name} PUBLIC VARNOK_HAVE_SDL2=1)
  endif()
endfunction()

# The headers every test executable precompiles once instead of parsing in
# each of its files: GoogleTest and the standard headers nearly every test
# uses; the simulation tests add the world. Off under ccache, which does not
# cache objects built with a precompiled header unless told to be sloppy
# about it (VARNOK_TEST_PCH overrides).
set(VARNOK_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <cstdint> <cstring> <memory> <string> <string_view>
    <vector>)
set(VARNOK_SIM_TEST_PCH_HEADERS <world/game_world.h>)

# varnok_test(<name> <folder> [ENGINE|SIMULATION] [EXCLUDE file...]): one test executable per test
# folder, run by ctest as one process named after the folder ("people",
# "ui/elements"): starting the large test executables once per test would
# cost more than the tests themselves. Test code keeps line tables only
# (enough for a backtrace), which shrinks the test objects and their link.
# EXCLUDE leaves files of the folder out (support code built into a library
# of its own); SIMULATION precompiles the world's header too. ENGINE tests
# (platform, base, the engine) link only varnok_engine and the tool code that
# stands on it, and are the only tests of a VARNOK_ENGINE_ONLY build.
function(varnok_test name dir)
  cmake_parse_arguments(T "ENGINE;SIMULATION" "" "EXCLUDE" ${ARGN})
  if(VARNOK_ENGINE_ONLY AND NOT T_ENGINE)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(excluded IN LISTS T_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${excluded})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  if(T_ENGINE)
    target_link_libraries(test_${name} PRIVATE varnok_tools_base varnok_engine varnok_testsupport_base)
  else()
    target_link_libraries(test_${name} PRIVATE varnok_tools varnok_core varnok_testsupport)
  endif()
  target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  if(TARGET sample_data)
    add_dependencies(test_${name} sample_data)
  endif()
  target_compile_options(test_${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
  if(VARNOK_TEST_PCH)
    # With the precompiled header GCC 12 reports its known false positives on
    # std::string concatenation (array-bounds, stringop-overflow and -overread inside
    # char_traits) in test code; the build without it (every ccache build)
    # still checks these warnings on the same files.
    target_compile_options(test_${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    if(T_SIMULATION)
      target_precompile_headers(test_${name} PRIVATE ${VARNOK_TEST_PCH_HEADERS} ${VARNOK_SIM_TEST_PCH_HEADERS})
    else()
      target_precompile_headers(test_${name} PRIVATE ${VARNOK_TEST_PCH_HEADERS})
    endif()
  endif()
  add_test(NAME ${dir} COMMAND test_${name})
  set_tests_properties(${dir} PROPERTIES TIMEOUT 300
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VARNOK_SAMPLE_DATA=${VARNOK_SAMPLE_DIR}")
endfunction()
