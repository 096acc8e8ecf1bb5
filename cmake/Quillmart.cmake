# Shared build settings and helpers for every folder.

add_compile_options(-Wall -Wextra -Wshadow -Wno-unused-parameter)

if(QM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QM_FUZZ)
  # Everything is built with coverage so the fuzzers see into the libraries.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Python3 COMPONENTS Interpreter)
# Debian's own interpreter: it can import Debian's python3-* modules.
set(QM_PYTHON /usr/bin/python3)

if(QM_TESTS AND NOT QM_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# qm_library(name sources...): one static library per folder.
function(qm_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# qm_unit_test(name sources... LIBS libs...): a GoogleTest program run by CTest.
function(qm_unit_test name)
  if(NOT QM_TESTS OR QM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Fixtures are found from the source tree, wherever the build runs.
  target_compile_definitions(${name} PRIVATE QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Named after their program, so `ctest -R tables` finds a folder's tests.
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60)
endfunction()

# qm_python_test(name script [TIMEOUT s] [LABELS l...]): an end-to-end or
# interoperability test in Python, run with Debian's interpreter.  The script
# finds the programs through QM_BIN and the shared harness through PYTHONPATH.
function(qm_python_test name script)
  if(NOT QM_TESTS OR QM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${QM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "e2e;${T_LABELS}"
    ENVIRONMENT "QM_BIN=${CMAKE_BINARY_DIR}/bin;QM_BUILD=${CMAKE_BINARY_DIR};QM_SOURCE=${PROJECT_SOURCE_DIR};PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/lib;PYTHONDONTWRITEBYTECODE=1")
endfunction()

# qm_fuzz_target(name source LIBS libs... CORPUS dir): a libFuzzer target, built
# only with QM_FUZZ; CTest runs it for a few seconds on its seed corpus.
function(qm_fuzz_target name source)
  if(NOT QM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "CORPUS" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus)
  add_test(NAME fuzz.${name}
    COMMAND sh -c "rm -rf '${work}' && mkdir -p '${work}' && cp -r '${T_CORPUS}'/. '${work}'/ && exec '$<TARGET_FILE:${name}>' -max_total_time=${QM_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 '${work}'")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()
set(QM_FUZZ_SECONDS 5 CACHE STRING "How long CTest runs each fuzz target")

# qm_folder(name [PROGRAM exe] [PARTS dirs...] [LINKS libs...] [TEST_LIBS libs...]):
# the usual shape of a folder.  Every .cpp in the folder (and in each PARTS
# subfolder) except main.cpp goes into the static library `name`; main.cpp,
# when there is one, becomes the program `exe`, installed into bin/; each
# tests/*_test.cpp becomes a GoogleTest program; each fuzz/<x>_fuzz.cpp
# becomes a libFuzzer target seeded from fuzz/<x>_corpus/.
function(qm_folder name)
  cmake_parse_arguments(F "" "PROGRAM" "PARTS;LINKS;TEST_LIBS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(part ${F_PARTS})
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${part})
  endforeach()
  set(sources "")
  set(tests "")
  set(fuzzers "")
  foreach(dir ${dirs})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
    list(APPEND tests ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/fuzz/*_fuzz.cpp)
    list(APPEND fuzzers ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    qm_library(${name} ${sources})
    target_link_libraries(${name} PUBLIC ${F_LINKS})
  else()  # a folder whose code has not arrived yet
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${F_LINKS})
  endif()

  if(F_PROGRAM AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${F_PROGRAM} main.cpp)
    target_link_libraries(${F_PROGRAM} PRIVATE ${name} ${F_TEST_LIBS})
    # A program of a folder is one a sysop runs: it is installed, and its
    # manual page is docs/man/<program>.1.scd.
    install(TARGETS ${F_PROGRAM} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()

  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    qm_unit_test(${name}.${stem} ${test} LIBS ${name} ${F_TEST_LIBS})
  endforeach()

  foreach(fuzzer ${fuzzers})
    get_filename_component(stem ${fuzzer} NAME_WE)
    get_filename_component(fuzz_dir ${fuzzer} DIRECTORY)
    string(REGEX REPLACE "_fuzz$" "" base ${stem})
    qm_fuzz_target(${name}.${stem} ${fuzzer} LIBS ${name} ${F_TEST_LIBS}
      CORPUS ${fuzz_dir}/${base}_corpus)
  endforeach()
endfunction()

# qm_subfolders(): adds every direct subfolder that has a CMakeLists.txt
# (used by tests/ and bench/, where each area keeps its own folder).
function(qm_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
