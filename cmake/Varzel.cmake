# Shared build helpers.

# Warnings are errors in our own code.
function(varzel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual -Wformat=2 -Werror)
endfunction()

# Leaks of system libraries that LeakSanitizer is told to ignore (tools/lsan.supp).
set(VARZEL_LSAN_ENV "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../tools/lsan.supp:print_suppressions=0")

# varzel_test(NAME name LABEL label SOURCES ... [LIBS ...] [ENV ...] [XVFB])
# A GoogleTest executable whose cases are registered with CTest under LABEL.
# XVFB: each case runs on its own X server (xvfb-run, Qt on xcb); such cases
# run one at a time so that the servers do not race for a display number.
function(varzel_test)
  cmake_parse_arguments(T "XVFB" "NAME;LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT VARZEL_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  varzel_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(extra)
  if(T_XVFB)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "env;QT_QPA_PLATFORM=xcb;${VARZEL_XVFB_RUN}")
    set(extra RESOURCE_LOCK xvfb)
  endif()
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${T_ENV};${VARZEL_LSAN_ENV}" ${extra}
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

# Prefix for tests that need an X display: a virtual server that does not
# reset when its last client leaves (a reset makes the next connection fail).
set(VARZEL_XVFB_RUN xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
