# Run at install time: the commands on the PATH, each a relative link from
# bin/ to its program in the programs' folder, so the prefix can move.
#
# Set by the caller: CRONSAGE_COMMANDS (a list of command=program) and
# CRONSAGE_PROGRAM_DIR (relative to the prefix).

set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
file(MAKE_DIRECTORY "${bin}")
foreach(pair IN LISTS CRONSAGE_COMMANDS)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 command)
    list(GET pair 1 program)
    message(STATUS "Installing: ${bin}/${command} -> ../${CRONSAGE_PROGRAM_DIR}/${program}")
    file(REMOVE "${bin}/${command}")
    file(CREATE_LINK "../${CRONSAGE_PROGRAM_DIR}/${program}" "${bin}/${command}" SYMBOLIC)
endforeach()
