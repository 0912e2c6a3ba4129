# Draws the tour's pictures twice into two fresh folders and fails unless both
# runs wrote the same files with the same bytes.
#   cmake -DTOOL=<quarmelo-tour-pictures> -DWORK=<folder> -P SameBytesTwice.cmake

file(REMOVE_RECURSE "${WORK}")
foreach(run first second)
    execute_process(COMMAND "${TOOL}" "--out=${WORK}/${run}" RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The ${run} run failed: ${result}")
    endif()
endforeach()

file(GLOB first RELATIVE "${WORK}/first" "${WORK}/first/*.jpg")
file(GLOB second RELATIVE "${WORK}/second" "${WORK}/second/*.jpg")
list(SORT first)
list(SORT second)
if(NOT first STREQUAL second)
    message(FATAL_ERROR "The runs wrote different files: '${first}' and '${second}'")
endif()
list(LENGTH first count)
if(count EQUAL 0)
    message(FATAL_ERROR "The runs wrote no pictures")
endif()

foreach(picture IN LISTS first)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/first/${picture}" "${WORK}/second/${picture}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${picture} differs between two runs")
    endif()
endforeach()
message(STATUS "${count} pictures, the same bytes in both runs")
file(REMOVE_RECURSE "${WORK}")
