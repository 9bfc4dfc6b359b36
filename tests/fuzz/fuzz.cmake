# The fuzz targets, one per reader of outside input (tests/fuzz/<reader>/fuzz_<reader>.cpp).
# Every build makes a replay program of each (fuzz_replay_<reader>) and a CTest test that runs it
# on the seed corpus and the regression inputs. With KALC_FUZZ (clang only, folder build-fuzz;
# see `make fuzz`) the whole library is built with coverage for libFuzzer and the targets
# (fuzz_<reader>) are linked with it.
set(kalc_fuzz_readers rsf set script ta ota toc image)
set(kalc_fuzz_dir ${CMAKE_SOURCE_DIR}/tests/fuzz)

add_library(kalc_fuzz_harness STATIC ${kalc_fuzz_dir}/harness.cpp)
find_package(Threads REQUIRED)
target_link_libraries(kalc_fuzz_harness PUBLIC kalcmods kalc_fresh_state Threads::Threads)
target_include_directories(kalc_fuzz_harness PUBLIC ${kalc_fuzz_dir})

foreach(reader ${kalc_fuzz_readers})
  set(target_source ${kalc_fuzz_dir}/${reader}/fuzz_${reader}.cpp)
  add_executable(fuzz_replay_${reader} ${kalc_fuzz_dir}/replay.cpp ${target_source})
  target_link_libraries(fuzz_replay_${reader} PRIVATE kalc_fuzz_harness)
  set(inputs ${kalc_fuzz_dir}/${reader}/corpus)
  if(IS_DIRECTORY ${kalc_fuzz_dir}/${reader}/regressions)
    list(APPEND inputs ${kalc_fuzz_dir}/${reader}/regressions)
  endif()
  add_test(NAME fuzz/${reader} COMMAND fuzz_replay_${reader} ${inputs})
  if(KALC_FUZZ)
    add_executable(fuzz_${reader} ${target_source})
    target_link_libraries(fuzz_${reader} PRIVATE kalc_fuzz_harness)
    target_link_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer)
  endif()
endforeach()
