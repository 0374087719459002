# Run at install time: writes the launcher for the manager of the prefix that
# is being installed into, so `cmake --install --prefix` and the package each
# get an Exec line that points at their own programs.
#
# Set by the caller: CRONSAGE_DESKTOP_TEMPLATE (the .desktop.in file),
# CRONSAGE_DESKTOP_STAGING (a file of the build tree to write first) and
# CRONSAGE_DESKTOP_DESTINATION (a folder; a relative one is under the prefix).

set(program "${CMAKE_INSTALL_PREFIX}/bin/cronsage")
if(program MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The install prefix cannot be written into a launcher: ${CMAKE_INSTALL_PREFIX}")
endif()

# Exec is read in two layers: the command line's quoting inside the file's
# string escapes. "%" starts a field code, so it is doubled.
set(exec "${program}")
string(REPLACE "%" "%%" exec "${exec}")
set(needs_quotes FALSE)
foreach(character IN ITEMS " " "\"" "'" "\\" ">" "<" "~" "|" "&" ";" "$" "*" "?" "#" "(" ")" "`")
    string(FIND "${exec}" "${character}" at)
    if(NOT at EQUAL -1)
        set(needs_quotes TRUE)
    endif()
endforeach()
if(needs_quotes)
    foreach(character IN ITEMS "\\" "\"" "`" "$")
        string(REPLACE "${character}" "\\${character}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" CRONSAGE_DESKTOP_EXEC "${exec}")
string(REPLACE "\\" "\\\\" CRONSAGE_DESKTOP_TRYEXEC "${program}")

configure_file("${CRONSAGE_DESKTOP_TEMPLATE}" "${CRONSAGE_DESKTOP_STAGING}" @ONLY)

set(destination "${CRONSAGE_DESKTOP_DESTINATION}")
if(NOT IS_ABSOLUTE "${destination}")
    set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
endif()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${CRONSAGE_DESKTOP_STAGING}")
