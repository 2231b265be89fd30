# Makes the 32-bit build that the x86 lanes run, for the lanes' first entry:
#   cmake -DSOURCE=<source folder> -DBUILD=<32-bit build folder> -P x86-build.cmake
# The folder is configured from the preset i686 where it has no cache yet,
# then what the lanes run is built (nothing, when it is up to date).
if(NOT EXISTS ${BUILD}/CMakeCache.txt)
    execute_process(COMMAND ${CMAKE_COMMAND} --preset i686 -B ${BUILD} WORKING_DIRECTORY ${SOURCE}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "configuring the 32-bit build in ${BUILD} failed")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target Tavrel TypedUrlStoreTest StdcallCalledAsCdecl RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the 32-bit build in ${BUILD} failed")
endif()
