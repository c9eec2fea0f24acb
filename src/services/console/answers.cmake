add_library(renumber_answers STATIC ${CMAKE_CURRENT_LIST_DIR}/answer_rules.cpp)
target_include_directories(renumber_answers PUBLIC ${RENUMBER_SOURCE_ROOT})
target_link_libraries(renumber_answers PUBLIC renumber_text)

renumber_add_tests(answer_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/answer_rules_test.cpp
  LIBRARIES renumber_answers)
