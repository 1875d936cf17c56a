# Shared helpers for the folders' CMakeLists.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Header-only libraries used across folders: the command lines and the state dump.
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json REQUIRED)

# Undefined behaviour stops the program, so that the fuzzer and the test
# runner see it as a failure.
# -O1 and line tables only: the usual for fuzzing, and quicker to build.
if(VN_FUZZ)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The sanitizer builds of the test suite (./dev test --sanitize, --tsan),
# each in its own build folder.
set(VN_SANITIZE "" CACHE STRING "address: ASan and UBSan; thread: TSan")
if(VN_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(VN_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VN_SANITIZE must be address, thread or empty")
endif()

# The tests of the parts that share data between threads (the mixer and its
# device callback, the movie reader, the converter's job and dialog), run
# under TSan by ./dev test --tsan: label "threaded", built by the target
# threaded_tests.
set(VN_THREADED_TESTS sound_mixer_test movie_test convjob_test convjob_workers_test convdialog_test)
if(VN_TESTS AND NOT VN_FUZZ)
  add_custom_target(threaded_tests)
endif()

if(VN_TESTS AND NOT VN_FUZZ)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# The layers: docs/architecture.md has one table row per top folder naming
# the folders whose headers it may include (and, in a third column, what its
# tests may include besides). The build reads that table: each folder sees
# an include root per allowed folder, a link <root>/<folder> to the source,
# so a header outside the row is not found and a wrong include fails to
# compile. The layer check test reads the same table.
set(VN_LAYER_TABLE ${CMAKE_SOURCE_DIR}/docs/architecture.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VN_LAYER_TABLE})

# The backticked names of one cell of folder's row (cell 1 or 2).
function(vn_layer_cell folder cell out)
  file(STRINGS ${VN_LAYER_TABLE} rows ENCODING UTF-8 REGEX "^\\| `[^`]+` \\|")
  set(names "")
  foreach(row ${rows})
    string(REGEX MATCH "^\\| `([^`]+)` \\|([^|]*)\\|([^|]*)\\|" matched "${row}")
    if(matched AND CMAKE_MATCH_1 STREQUAL folder)
      string(REGEX MATCHALL "`[^`]+`" names "${CMAKE_MATCH_${cell}}")
      list(TRANSFORM names REPLACE "`" "")
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# One include root per folder, made once.
function(vn_include_roots out)
  set(roots "")
  foreach(folder ${ARGN})
    string(REPLACE "/" "+" flat ${folder})
    set(root ${CMAKE_BINARY_DIR}/include-roots/${flat})
    if(NOT EXISTS ${root}/${folder})
      get_filename_component(parent ${root}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    list(APPEND roots ${root})
  endforeach()
  set(${out} ${roots} PARENT_SCOPE)
endfunction()

# Adds the listed sub-folders that exist and hold a CMakeLists.txt, each with
# the include roots of its row; a folder without a row sees nothing of ours.
function(vn_add_folders)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      vn_layer_cell(${dir} 2 allowed)
      vn_layer_cell(${dir} 3 testExtra)
      vn_include_roots(roots ${allowed})
      vn_include_roots(VN_TEST_INCLUDE_ROOTS ${testExtra})
      set_property(DIRECTORY PROPERTY INCLUDE_DIRECTORIES ${roots})
      add_subdirectory(${dir})
      set_property(DIRECTORY PROPERTY INCLUDE_DIRECTORIES "")
    endif()
  endforeach()
endfunction()

# A GoogleTest executable from sources (a list) linked with libs (a list),
# with the include roots tests may use.
function(vn_test_executable name sources libs)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${VN_TEST_INCLUDE_ROOTS})
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gtest_main)
endfunction()

# vn_add_test(NAME SOURCES... LIBS libs...): one GoogleTest executable, its
# cases registered with CTest. Tests run from the build folder.
function(vn_add_test name)
  if(NOT VN_TESTS OR VN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  vn_test_executable(${name} "${T_SOURCES}" "${T_LIBS}")
  if(name IN_LIST VN_THREADED_TESTS)
    list(APPEND T_LABELS threaded)
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vn_add_sample_test(NAME [TEST test] SOURCES... LIBS... DEFINES... DEPENDS...):
# a GoogleTest executable that works on the converted sample game (fixture
# sample_data, its folder in VN_SAMPLE_DATA), run as the one ctest test
# named by TEST, or without it each case a ctest test of its own.
function(vn_add_sample_test name)
  if(NOT VN_TESTS OR VN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "TEST" "SOURCES;LIBS;DEFINES;DEPENDS" ${ARGN})
  vn_test_executable(${name} "${T_SOURCES}" "${T_LIBS}")
  target_compile_definitions(${name} PRIVATE ${T_DEFINES})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set(properties FIXTURES_REQUIRED sample_data ENVIRONMENT VN_SAMPLE_DATA=${CMAKE_BINARY_DIR}/sample-data)
  if(T_TEST)
    add_test(NAME ${T_TEST} COMMAND ${name})
    set_tests_properties(${T_TEST} PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# vn_add_fuzzer(NAME SOURCES... LIBS libs...): a libFuzzer target, built only
# in the fuzz configuration.
function(vn_add_fuzzer name)
  if(NOT VN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

# vn_add_bench(NAME SOURCES... LIBS libs...): a Google Benchmark executable.
function(vn_add_bench name)
  if(NOT VN_BENCH OR VN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# Adds every sub-folder of the current folder that holds a CMakeLists.txt, in
# name order. Each defines its own targets, so order does not matter.
function(vn_add_all_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND
       EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
