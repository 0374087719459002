# Run at install time: writes the user unit for the service of the prefix
# being installed into. Its ExecStart line is written exactly as the service's
# own "install" writes it, so the programs recognise the unit as theirs.
#
# Set by the caller: CRONSAGE_UNIT_TEMPLATE, CRONSAGE_UNIT_STAGING (a file of
# the build tree), CRONSAGE_UNIT_DESTINATION (relative to the prefix) and
# CRONSAGE_SERVICE_PROGRAM (relative to the prefix).

set(program "${CMAKE_INSTALL_PREFIX}/${CRONSAGE_SERVICE_PROGRAM}")
if(program MATCHES "[\n\r]")
    message(FATAL_ERROR "The install prefix cannot be written into a unit: ${CMAKE_INSTALL_PREFIX}")
endif()
set(exec "${program}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "$" "$$" exec "${exec}")
set(CRONSAGE_UNIT_EXEC "\"${exec}\"")
configure_file("${CRONSAGE_UNIT_TEMPLATE}" "${CRONSAGE_UNIT_STAGING}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${CRONSAGE_UNIT_DESTINATION}" TYPE FILE
    FILES "${CRONSAGE_UNIT_STAGING}")
