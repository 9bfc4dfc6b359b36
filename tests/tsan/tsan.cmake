# The tests of the fact-file loader, which reads ahead and links names on a second thread, for
# the ThreadSanitizer build (KALC_TSAN, clang, folder build-clang-tsan; see `make test-tsan`).
# That build makes only kalc and kalc_unit and runs only these tests (ctest -L tsan): the unit
# tests of the threaded readers and of the name table they fill, and the golden cases of the RSF
# and TA readers. Each runs through tests/tsan/run.sh, which fails it on any report.
if(NOT KALC_TSAN)
  return()
endif()
set(kalc_tsan_run bash ${CMAKE_CURRENT_LIST_DIR}/run.sh)
set(kalc_tsan_reports ${CMAKE_BINARY_DIR}/tsan-reports)
set(kalc_tsan_suites
  RsfLoading RsfReading RsfRoundTrip TAScanTables TAScanTokens TAScanInclude TAReading
  TARoundTrip OlderTAScan OlderTAParse TocFiles NameTab)
foreach(suite ${kalc_tsan_suites})
  add_test(NAME tsan/unit/${suite}
           COMMAND ${kalc_tsan_run} ${kalc_tsan_reports}/${suite} $<TARGET_FILE:kalc_unit>
                   --gtest_filter=${suite}.*)
  set_tests_properties(tsan/unit/${suite} PROPERTIES LABELS tsan)
endforeach()
file(GLOB kalc_tsan_golden LIST_DIRECTORIES true CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/tests/golden/rsf/* ${CMAKE_SOURCE_DIR}/tests/golden/ta/*
     ${CMAKE_SOURCE_DIR}/tests/golden/ota/*)
foreach(case ${kalc_tsan_golden})
  if(IS_DIRECTORY ${case})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests/golden ${case})
    string(REPLACE / - report ${rel})
    add_test(NAME tsan/golden/${rel}
             COMMAND ${kalc_tsan_run} ${kalc_tsan_reports}/${report} bash
                     ${CMAKE_SOURCE_DIR}/tests/golden/run.sh $<TARGET_FILE:kalc> ${case})
    set_tests_properties(tsan/golden/${rel} PROPERTIES LABELS tsan)
  endif()
endforeach()
