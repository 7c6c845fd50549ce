# orbitrelle_unit(NAME <lib> [TEST_PREFIX <prefix>] [PUBLIC <libs...>] [PRIVATE <libs...>]): a
# library of the folder's sources and, when the folder has *_test.cpp files and BUILD_TESTING is
# on, a test program registered with CTest, its tests' names starting with the prefix. PUBLIC
# names what the library's headers include, PRIVATE what only its sources use. A folder's
# main.cpp is its program's, never the library's. Headers are included by folder and name from
# the top of the tree, which orbitrelle_platform, below every library, hands on to them all.
include(GoogleTest)
function(orbitrelle_unit)
  cmake_parse_arguments(U "" "NAME;TEST_PREFIX" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(REMOVE_ITEM sources ${tests} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(${U_NAME} STATIC ${sources})
  target_link_libraries(${U_NAME} PUBLIC ${U_PUBLIC} PRIVATE ${U_PRIVATE} orbitrelle_warnings)
  if(tests AND BUILD_TESTING)
    add_executable(${U_NAME}_tests ${tests})
    target_link_libraries(${U_NAME}_tests PRIVATE ${U_NAME} orbitrelle_testing orbitrelle_warnings
                          GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${U_NAME}_tests TEST_PREFIX "${U_TEST_PREFIX}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
