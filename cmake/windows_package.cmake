# The Windows package: `cmake --build <windows build> --target package` writes
# renumber-VERSION-win64.zip, a folder of that name holding renumber.exe, README.md, LICENSE and
# the manual page as plain text (renumber.txt, CR LF lines for Notepad).
find_program(RENUMBER_GROFF groff REQUIRED)
set(manual_text ${CMAKE_BINARY_DIR}/renumber.txt)
# Plain characters only (no escape sequences, no overstriking), each line ending in CR LF.
add_custom_command(OUTPUT ${manual_text}
  COMMAND ${CMAKE_COMMAND} -E env GROFF_NO_SGR=1
          ${RENUMBER_GROFF} -man -Tascii -P-bou ${CMAKE_SOURCE_DIR}/docs/renumber.1 > ${manual_text}.lf
  COMMAND sed -e "s/$/\\r/" ${manual_text}.lf > ${manual_text}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/renumber.1
  VERBATIM)
add_custom_target(manual_text ALL DEPENDS ${manual_text})

install(TARGETS renumber RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${manual_text} DESTINATION . COMPONENT windows)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME renumber)
set(CPACK_PACKAGE_VENDOR "the renumber developers")
set(CPACK_PACKAGE_FILE_NAME renumber-${PROJECT_VERSION}-win64)
# Only what the zip is for: the rules of the POSIX installation stay out of it.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};renumber;windows;/")
set(CPACK_STRIP_FILES ON)
include(CPack)
