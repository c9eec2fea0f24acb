# The Unix terminal and the key decoder.
add_library(renumber_terminal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp)
target_include_directories(renumber_terminal PUBLIC ${RENUMBER_SOURCE_ROOT})
target_link_libraries(renumber_terminal PUBLIC renumber_errors)
