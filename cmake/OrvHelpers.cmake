# Test programs (and the programs that pull in CLI11) compile their files a few at a time as one
# translation unit: the headers' inline code (GoogleTest, JSON, CLI11, Qt) is then compiled once
# per batch instead of once per file, about half of their build time. OFF builds file by file,
# e.g. to see that each file includes what it uses.
option(ORV_UNITY "Build the test programs and the command lines as unity builds" ON)
# GoogleTest's headers compiled once for all test programs. GCC takes a precompiled header only
# into code of the same kind, and Qt's programs build with -fPIC: so do all test programs then.
# Off: with batched sources it saves about 0.9 s of each batch's 2 to 17 s and costs 5.5 s once,
# and -fPIC's other inlining brings out GCC 12's false -Warray-bounds in std::string's operator+.
option(ORV_PCH "Precompile GoogleTest's headers for the test programs" OFF)

# Labels of the tests, for `ctest -L`: "unit" (in process), "end-to-end" (runs the built programs)
# and "window" (the Qt windows, offscreen). The sanitized builds leave the window tests out.
option(ORV_WINDOW_TESTS "Build the window tests" ON)
# A regular expression: only the test files whose names match are built (e.g. a thread-checked
# build of a few); empty builds them all.
set(ORV_TEST_FILES "" CACHE STRING "Build only the test files whose names match this expression")

# orv_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [LABELS l] [KINDS k1 k2 ...])
# One GoogleTest program, its cases registered with CTest one by one. KINDS, one per source,
# label each file's suites; without it every case takes LABELS (default "unit").
function(orv_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;LABELS;KINDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ORV_UNITY})
  # A test file's fixtures live in an anonymous namespace; batched, GCC takes the file for a header.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  # The project's own main gives each test program a HOME and XDG folders of its own.
  if(NOT TARGET orv_test_main)
    add_library(orv_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_link_libraries(orv_test_main PUBLIC GTest::gtest)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock orv_test_main)
  if(ORV_PCH)
    if(NOT TARGET orv_test_pch)
      # A program of no tests whose only job is to own the precompiled header.
      add_executable(orv_test_pch ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
      target_link_libraries(orv_test_pch PRIVATE GTest::gtest GTest::gmock)
      target_compile_options(orv_test_pch PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage> -fPIC)
      target_precompile_headers(orv_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM orv_test_pch)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Test discovery splits list-valued properties, so the build and source folders travel as
  # compile definitions (tests/support/Programs.h) and the environment carries one variable: the
  # HOME checked untouched after the suite (tests/CMakeLists.txt); the main makes the rest.
  target_compile_definitions(${name} PRIVATE ORV_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                             ORV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # One discovery per kind: the suites of the files of the other kinds by name, the rest (also
  # a suite added since the last configure) under the program's own label, so none is lost.
  set(others "")
  if(T_KINDS)
    foreach(src kind IN ZIP_LISTS T_SOURCES T_KINDS)
      if(NOT kind STREQUAL T_LABELS)
        orv_test_suites(suites ${src})
        list(APPEND others ${kind})
        list(APPEND filter_${kind} ${suites})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES others)
  endif()
  set(excluded "")
  foreach(kind IN LISTS others)
    list(JOIN filter_${kind} ":" filter)
    string(APPEND excluded ":${filter}")
    orv_discover_tests(${name} ${kind} ${filter})
  endforeach()
  if(excluded)
    string(SUBSTRING "${excluded}" 1 -1 excluded)
    orv_discover_tests(${name} ${T_LABELS} "-${excluded}")
  else()
    orv_discover_tests(${name} ${T_LABELS} "")
  endif()
endfunction()

# orv_discover_tests(TARGET LABEL FILTER): the cases of TARGET that FILTER (a --gtest_filter
# expression, empty: all) selects, registered with LABEL.
function(orv_discover_tests target label filter)
  if(filter)
    set(selected TEST_FILTER "${filter}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${selected}
                       PROPERTIES ENVIRONMENT "HOME=${PROJECT_BINARY_DIR}/test-home"
                       FIXTURES_REQUIRED orv_test_home LABELS ${label})
endfunction()

# orv_test_suites(VAR FILE): --gtest_filter patterns of the suites FILE defines, also as the
# parameterised and typed suites name them (Prefix/Suite.Case, Suite/0.Case).
function(orv_test_suites var file)
  file(STRINGS ${file} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
  set(patterns "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[A-Z_]+\\( *([A-Za-z0-9_]+)")
      list(APPEND patterns "${CMAKE_MATCH_1}.*" "*/${CMAKE_MATCH_1}.*" "${CMAKE_MATCH_1}/*")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  set(${var} ${patterns} PARENT_SCOPE)
endfunction()

# orv_test_kind(VAR FILE): the label of a test file. "window" when it includes a Qt header,
# "end-to-end" when it sits in tests/apps or names a program of the build's bin/, else "unit".
function(orv_test_kind var file)
  file(READ ${file} text)
  if(text MATCHES "#include <Q[A-Za-z]+>|QtTestSupport\\.h")
    set(kind window)
  elseif(file MATCHES "/tests/apps/[^/]+$" OR text MATCHES "/bin/|\"bin\"")
    set(kind end-to-end)
  else()
    set(kind unit)
  endif()
  set(${var} ${kind} PARENT_SCOPE)
endfunction()

# orv_glob_sources(VAR DIR): the .cpp files of DIR (re-globbed at build time), or one empty
# source while the folder has none yet, so that every layer's target exists from the start.
function(orv_glob_sources var dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT found)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/orv_empty_${var}.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// no sources yet\n")
    endif()
    set(found ${empty})
  endif()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# orv_add_folder_tests(NAME LIBS ...): one test program of every *Test.cpp in the folder, each
# file's cases labelled by its kind (orv_test_kind); the program's label is its files' most
# common kind.
function(orv_add_folder_tests name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  set(sources "")
  set(kinds "")
  foreach(src IN LISTS found)
    get_filename_component(file ${src} NAME)
    if(ORV_TEST_FILES AND NOT file MATCHES "${ORV_TEST_FILES}")
      continue()
    endif()
    orv_test_kind(kind ${src})
    if(kind STREQUAL "window" AND NOT ORV_WINDOW_TESTS)
      continue()
    endif()
    list(APPEND sources ${src})
    list(APPEND kinds ${kind})
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(label unit)
  set(most 0)
  foreach(kind unit end-to-end window)
    set(seen ${kinds})
    list(FILTER seen INCLUDE REGEX "^${kind}$")
    list(LENGTH seen n)
    if(n GREATER most)
      set(label ${kind})
      set(most ${n})
    endif()
  endforeach()
  orv_add_test(${name} SOURCES ${sources} LIBS ${T_LIBS} LABELS ${label} KINDS ${kinds})
endfunction()
