# Settings every target of the project shares: language level, warnings and the
# Qt macros that keep string conversions and deprecated calls out of our code.
# Aggregates with default member values are meant to be filled in part, so the
# missing-initializer warning is off.
add_library(quillory_settings INTERFACE)
target_compile_features(quillory_settings INTERFACE cxx_std_20)
target_compile_options(quillory_settings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -pedantic -Wno-missing-field-initializers>
    $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive- /Zc:__cplusplus /utf-8>)
target_compile_definitions(quillory_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    QT_NO_KEYWORDS)
# Includes name their folder from the repository root ("core/mutationqueue.h"), so no
# library picks up another folder's header by its bare name; generated headers sit
# at the same place under the build folder ("core/buildconfig.h").
target_include_directories(quillory_settings INTERFACE "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")

# quillory_add_test(NAME name SOURCES a.cpp... [LIBRARIES lib...] [ENVIRONMENT VAR=value...])
# Registers one Qt Test executable with CTest. Widget tests run on the offscreen
# platform and every test gets its own XDG folders and Qt's test locations so it
# never touches the developer's real settings.
function(quillory_add_test)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/testsupport/testlocations.cpp")
    target_link_libraries(${ARG_NAME} PRIVATE quillory_settings Qt6::Test ${ARG_LIBRARIES})
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set(test_home "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.home")
    set_tests_properties(${ARG_NAME} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${test_home};XDG_CONFIG_HOME=${test_home}/config;XDG_DATA_HOME=${test_home}/data;XDG_CACHE_HOME=${test_home}/cache;${ARG_ENVIRONMENT}")
endfunction()
