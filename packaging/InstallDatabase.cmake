# Run at install time: makes the database of the installed app folder with the
# build's database tool, unless the folder has one already. Installing again
# over an installation keeps its operations and scripts.
#
# Set by the caller: CRONSAGE_MKDB (the tool).

set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(EXISTS "${folder}/cronsage.mdb")
    message(STATUS "Keeping the database: ${folder}/cronsage.mdb")
    return()
endif()
execute_process(COMMAND "${CRONSAGE_MKDB}" "${folder}/" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The database of ${folder} could not be made")
endif()
