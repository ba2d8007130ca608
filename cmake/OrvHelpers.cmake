# Test programs (and the programs that pull in CLI11) compile their files a few at a time as one
# translation unit: the headers' inline code (GoogleTest, JSON, CLI11, Qt) is then compiled once
# per batch instead of once per file, about half of their build time. OFF builds file by file,
# e.g. to see that each file includes what it uses.
option(ORV_UNITY "Build the test programs and the command lines as unity builds" ON)

# orv_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [LABELS l])
# One GoogleTest program, its cases registered with CTest one by one.
function(orv_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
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
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Test discovery splits list-valued properties, so the build and source folders travel as
  # compile definitions (tests/support/Programs.h) and the environment carries one variable: the
  # HOME checked untouched after the suite (tests/CMakeLists.txt); the main makes the rest.
  target_compile_definitions(${name} PRIVATE ORV_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                             ORV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "HOME=${PROJECT_BINARY_DIR}/test-home"
                       FIXTURES_REQUIRED orv_test_home LABELS "${T_LABELS}")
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

# orv_add_folder_tests(NAME LIBS ...): one test program of every *Test.cpp in the folder.
function(orv_add_folder_tests name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  if(sources)
    orv_add_test(${name} SOURCES ${sources} LIBS ${T_LIBS})
  endif()
endfunction()
