# ConsoleScreen, the dialogue, the entry line editor and the standard streams.
add_library(renumber_console STATIC
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp)
target_include_directories(renumber_console PUBLIC ${RENUMBER_SOURCE_ROOT})
target_link_libraries(renumber_console PUBLIC renumber_answers renumber_terminal renumber_text renumber_errors)
