# Writes the ctest entries of one test executable: ctest runs this when it
# reads the build's tests, once the executable is newer than the entries it
# wrote last (see varnok_test in varnok.cmake). The executable lists its
# cases (--gtest_list_tests); each test suite becomes one entry
# "<folder>/<Suite>" that runs the suite's cases in one process, and each
# case a LONG pattern names becomes an entry of its own,
# "<folder>/<Suite>.<Case>", left out of its suite's entry. A suite or a case
# added later gets its entry without any change here.
#
# LONG is a list of pairs: a pattern over "<Suite>.<Case>" (* any text) and
# the seconds the matching entry takes on a quiet machine. Its timeout is
# eight times that (a machine busy with other work slows the tests that
# much) times SLOWDOWN (a sanitized build's), never less than TIMEOUT and
# never more than 600 s times SLOWDOWN, and ctest starts
# it before the short entries (its COST). An entry matching a
# PROCESSORS pattern runs that many processes side by side; ctest counts them
# against its -j. RESOURCE_LOCK pairs a pattern with a lock name: entries
# whose cases hold one lock run one at a time.
#
# A program that cannot list its cases becomes one entry that runs it whole,
# so that ctest shows why it fails.

function(varnok_quote out value)
  set(eq "=")
  while("${value}" MATCHES "\\]${eq}\\]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${value}]${eq}]" PARENT_SCOPE)
endfunction()

# The regular expression of a pattern over whole names (* any text).
function(varnok_pattern_regex out pattern)
  string(REGEX REPLACE "([][.+?^$()|\\\\{}])" "\\\\\\1" regex "${pattern}")
  string(REPLACE "*" ".*" regex "${regex}")
  set(${out} "^${regex}$" PARENT_SCOPE)
endfunction()

