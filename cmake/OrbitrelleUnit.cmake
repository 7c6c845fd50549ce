# orbitrelle_unit(NAME <lib> [TEST_PREFIX <prefix>] DEPS <libs...>): a library of the folder's
# sources and, when the folder has *_test.cpp files and BUILD_TESTING is on, a test program
# registered with CTest, its tests' names starting with the prefix. A folder's main.cpp is its
# program's, never the library's.
include(GoogleTest)
function(orbitrelle_unit)
  cmake_parse_arguments(U "" "NAME;TEST_PREFIX" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(REMOVE_ITEM sources ${tests} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(${U_NAME} STATIC ${sources})
  target_include_directories(${U_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${U_NAME} PUBLIC ${U_DEPS} PRIVATE orbitrelle_warnings)
  if(tests AND BUILD_TESTING)
    add_executable(${U_NAME}_tests ${tests})
    target_link_libraries(${U_NAME}_tests PRIVATE ${U_NAME} orbitrelle_testing orbitrelle_warnings
                          GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${U_NAME}_tests TEST_PREFIX "${U_TEST_PREFIX}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
