# orbitrelle_unit(NAME <lib> [TEST_PREFIX <prefix>] [PUBLIC <libs...>] [PRIVATE <libs...>]
#                 SOURCES <files...> [TESTS <files...>]): a library of the sources and, when there
# are tests and BUILD_TESTING is on, a test program of them registered with CTest, its tests'
# names starting with the prefix. PUBLIC names what the library's headers include, PRIVATE what
# only its sources use. Headers are included by folder and name from the top of the tree, which
# orbitrelle_platform, below every library, hands on to them all. tools/check-source-lists finds
# a source file that no list names.
include(GoogleTest)
function(orbitrelle_unit)
  cmake_parse_arguments(U "" "NAME;TEST_PREFIX" "SOURCES;TESTS;PUBLIC;PRIVATE" ${ARGN})
  add_library(${U_NAME} STATIC ${U_SOURCES})
  target_link_libraries(${U_NAME} PUBLIC ${U_PUBLIC} PRIVATE ${U_PRIVATE} orbitrelle_warnings)
  if(U_TESTS AND BUILD_TESTING)
    add_executable(${U_NAME}_tests ${U_TESTS})
    target_link_libraries(${U_NAME}_tests PRIVATE ${U_NAME} orbitrelle_testing orbitrelle_warnings
                          GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${U_NAME}_tests TEST_PREFIX "${U_TEST_PREFIX}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