function(varnok_write_test_entries)
  cmake_parse_arguments(E "" "EXECUTABLE;NAME;OUT;WORKING_DIRECTORY;TIMEOUT;SLOWDOWN"
    "ENVIRONMENT;LONG;PROCESSORS;RESOURCE_LOCK" ${ARGN})
  set(slowdown 1)
  if(E_SLOWDOWN)
    set(slowdown ${E_SLOWDOWN})
  endif()
  varnok_quote(exe "${E_EXECUTABLE}")
  varnok_quote(cwd "${E_WORKING_DIRECTORY}")
  varnok_quote(env "${E_ENVIRONMENT}")
  set(common "WORKING_DIRECTORY ${cwd} ENVIRONMENT ${env}")
  # A filter that selects nothing passes in silence: an entry that ran no
  # case fails instead.
  string(APPEND common " FAIL_REGULAR_EXPRESSION [==[\\[==========\\] Running 0 tests]==]")

  execute_process(COMMAND "${E_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${E_WORKING_DIRECTORY}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    varnok_quote(name "${E_NAME}")
    file(WRITE "${E_OUT}"
      "add_test(${name} ${exe})\nset_tests_properties(${name} PROPERTIES ${common} TIMEOUT ${E_TIMEOUT})\n")
    return()
  endif()

  # The long entries' patterns, as regular expressions, with their seconds.
  set(long_regexes "")
  set(long_seconds "")
  list(LENGTH E_LONG long_count)
  if(long_count GREATER 0)
    math(EXPR last "${long_count} - 1")
    foreach(i RANGE 0 ${last} 2)
      list(GET E_LONG ${i} pattern)
      math(EXPR j "${i} + 1")
      list(GET E_LONG ${j} seconds)
      varnok_pattern_regex(regex "${pattern}")
      list(APPEND long_regexes "${regex}")
      list(APPEND long_seconds "${seconds}")
    endforeach()
  endif()
  set(lock_regexes "")
  set(lock_names "")
  list(LENGTH E_RESOURCE_LOCK lock_count)
  if(lock_count GREATER 0)
    math(EXPR last "${lock_count} - 1")
    foreach(i RANGE 0 ${last} 2)
      list(GET E_RESOURCE_LOCK ${i} pattern)
      math(EXPR j "${i} + 1")
      list(GET E_RESOURCE_LOCK ${j} lock)
      varnok_pattern_regex(regex "${pattern}")
      list(APPEND lock_regexes "${regex}")
      list(APPEND lock_names "${lock}")
    endforeach()
  endif()
  set(proc_regexes "")
  set(proc_counts "")
  list(LENGTH E_PROCESSORS proc_count)
  if(proc_count GREATER 0)
    math(EXPR last "${proc_count} - 1")
    foreach(i RANGE 0 ${last} 2)
      list(GET E_PROCESSORS ${i} pattern)
      math(EXPR j "${i} + 1")
      list(GET E_PROCESSORS ${j} count)
      varnok_pattern_regex(regex "${pattern}")
      list(APPEND proc_regexes "${regex}")
      list(APPEND proc_counts "${count}")
    endforeach()
  endif()

  # Suites in the order listed, each with its cases; names never hold ';'
  # (a comment after '#' may, and is cut off).
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^  ([^ ]+)$")
      set(test "${CMAKE_MATCH_1}")
      if(suite AND NOT suite MATCHES "^DISABLED_|/DISABLED_" AND NOT test MATCHES "^DISABLED_")
        list(APPEND cases_${suite} "${test}")
      endif()
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    set(rest "")
    set(alone "")
    foreach(test IN LISTS cases_${suite})
      set(full "${suite}.${test}")
      set(seconds "")
      set(k 0)
      foreach(regex IN LISTS long_regexes)
        if(full MATCHES "${regex}")
          list(GET long_seconds ${k} seconds)
          break()
        endif()
        math(EXPR k "${k} + 1")
      endforeach()
      if(seconds STREQUAL "")
        list(APPEND rest "${test}")
      else()
        list(APPEND alone "${full}")
        set(seconds_${full} ${seconds})
      endif()
    endforeach()

    # The entries of this suite: the long cases alone, then the rest.
    set(entries "")
    foreach(full IN LISTS alone)
      list(APPEND entries "${E_NAME}/${full}")
      set(filter_${E_NAME}/${full} "${full}")
      set(cost_${E_NAME}/${full} ${seconds_${full}})
      set(cases_of_${E_NAME}/${full} "${full}")
    endforeach()
    if(rest)
      set(entry "${E_NAME}/${suite}")
      list(APPEND entries "${entry}")
      set(filter "${suite}.*")
      if(alone)
        string(REPLACE ";" ":" excluded "${alone}")
        string(APPEND filter "-${excluded}")
      endif()
      set(filter_${entry} "${filter}")
      set(cost_${entry} "")
      list(TRANSFORM rest PREPEND "${suite}." OUTPUT_VARIABLE cases_of_${entry})
    endif()

    foreach(entry IN LISTS entries)
      varnok_quote(name "${entry}")
      varnok_quote(filter "--gtest_filter=${filter_${entry}}")
      set(timeout ${E_TIMEOUT})
      set(extra "")
      if(NOT cost_${entry} STREQUAL "")
        math(EXPR timeout "${cost_${entry}} * 8 * ${slowdown}")
        math(EXPR ceiling "600 * ${slowdown}")
        if(timeout LESS E_TIMEOUT)
          set(timeout ${E_TIMEOUT})
        endif()
        if(timeout GREATER ceiling)
          set(timeout ${ceiling})
        endif()
        string(APPEND extra " COST ${cost_${entry}}")
      endif()
      # The most processes any of its cases runs at once.
      set(processes 1)
      set(k 0)
      foreach(regex IN LISTS proc_regexes)
        list(GET proc_counts ${k} count)
        foreach(full IN LISTS cases_of_${entry})
          if(full MATCHES "${regex}" AND count GREATER processes)
            set(processes ${count})
          endif()
        endforeach()
        math(EXPR k "${k} + 1")
      endforeach()
      if(processes GREATER 1)
        string(APPEND extra " PROCESSORS ${processes}")
      endif()
      set(locks "")
      set(k 0)
      foreach(regex IN LISTS lock_regexes)
        list(GET lock_names ${k} lock)
        foreach(full IN LISTS cases_of_${entry})
          list(FIND locks "${lock}" held)
          if(full MATCHES "${regex}" AND held EQUAL -1)
            list(APPEND locks "${lock}")
          endif()
        endforeach()
        math(EXPR k "${k} + 1")
      endforeach()
      if(locks)
        varnok_quote(locks "${locks}")
        string(APPEND extra " RESOURCE_LOCK ${locks}")
      endif()
      string(APPEND script "add_test(${name} ${exe} ${filter})\n"
        "set_tests_properties(${name} PROPERTIES ${common} TIMEOUT ${timeout}${extra})\n")
    endforeach()
  endforeach()
  # Written whole, then moved into place: a ctest started meanwhile reads
  # the entries before or after, never half of them.
  string(RANDOM LENGTH 8 suffix)
  file(WRITE "${E_OUT}.${suffix}" "${script}")
  file(RENAME "${E_OUT}.${suffix}" "${E_OUT}")
endfunction()
