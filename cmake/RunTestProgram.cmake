# Runs every case of a test program once, in one process, for the CTest tests
# of its cases to report (tests/support/gtest_main.cpp): gtest's JSON report
# goes to RESULTS, the program's output to the same path ending in .log, and
# is shown here too.
#
#   cmake -DPROGRAM=<test program> -DRESULTS=<report.json> -DTIMEOUT=<seconds> -P RunTestProgram.cmake
#
# Fails when the program ends without its report (a crash, a timeout) or in a
# failure that no case's result accounts for (a suite's set-up, its end):
# ctest then runs none of the program's cases, which it lists as not run.
# Failed cases alone do not fail it: each fails as a test of its own.
cmake_minimum_required(VERSION 3.22)

foreach(variable PROGRAM RESULTS TIMEOUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RunTestProgram.cmake needs -D${variable}=...")
  endif()
endforeach()

get_filename_component(results_dir "${RESULTS}" DIRECTORY)
string(REGEX REPLACE "\\.json$" "" log "${RESULTS}")
set(log "${log}.log")
file(MAKE_DIRECTORY "${results_dir}")
file(REMOVE "${RESULTS}" "${log}")

execute_process(
  COMMAND "${PROGRAM}" "--gtest_output=json:${RESULTS}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT ${TIMEOUT})
file(WRITE "${log}" "${output}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${log}")

if(NOT EXISTS "${RESULTS}")
  message(FATAL_ERROR "${PROGRAM} ended (${status}) without writing its report (a crash, a timeout: "
                      "its output is above); ctest lists its cases as not run.")
endif()
file(READ "${RESULTS}" report)
string(JSON failed GET "${report}" failures)
string(JSON total GET "${report}" tests)
if(NOT status EQUAL 0 AND failed EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended in failure (${status}) with none of its ${total} cases failed: "
                      "a suite's set-up or end failed (its output above).")
endif()
message("${total} cases run, ${failed} failed: each case's test reports its result.")
