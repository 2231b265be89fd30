# Makes one of the other builds, for the CTest entries that need it:
#   cmake -DSOURCE=<source folder> -DPRESET=<configure preset> -DBUILD=<folder>
#         [-DTARGETS=<target;...>] -P sub-build.cmake
# The folder is configured from the preset where it has no cache yet, then
# the targets are built (every target without TARGETS; nothing, when they are
# up to date).
if(NOT EXISTS ${BUILD}/CMakeCache.txt)
    execute_process(COMMAND ${CMAKE_COMMAND} --preset ${PRESET} -B ${BUILD} WORKING_DIRECTORY ${SOURCE}
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "configuring the ${PRESET} build in ${BUILD} failed")
    endif()
endif()
set(targets)
if(TARGETS)
    set(targets --target ${TARGETS})
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} ${targets} --parallel ${cores} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the ${PRESET} build in ${BUILD} failed")
endif()
