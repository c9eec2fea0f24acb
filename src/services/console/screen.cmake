# ConsoleScreen, the dialogue, the entry line editor and the standard streams.
add_library(renumber_console STATIC
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_editing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_streams_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_platform_posix.cpp)
target_include_directories(renumber_console PUBLIC ${RENUMBER_SOURCE_ROOT})
target_link_libraries(renumber_console PUBLIC renumber_answers renumber_terminal renumber_text renumber_errors)

renumber_add_tests(console_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/screen_output_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_keys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_editing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/standard_streams_posix_test.cpp
  LIBRARIES renumber_console renumber_console_doubles)
