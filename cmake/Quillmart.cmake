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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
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
