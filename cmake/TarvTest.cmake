# Leaks are reported (and fail the test) in the sanitized build. The
# suppressions hold only the toolkit's own one-time allocations; a leak in
# our code must be mended, never suppressed.
set(TARV_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")

# tarv_add_test(<name> SOURCES ... LIBS ... [NETNS] [TIMEOUT s] [FUNCTION_TIMEOUT s] [LABEL l])
#
# One QtTest executable per area, linked with the shared helpers of
# tests/support (tarv_testsupport). NETNS tests talk UDP to emulated devices:
# they only ever run inside a private network namespace whose limited
# broadcast route points at loopback, never in the machine's own.
#
# TIMEOUT bounds the whole program (ctest, default 120 s). FUNCTION_TIMEOUT
# bounds one test function or data row (QtTest's QTEST_FUNCTION_TIMEOUT,
# default half of TIMEOUT): a row that hangs, on a dialog nobody answers for
# instance, aborts the program with that row's name instead of leaving ctest
# to kill it without one.
function(tarv_add_test name)
    cmake_parse_arguments(T "NETNS" "TIMEOUT;FUNCTION_TIMEOUT;LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if(NOT T_FUNCTION_TIMEOUT)
        math(EXPR T_FUNCTION_TIMEOUT "${T_TIMEOUT} / 2")
    endif()
    if(NOT T_FUNCTION_TIMEOUT LESS T_TIMEOUT)
        message(FATAL_ERROR "${name}: FUNCTION_TIMEOUT ${T_FUNCTION_TIMEOUT} s must be below TIMEOUT ${T_TIMEOUT} s")
    endif()
    math(EXPR function_timeout_ms "${T_FUNCTION_TIMEOUT} * 1000")
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tarv_testsupport Qt6::Test tarv_options)
    if(T_NETNS)
        add_dependencies(${name} tarv-emulator)
        target_compile_definitions(${name} PRIVATE
            TARV_EMULATOR_PATH="$<TARGET_FILE:tarv-emulator>")
        add_test(NAME ${name}
                 COMMAND ${PROJECT_SOURCE_DIR}/tests/netns-run.sh $<TARGET_FILE:${name}>)
        set(T_LABEL "${T_LABEL};netns")
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABEL}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;QTEST_FUNCTION_TIMEOUT=${function_timeout_ms};${TARV_SANITIZER_ENV}")
endfunction()
