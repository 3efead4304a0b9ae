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

# --- Engine libraries, proxy libraries and GUI programs --------------------
#
#   varzel_engine_library(NAME n FLAT prefix SOURCES ... [LIBS ...])
#   varzel_proxy_library(NAME n FLAT prefix SOURCES ... [LIBS ...])
#   varzel_gui_program(NAME n LIBRARY flat-library SOURCES ... [LIBS ...])
#   varzel_gui_test(NAME n FLAT prefix [PROXY] [XVFB] LABEL l SOURCES ... [LIBS ...])
#
# An engine or proxy library is a shared library whose flat C interface (the
# header <prefix>_flat.h that rmi/ generates from the operation table) is all
# that leaves it. It carries the generated forwarding entries (its Initialize
# binds them: <prefix>_flat_forward.h) and links its link library
# (<prefix>link), Kobase, the platform runtime and the flat helpers (vz_flat);
# LIBS are private. Whatever links a proxy library, the library itself
# included, is built with <PREFIX>_FLAT_PROXY and so sees the proxy's entries.
# An engine library also has the pictures it loads drawn beside it.
#
# A GUI program is a Qt Widgets program (moc, uic and rcc on) that links one
# flat library, engine or proxy, and the GUI layer (vz_gui); at start it
# installs the GUI layer's handlers (installPropertyFrame,
# installMessageBoxHandler). A GUI test builds GUI code against the recording
# fake of a flat interface (<prefix>_flat_fake, flat_fake.h) on the offscreen
# platform (XVFB: on the X display, for native video windows); PROXY builds it
# as the proxy's programs see the header.
function(_varzel_flat_library)
  cmake_parse_arguments(L "" "NAME;FLAT" "SOURCES;LIBS" ${ARGN})
  string(TOLOWER ${L_FLAT} flat)
  add_library(${L_NAME} SHARED ${L_SOURCES})
  target_link_libraries(${L_NAME} PUBLIC ${flat}_flat
    PRIVATE ${flat}_flat_forward ${L_FLAT}link Kobase vz_runtime vz_flat ${L_LIBS})
  target_link_options(${L_NAME} PRIVATE "LINKER:--exclude-libs,ALL")
  varzel_warnings(${L_NAME})
endfunction()

function(varzel_engine_library)
  cmake_parse_arguments(L "" "NAME" "" ${ARGN})
  _varzel_flat_library(${ARGN})
  add_dependencies(${L_NAME} varzel_assets)
endfunction()

function(varzel_proxy_library)
  cmake_parse_arguments(L "" "NAME;FLAT" "" ${ARGN})
  _varzel_flat_library(${ARGN})
  string(TOUPPER ${L_FLAT} flat)
  target_compile_definitions(${L_NAME} PUBLIC ${flat}_FLAT_PROXY)
endfunction()

function(varzel_gui_program)
  cmake_parse_arguments(P "" "NAME;LIBRARY" "SOURCES;LIBS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(${P_NAME} ${P_SOURCES})
  set_target_properties(${P_NAME} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBRARY} vz_gui Qt6::Widgets ${P_LIBS})
  varzel_warnings(${P_NAME})
endfunction()

function(varzel_gui_test)
  cmake_parse_arguments(T "PROXY;XVFB" "NAME;FLAT;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT VARZEL_TESTS)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  string(TOLOWER ${T_FLAT} flat)
  set(display ENV QT_QPA_PLATFORM=offscreen)
  if(T_XVFB)
    set(display XVFB)
  endif()
  varzel_test(NAME ${T_NAME} LABEL ${T_LABEL} SOURCES ${T_SOURCES}
    LIBS ${flat}_flat_fake vz_gui_testing Qt6::Widgets Qt6::Test ${T_LIBS} ${display})
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  if(T_PROXY)
    string(TOUPPER ${T_FLAT} upper)
    target_compile_definitions(${T_NAME} PRIVATE ${upper}_FLAT_PROXY)
  endif()
endfunction()
