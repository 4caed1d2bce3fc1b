# The fold table of speak's MathML converter (tools/speak/mathml/fold.h),
# made by tools/speak/mathml/make_fold_table.cc with ICU's NFKD. The
# generator is built with the build machine's own compiler against its own
# ICU (Debian's libicu-dev) and run there, in every build, so that the
# cross-compiled Windows build, which has no ICU, folds as the Linux build
# does.
#
# dutch_fold_table(TARGET): adds the table to TARGET's sources (it is
# included by fold.cc from TARGET's binary folder).
function(dutch_fold_table target)
  find_program(DUTCH_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
  find_program(DUTCH_PKG_CONFIG pkg-config NO_CMAKE_FIND_ROOT_PATH)
  set(status 1)
  if(DUTCH_PKG_CONFIG)
    execute_process(COMMAND ${DUTCH_PKG_CONFIG} --cflags --libs icu-uc
                    OUTPUT_VARIABLE icu OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
  endif()
  if(NOT DUTCH_HOST_CXX OR status)
    message(FATAL_ERROR "speak's fold table needs the build machine's C++ "
                        "compiler and ICU: apt-get install g++ pkg-config "
                        "libicu-dev")
  endif()
  separate_arguments(icu UNIX_COMMAND "${icu}")
  get_filename_component(source
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/speak/mathml/make_fold_table.cc
    ABSOLUTE)
  set(generator ${CMAKE_CURRENT_BINARY_DIR}/make_fold_table)
  set(table ${CMAKE_CURRENT_BINARY_DIR}/fold_table.inc)
  add_custom_command(
    OUTPUT ${generator}
    COMMAND ${DUTCH_HOST_CXX} -std=c++17 -O1 -Wall -Wextra ${source}
            -o ${generator} ${icu}
    DEPENDS ${source}
    COMMENT "Building the fold table's generator with the build machine's ICU"
    VERBATIM)
  add_custom_command(
    OUTPUT ${table}
    COMMAND ${generator} ${table}
    DEPENDS ${generator}
    COMMENT "Making the fold table with ICU's NFKD"
    VERBATIM)
  target_sources(${target} PRIVATE ${table})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
