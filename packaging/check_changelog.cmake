# Fails unless the newest entry of the changelog is for the project's version, so that a new
# version cannot be packaged with the last one's changelog.
# Run as: cmake -DCHANGELOG=<packaging/changelog> -DVERSION=<version> -P check_changelog.cmake
file(READ ${CHANGELOG} text LIMIT 200)
if(NOT text MATCHES "^renumber \\(([^)\n]+)\\) [a-z-]+. urgency=[a-z]+\n")
  message(FATAL_ERROR "${CHANGELOG}: the first line is no changelog entry's heading")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: the newest entry is for ${CMAKE_MATCH_1}, the project is "
                      "version ${VERSION}: add an entry for ${VERSION} at the top")
endif()
