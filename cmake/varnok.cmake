set(VARNOK_OBJECT_LIBS "" CACHE INTERNAL "")

# varnok_unity(<target>): the target's files compiled in batches, each batch
# one translation unit that includes its files one after the other
# (VARNOK_UNITY_BATCH files a batch): the standard and the game's headers are
# parsed, and the inline functions they define compiled, once a batch instead
# of once a file. So names private to a file (an anonymous namespace, static
# functions, aliases) must be unique within its folder.
include(${CMAKE_CURRENT_LIST_DIR}/unity_skip.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/unity_test_groups.cmake)
function(varnok_unity target)
  if(VARNOK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VARNOK_UNITY_BATCH})
    list(TRANSFORM VARNOK_UNITY_SKIP PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE skipped)
    set_source_files_properties(${skipped} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# varnok_subsystem(<name> <folder> [SDL]): the folder's sources form one
# OBJECT library. Only an SDL folder (the platform's SDL backends) sees SDL's
# headers.
function(varnok_subsystem name dir)
  cmake_parse_arguments(S "SDL" "" "" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_library(varnok_${name} OBJECT ${srcs})
  target_include_directories(varnok_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(varnok_${name} PUBLIC Threads::Threads ZLIB::ZLIB PNG::PNG)
  if(S_SDL AND SDL2_FOUND)
    target_link_libraries(varnok_${name} PUBLIC SDL2::SDL2)
    target_compile_definitions(varnok_${name} PUBLIC VARNOK_HAVE_SDL2=1)
  endif()
  varnok_unity(varnok_${name})
  set(VARNOK_OBJECT_LIBS ${VARNOK_OBJECT_LIBS} varnok_${name} CACHE INTERNAL "")
endfunction()

# varnok_library(<name> [SDL]): the OBJECT libraries registered since the last
# call form one static library; an SDL library links SDL, so every program
# that links it loads SDL.
function(varnok_library name)
  cmake_parse_arguments(L "SDL" "" "" ${ARGN})
  add_library(${name} STATIC)
  foreach(lib IN LISTS VARNOK_OBJECT_LIBS)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
  set(VARNOK_OBJECT_LIBS "" CACHE INTERNAL "")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Threads::Threads ZLIB::ZLIB PNG::PNG)
  if(L_SDL AND SDL2_FOUND)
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

# varnok_test(<name> <folder> [ENGINE|SIMULATION] [EXCLUDE file...] [LONG pattern seconds...]
#             [PROCESSORS pattern count...] [RESOURCE_LOCK pattern lock...]): one test executable per test
# folder. ctest runs it as one entry per test suite ("people/ClubTest"), found
# when ctest starts (cmake/varnok_test_entries.cmake), so that ctest spreads
# the suites over the cores and times each on its own; the cases a LONG
# pattern names ("SaveContinuityTest.*") get an entry each, with a timeout
# from the seconds they take; no two entries whose cases a RESOURCE_LOCK
# pattern with one lock names run at once. Test code keeps line tables only
# (enough for a backtrace), which shrinks the test objects and their link.
# EXCLUDE leaves files of the folder out (support code built into a library
# of its own); SIMULATION precompiles the world's header too. ENGINE tests
# (platform, base, the engine) link only varnok_engine and the tool code that
# stands on it, and are the only tests of a VARNOK_ENGINE_ONLY build.
#
# The timeout of a test suite's entry: each takes under 30 s on a quiet
# machine (most under 5 s); the longer ones are LONG entries with timeouts of
# their own.
set(VARNOK_TEST_TIMEOUT 240)
# How many times slower a build runs its tests than the plain build: LONG
# entries' timeouts and their 600 s ceiling are multiplied by it.
set(VARNOK_TEST_SLOWDOWN 1)
if(VARNOK_ASAN OR VARNOK_TSAN)
  # The sanitizers slow the tests several times over: every entry gets the
  # longest plain timeout, and the long ones four times theirs.
  set(VARNOK_TEST_TIMEOUT 600)
  set(VARNOK_TEST_SLOWDOWN 4)
endif()

function(varnok_test name dir)
  cmake_parse_arguments(T "ENGINE;SIMULATION" "" "EXCLUDE;LONG;PROCESSORS;RESOURCE_LOCK" ${ARGN})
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
  # The test files in unity batches too, in the groups of
  # cmake/unity_test_groups.cmake, whose files' names do not clash: each test
  # file repeats the instantiations of GoogleTest's and the game's templates
  # and the code of their inline functions, which a batch compiles once
  # (eight test files of the match folder: 60 CPU seconds one by one, 17 in
  # one batch). A file in no group compiles alone.
  if(VARNOK_UNITY)
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # A batch includes its test files as GCC counts headers, so it warns of a
    # test class derived from a fixture in an anonymous namespace, as it would
    # in a header shared by two files; each test file is still compiled into
    # one program only once.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(test_${name} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(entry IN LISTS VARNOK_UNITY_TEST_GROUPS)
      if(entry MATCHES "^(tests/${dir}/[^/=]+)=(.+)$")
        set_source_files_properties(${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1} TARGET_DIRECTORY test_${name}
                                    PROPERTIES UNITY_GROUP ${CMAKE_MATCH_2})
      endif()
    endforeach()
  endif()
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
  # Test code is compiled without optimisation: it drives the game's code,
  # which keeps the build's optimisation (the libraries, the tools and the
  # game the window tests start), and compiles in about half the processor
  # time (a batch of match test files: 22 CPU s at -O2, 14.5 at -O1, 11 at
  # -O0; another 28, 23 and 15), while its precompiled header takes a few
  # seconds more once a program.
  target_compile_options(test_${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  if((VARNOK_ASAN OR VARNOK_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Under its sanitizers GCC 12 reads std::regex's moved states as maybe
    # uninitialized; the plain build checks the test code with the warning on.
    target_compile_options(test_${name} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(NOT VARNOK_TEST_SLOWDOWN EQUAL 1 AND name STREQUAL "shell")
    # The tests that wait on the game's own process wait that much longer.
    target_compile_definitions(test_${name} PRIVATE VARNOK_TEST_WAIT_SCALE=${VARNOK_TEST_SLOWDOWN})
  endif()
  if(VARNOK_TEST_PCH)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # With the precompiled header GCC 12 reports its known false positives on
      # std::string concatenation (array-bounds, stringop-overflow and -overread
      # inside char_traits) in test code; the build without it (every ccache
      # build) still checks these warnings on the same files. Clang has no
      # stringop warnings and refuses the unknown options under -Werror.
      target_compile_options(test_${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
    if(T_SIMULATION)
      target_precompile_headers(test_${name} PRIVATE ${VARNOK_TEST_PCH_HEADERS} ${VARNOK_SIM_TEST_PCH_HEADERS})
    else()
      target_precompile_headers(test_${name} PRIVATE ${VARNOK_TEST_PCH_HEADERS})
    endif()
  endif()
  # The entries are written when ctest first reads the tests after a build
  # of the executable, into the build folder, and read from there.
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_entries.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  set(environment SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VARNOK_SAMPLE_DATA=${VARNOK_SAMPLE_DIR})
  file(GENERATE OUTPUT ${include} CONTENT
"if(EXISTS [==[$<TARGET_FILE:test_${name}>]==])
  if(NOT EXISTS [==[${entries}]==] OR
     NOT [==[${entries}]==] IS_NEWER_THAN [==[$<TARGET_FILE:test_${name}>]==] OR
     NOT [==[${entries}]==] IS_NEWER_THAN [==[${CMAKE_SOURCE_DIR}/cmake/varnok_test_entries.cmake]==] OR
     NOT [==[${entries}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${CMAKE_SOURCE_DIR}/cmake/varnok_test_entries.cmake]==])
    varnok_write_test_entries(
      EXECUTABLE [==[$<TARGET_FILE:test_${name}>]==]
      NAME [==[${dir}]==]
      OUT [==[${entries}]==]
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      TIMEOUT ${VARNOK_TEST_TIMEOUT}
      SLOWDOWN ${VARNOK_TEST_SLOWDOWN}
      ENVIRONMENT [==[${environment}]==]
      LONG [==[${T_LONG}]==]
      PROCESSORS [==[${T_PROCESSORS}]==]
      RESOURCE_LOCK [==[${T_RESOURCE_LOCK}]==])
  endif()
  include([==[${entries}]==])
else()
  add_test([==[${dir}]==] [==[$<TARGET_FILE:test_${name}>]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
