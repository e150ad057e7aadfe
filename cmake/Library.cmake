# animora_library(<name> [DEPS <targets/libs>...] [TEST_DEPS <libs>...])
#
# One library per folder: every .cpp directly in the folder goes into the
# library; every .cpp under tests/ goes into one GoogleTest executable
# named <name>_tests, registered with CTest.
function(animora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  # Project libraries not built yet are left out, so folders can land one by one.
  set(deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^(platform|engine|tools|app|bridge|shell)_" AND NOT TARGET ${dep})
      continue()
    endif()
    list(APPEND deps ${dep})
  endforeach()
  set(ARG_DEPS ${deps})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()  # nothing written in this folder yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ANIMORA_TESTS AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      set(test_deps)
      foreach(dep IN LISTS ARG_TEST_DEPS)
        if(dep MATCHES "^(platform|engine|tools)_" AND NOT TARGET ${dep})
          continue()
        endif()
        list(APPEND test_deps ${dep})
      endforeach()
      target_link_libraries(${name}_tests PRIVATE ${name} ${test_deps} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${name}_tests PRIVATE
        ANIMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ANIMORA_SHARED_DIR="${ANIMORA_SHARED_DIR}"
        ANIMORA_BINARY_DIR="${CMAKE_BINARY_DIR}"
        ANIMORA_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output/${name}")
      # Tests never play to a sound device: the null output is chosen. They
      # see no display either, whether or not the test command started one:
      # what needs a display lives in the display tests, so a page view or a
      # window here is the inert one every test expects.
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
        PROPERTIES ENVIRONMENT "ANIMORA_AUDIO=null" ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
    endif()
  endif()
endfunction()
