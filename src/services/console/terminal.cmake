# The Unix terminal, the key decoder and the glyphs.
add_library(renumber_terminal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyphs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_posix.cpp)
target_include_directories(renumber_terminal PUBLIC ${RENUMBER_SOURCE_ROOT})
target_link_libraries(renumber_terminal PUBLIC renumber_errors)

# The pty tests and the benchmark need openpty.
renumber_add_tests(terminal_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/key_decoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/glyphs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_kind_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_posix_test.cpp
  LIBRARIES renumber_terminal util)

# Bytes of terminal output per typed character and per printed line; prints figures only.
add_executable(terminal_output_bench ${CMAKE_SOURCE_DIR}/bench/terminal_output_bench.cpp)
target_link_libraries(terminal_output_bench PRIVATE renumber_terminal util)
