# Build helpers: one function per kind of target, so that a folder's
# CMakeLists says only what is special about its targets.
#
#   varzel_library(NAME n [SOURCES ...] [LIBS ...] [PRIVATE_LIBS ...] [INCLUDES ...])
#   varzel_shared_library(NAME n SOURCES ... [LIBS ...] [PRIVATE_LIBS ...] [INCLUDES ...])
#   varzel_plugin(NAME n SOURCES ... [LIBS ...] [OUTPUT file] [FOLDER dir])
#   varzel_testing_library(NAME n [SOURCES ...] [LIBS ...] [EMBED])
#   varzel_test_store(NAME n FOR targets... [BUILD] [MODULES ...])
#   varzel_test(NAME n SOURCES ... [LIBS ...] [LABEL l] [MODULES ...] [DEFINES ...]
#               [INCLUDES ...] [ENV ...] [XVFB] [HOSTS n])
#   varzel_benchmark(NAME n SOURCES ... [LIBS ...] [MODULES ...] [PROGRAM])
#   varzel_fuzz(NAME n SOURCES ... [LIBS ...] [MODULES ...])   seeds beside the source: corpus/<n>/
#   varzel_program(NAME n SOURCES ... [LIBS ...])
#   varzel_engine_library, varzel_proxy_library, varzel_gui_program,
#   varzel_gui_test: the section on engines, proxies and GUI programs below.
#
# INCLUDES are folders relative to the calling folder (default: the folder
# itself for libraries). LIBS are linked PUBLIC for libraries, PRIVATE for
# programs.

# Warnings are errors in our own code.
function(varzel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual -Wformat=2 -Werror)
endfunction()

