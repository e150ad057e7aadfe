# animora_library(<name> [DEPS <targets/libs>...] [TEST_DEPS <libs>...])
#
# One library per folder: every .cpp directly in the folder goes into the
# library; every .cpp under tests/ goes into one GoogleTest executable
# named <name>_tests, registered with CTest.
function(animora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ANIMORA_TESTS AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${name}_tests PRIVATE
        ANIMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ANIMORA_SHARED_DIR="${ANIMORA_SHARED_DIR}"
        ANIMORA_BINARY_DIR="${CMAKE_BINARY_DIR}"
        ANIMORA_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output/${name}")
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
    endif()
  endif()
endfunction()
