# Shared build helpers.

# Warnings are errors in our own code.
function(varzel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual -Wformat=2 -Werror)
endfunction()

# Leaks of system libraries that LeakSanitizer is told to ignore (tools/lsan.supp).
set(VARZEL_LSAN_ENV "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../tools/lsan.supp:print_suppressions=0")

# Prefix for tests that need an X display: $DISPLAY when set (tools/test runs
# the suite on one virtual server), else a private one.
set(VARZEL_XVFB_RUN ${CMAKE_CURRENT_LIST_DIR}/../tools/with-display)

# varzel_test(NAME name LABEL label SOURCES ... [LIBS ...] [ENV ...] [XVFB])
# A GoogleTest executable whose cases are registered with CTest under LABEL.
# ENV entries and the leak suppressions reach each case through `env` (the
# test discovery cannot carry a list of variables). XVFB: the cases need an
# X display (Qt on xcb) and run one at a time, since they share the pointer.
function(varzel_test)
  cmake_parse_arguments(T "XVFB" "NAME;LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT VARZEL_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  varzel_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(launcher env ${VARZEL_LSAN_ENV} ${T_ENV})
  set(extra)
  if(T_XVFB)
    list(APPEND launcher QT_QPA_PLATFORM=xcb ${VARZEL_XVFB_RUN})
    set(extra RESOURCE_LOCK xvfb)
  endif()
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} ${extra}
    DISCOVERY_TIMEOUT 60)
endfunction()

# varzel_benchmark(NAME name SOURCES ... [LIBS ...])
function(varzel_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT VARZEL_BENCHMARKS)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  varzel_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()