# Tests and benchmarks carry no fuzzing coverage: only what is fuzzed needs it.
function(_varzel_no_coverage target scope)
  if(VARZEL_FUZZERS)
    target_compile_options(${target} ${scope} -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# A shared library that must resolve every symbol at its own link. Not in
# clang's sanitizer builds, where the sanitizer runtime is the program's.
function(varzel_no_undefined target)
  if(NOT (VARZEL_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# Leaks of system libraries that LeakSanitizer is told to ignore (tools/lsan.supp).
set(VARZEL_LSAN_ENV "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../tools/lsan.supp:print_suppressions=0")

# Prefix for tests that need an X display: $DISPLAY when set (tools/test runs
# the suite on one virtual server), else a private one.
set(VARZEL_XVFB_RUN ${CMAKE_CURRENT_LIST_DIR}/../tools/with-display)

# Prefix for tests whose peers run in network namespaces of their own.
set(VARZEL_NETNS_HOSTS ${CMAKE_CURRENT_LIST_DIR}/../tools/netns-hosts)

# Include folders relative to the calling folder, the folder itself by default.
function(_varzel_includes target scope)
  set(dirs ${ARGN})
  if(NOT dirs)
    set(dirs .)
  endif()
  foreach(dir ${dirs})
    target_include_directories(${target} ${scope} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
endfunction()

# Plug-in modules a program loads: built before it, their paths given to it as
# VZ_<NAME>_MODULE (Outflux -> VZ_OUTFLUX_MODULE, vz_media_module -> VZ_MEDIA_MODULE).
function(_varzel_modules target)
  foreach(module ${ARGN})
    add_dependencies(${target} ${module})
    string(REGEX REPLACE "^vz_|_module$" "" name ${module})
    string(TOUPPER ${name} name)
    target_compile_definitions(${target} PRIVATE VZ_${name}_MODULE="$<TARGET_FILE:${module}>")
  endforeach()
endfunction()

# A static library (position-independent, linked into shared libraries and
# plug-ins); without SOURCES, headers only (an INTERFACE library).
function(varzel_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LIBS;PRIVATE_LIBS;INCLUDES" ${ARGN})
  if(NOT L_SOURCES)
    add_library(${L_NAME} INTERFACE)
    _varzel_includes(${L_NAME} INTERFACE ${L_INCLUDES})
    target_link_libraries(${L_NAME} INTERFACE ${L_LIBS})
    return()
  endif()
  add_library(${L_NAME} STATIC ${L_SOURCES})
  _varzel_includes(${L_NAME} PUBLIC ${L_INCLUDES})
  target_link_libraries(${L_NAME} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  varzel_warnings(${L_NAME})
endfunction()

# A shared library: only what its own headers export leaves it, nothing of
# the static libraries it carries.
function(varzel_shared_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LIBS;PRIVATE_LIBS;INCLUDES" ${ARGN})
  add_library(${L_NAME} SHARED ${L_SOURCES})
  _varzel_includes(${L_NAME} PUBLIC ${L_INCLUDES})
  target_link_libraries(${L_NAME} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  target_link_options(${L_NAME} PRIVATE "LINKER:--exclude-libs,ALL")
  varzel_warnings(${L_NAME})
endfunction()

# A plug-in module (NAME.so, or OUTPUT.so): a component server whose four
# entry points are all that leaves it. It goes to the build's bin folder (the
# build's plug-ins, listed in the global property VARZEL_PLUGINS for the test
# stores and what runs the whole system), or with FOLDER to that folder of the
# build (a test's own plug-in, which only its users register).
function(varzel_plugin)
  cmake_parse_arguments(P "" "NAME;OUTPUT;FOLDER" "SOURCES;LIBS" ${ARGN})
  add_library(${P_NAME} MODULE ${P_SOURCES})
  set_target_properties(${P_NAME} PROPERTIES PREFIX "")
  if(P_OUTPUT)
    set_target_properties(${P_NAME} PROPERTIES OUTPUT_NAME ${P_OUTPUT})
  endif()
  if(P_FOLDER)
    set_target_properties(${P_NAME} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${P_FOLDER})
  else()
    set_property(GLOBAL APPEND PROPERTY VARZEL_PLUGINS ${P_NAME})
  endif()
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  target_link_options(${P_NAME} PRIVATE "LINKER:--exclude-libs,ALL")
  varzel_warnings(${P_NAME})
endfunction()

# Helpers for tests, benchmarks and fuzz targets, kept in the folder's testing/
# (its include folder); built only when some of those are. Without SOURCES,
# headers only. EMBED: the sources are compiled into every program that links the
# library (for code nothing calls: a set-up before main, a sanitizer hook).
function(varzel_testing_library)
  cmake_parse_arguments(T "EMBED" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT VARZEL_TESTS AND NOT VARZEL_BENCHMARKS AND NOT VARZEL_FUZZERS)
    return()
  endif()
  list(TRANSFORM T_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(NOT T_SOURCES OR T_EMBED)
    add_library(${T_NAME} INTERFACE)
    target_sources(${T_NAME} INTERFACE ${T_SOURCES})
    target_include_directories(${T_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/testing)
    target_link_libraries(${T_NAME} INTERFACE ${T_LIBS})
    return()
  endif()
  add_library(${T_NAME} STATIC ${T_SOURCES})
  target_include_directories(${T_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/testing)
  target_link_libraries(${T_NAME} PUBLIC ${T_LIBS})
  varzel_warnings(${T_NAME})
  _varzel_no_coverage(${T_NAME} PRIVATE)
endfunction()

# A settings store for the programs of a testing library, made once per build:
# varzel-register run over the plug-ins MODULES and, with BUILD, over every
# plug-in of the build's bin folder defined so far (what
# TemporaryRegistry::registerBuild registers). The testing libraries and tests
# FOR (those of them this build makes) are built after it and name its folder
# VZ_<NAME> (pellam_test_store -> VZ_PELLAM_TEST_STORE); a program copies it into
# its temporary store (TemporaryRegistry::copyStore) rather than registering,
# which takes most of a second, in every case.
function(varzel_test_store)
  cmake_parse_arguments(S "BUILD" "NAME" "FOR;MODULES" ${ARGN})
  set(users)
  foreach(target ${S_FOR})
    if(TARGET ${target})
      list(APPEND users ${target})
    endif()
  endforeach()
  if(NOT users)
    return()
  endif()
  set(modules ${S_MODULES})
  if(S_BUILD)
    get_property(plugins GLOBAL PROPERTY VARZEL_PLUGINS)
    list(PREPEND modules ${plugins})
  endif()
  set(store ${CMAKE_CURRENT_BINARY_DIR}/${S_NAME})
  set(folder ${store}_modules)
  set(links)
  foreach(module ${modules})
    list(APPEND links COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${module}>
      ${folder}/$<TARGET_FILE_NAME:${module}>)
  endforeach()
  add_custom_command(OUTPUT ${store}.done
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${store} ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${store} ${folder}
    ${links}
    COMMAND ${CMAKE_COMMAND} -E env VARZEL_REGISTRY=${store} $<TARGET_FILE:varzel-register> ${folder} > ${store}.log
    COMMAND ${CMAKE_COMMAND} -E touch ${store}.done
    DEPENDS varzel-register ${modules}
    COMMENT "Registering the plug-ins of ${S_NAME}" VERBATIM)
  add_custom_target(${S_NAME} DEPENDS ${store}.done)
  string(TOUPPER VZ_${S_NAME} define)
  foreach(target ${users})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL INTERFACE_LIBRARY)
      target_compile_definitions(${target} INTERFACE ${define}="${store}")
    else()
      target_compile_definitions(${target} PUBLIC ${define}="${store}")
    endif()
    add_dependencies(${target} ${S_NAME})
  endforeach()
endfunction()

# A GoogleTest executable whose cases are registered with CTest under LABEL
# (default: the folder's name in lower case); VZ_TEST_OUTPUT_DIR names its build folder,
# where it may leave screenshots and files. ENV entries and the leak suppressions reach
# each case through `env` (the test discovery cannot carry a list of
# variables). XVFB: the cases need an X display (Qt on xcb) and run one at a
# time, since they share the pointer. HOSTS n: each case runs on the last of n
# network namespaces of its own, the others free for the peers it starts
# (tools/netns-hosts).
function(varzel_test)
  cmake_parse_arguments(T "XVFB" "NAME;LABEL;HOSTS" "SOURCES;LIBS;ENV;MODULES;DEFINES;INCLUDES" ${ARGN})
  if(NOT VARZEL_TESTS)
    return()
  endif()
  if(NOT T_LABEL)
    get_filename_component(T_LABEL ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    string(TOLOWER ${T_LABEL} T_LABEL)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  varzel_warnings(${T_NAME})
  _varzel_no_coverage(${T_NAME} PRIVATE)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE VZ_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}" ${T_DEFINES})
  if(T_INCLUDES)
    _varzel_includes(${T_NAME} PRIVATE ${T_INCLUDES})
  endif()
  _varzel_modules(${T_NAME} ${T_MODULES})
  set(launcher env ${VARZEL_LSAN_ENV} ${T_ENV})
  set(extra)
  if(T_XVFB)
    list(APPEND launcher QT_QPA_PLATFORM=xcb ${VARZEL_XVFB_RUN})
    set(extra RESOURCE_LOCK xvfb)
  endif()
  if(T_HOSTS)
    list(APPEND launcher ${VARZEL_NETNS_HOSTS} ${T_HOSTS})
  endif()
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} ${extra}
    DISCOVERY_TIMEOUT 60)
endfunction()

# A Google Benchmark program, or with PROGRAM one that prints its own figures.
function(varzel_benchmark)
  cmake_parse_arguments(B "PROGRAM" "NAME" "SOURCES;LIBS;MODULES" ${ARGN})
  if(NOT VARZEL_BENCHMARKS)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  varzel_warnings(${B_NAME})
  _varzel_no_coverage(${B_NAME} PRIVATE)
  if(NOT B_PROGRAM)
    target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark)
  endif()
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} Threads::Threads)
  # bench_usage.h: the --help each one answers.
  target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/bench)
  _varzel_modules(${B_NAME} ${B_MODULES})
endfunction()

# A libFuzzer target, built with VARZEL_FUZZERS. Its seed corpus, a few
# small inputs that reach its main paths, is kept beside its first source in
# corpus/NAME/ (fuzz/corpus/NAME/): a test (label "fuzz") runs every seed
# once, and tools/fuzz starts from them.
function(varzel_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;MODULES" ${ARGN})
  if(NOT VARZEL_FUZZERS)
    return()
  endif()
  list(GET F_SOURCES 0 source)
  get_filename_component(seeds ${source} DIRECTORY)
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${seeds}/corpus/${F_NAME})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "${F_NAME}: no seed corpus in ${seeds}")
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  varzel_warnings(${F_NAME})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  _varzel_modules(${F_NAME} ${F_MODULES})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${F_NAME} ${seeds}\n")
  if(VARZEL_TESTS)
    add_test(NAME ${F_NAME}_seeds COMMAND env ${VARZEL_LSAN_ENV} $<TARGET_FILE:${F_NAME}> -runs=0 ${seeds})
    set_tests_properties(${F_NAME}_seeds PROPERTIES LABELS fuzz)
  endif()
endfunction()

# --- Engine libraries, proxy libraries and GUI programs --------------------
#
#   varzel_engine_library(NAME n FLAT prefix SOURCES ... [LIBS ...])
#   varzel_proxy_library(NAME n FLAT prefix SOURCES ... [LIBS ...])
#   varzel_gui_program(NAME n LIBRARY flat-library SOURCES ... [LIBS ...])
#   varzel_gui_test(NAME n FLAT prefix [PROXY] [XVFB] [LABEL l] SOURCES ... [LIBS ...])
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

# A program of the system (not the test tools of e2e/): it starts as every
# program does (platform/settings/program_start.cpp: a write past the file
# size limit or to a connection gone fails, and no SIGXFSZ or SIGPIPE ends the
# program).
function(varzel_program)
  cmake_parse_arguments(P "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${P_NAME} ${P_SOURCES})
  target_link_libraries(${P_NAME} PRIVATE vz_settings_program_start ${P_LIBS})
  varzel_warnings(${P_NAME})
endfunction()

function(varzel_gui_program)
  cmake_parse_arguments(P "" "NAME;LIBRARY" "SOURCES;LIBS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  # The program's own static libraries first: the linker keeps a shared library
  # (--as-needed) only for what comes before it.
  varzel_program(NAME ${P_NAME} SOURCES ${P_SOURCES} LIBS ${P_LIBS} ${P_LIBRARY} vz_gui Qt6::Widgets)
  set_target_properties(${P_NAME} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
endfunction()

function(varzel_gui_test)
  cmake_parse_arguments(T "PROXY;XVFB" "NAME;FLAT;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT VARZEL_TESTS)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  string(TOLOWER ${T_FLAT} flat)
  set(options ENV QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled:)
  if(T_XVFB)
    set(options XVFB ENV DBUS_SESSION_BUS_ADDRESS=disabled:)
  endif()
  if(T_LABEL)
    list(APPEND options LABEL ${T_LABEL})
  endif()
  varzel_test(NAME ${T_NAME} SOURCES ${T_SOURCES}
    LIBS ${flat}_flat_fake vz_gui_testing Qt6::Widgets Qt6::Test ${T_LIBS} ${options})
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  if(T_PROXY)
    string(TOUPPER ${T_FLAT} upper)
    target_compile_definitions(${T_NAME} PRIVATE ${upper}_FLAT_PROXY)
  endif()
endfunction()
