# Runs scripts/gen_data.py into a scratch folder and compares every table it writes with the
# shipped one in data/, byte for byte. Arguments: PYTHON, SOURCE_DIR, SCRATCH.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
# The shipped calibration, not a tuning run's.
unset(ENV{QDR_CALIBRATION})
execute_process(COMMAND "${PYTHON}" "${SOURCE_DIR}/scripts/gen_data.py" --out "${SCRATCH}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gen_data.py failed (${rc}): ${err}")
endif()
file(GLOB tables RELATIVE "${SCRATCH}" "${SCRATCH}/*.json")
list(LENGTH tables count)
if(count LESS 7)
  message(FATAL_ERROR "gen_data.py wrote ${count} tables: ${tables}")
endif()
set(differ "")
foreach(t IN LISTS tables)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${t}" "${SOURCE_DIR}/data/${t}"
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ "${t}")
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "gen_data.py does not reproduce data/: ${differ} differ (generated copies in ${SCRATCH})")
endif()
message(STATUS "gen_data.py reproduces ${count} tables of data/")
