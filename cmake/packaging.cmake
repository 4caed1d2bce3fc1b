# The release packages, made by `cpack` in a build folder (scripts/package.sh
# makes both): dutch-VERSION-win32.zip from the Windows build and
# dutch-VERSION-linux-i386.tar.gz from the Linux build, each with a
# -debug archive beside it that holds the debug sections of its programs.
#
# Each package unpacks into one folder that works where it lands: the module,
# speak beside it (speak loads the module from its own folder and finds its
# documents in docs/), the module's C header and export list, and a
# README.txt for the people who integrate the module into a host.
if(WIN32)
  set(dutch_package_system win32)
  set(dutch_module_file dutch.dll)
  set(dutch_speak_file speak.exe)
  set(dutch_runtime_needs
      "nothing but KERNEL32.dll and msvcrt.dll, which every Windows has: the C++ runtime is linked in")
  set(dutch_package_generator ZIP)
else()
  set(dutch_package_system linux-i386)
  set(dutch_module_file libdutch.so)
  set(dutch_speak_file speak)
  set(dutch_runtime_needs
      "the module: the 32-bit C library alone, libc.so.6 and ld-linux.so.2 (Debian: libc6:i386): the C++ runtime and libgcc are linked in; speak also libstdc++, libsndfile and ICU (Debian: libstdc++6:i386, libsndfile1:i386, libicu72:i386), and espeak-ng to make placeholder sounds")
  set(dutch_package_generator TGZ)
endif()

# Files that only the Linux build makes (the contact sheet, the recording
# script), gathered by scripts/package.sh into one folder for both packages.
set(DUTCH_PACKAGE_EXTRAS "" CACHE PATH
    "Folder of further files for the top of the release package")

set(dutch_release_dir ${CMAKE_BINARY_DIR}/release)
# objcopy stamps a PE file it writes with the time of day, unless given one.
set(dutch_objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
file(MAKE_DIRECTORY ${dutch_release_dir})

# dutch_release_binary(TARGET NAME): TARGET's file, NAME, stripped into the release
# folder, its debug sections kept in a file of their own (NAME.debug) that
# the stripped file names in its .gnu_debuglink, so that a debugger finds
# them when they lie beside it.
function(dutch_release_binary target name)
  add_custom_command(
    OUTPUT ${dutch_release_dir}/${name} ${dutch_release_dir}/${name}.debug
    COMMAND ${dutch_objcopy} --only-keep-debug $<TARGET_FILE:${target}>
            ${name}.debug
    COMMAND ${dutch_objcopy} --strip-all --add-gnu-debuglink=${name}.debug
            $<TARGET_FILE:${target}> ${name}
    DEPENDS ${target}
    WORKING_DIRECTORY ${dutch_release_dir}
    COMMENT "Stripping ${target} for the release package"
    VERBATIM)
  add_custom_target(${target}_release ALL
                    DEPENDS ${dutch_release_dir}/${name}
                            ${dutch_release_dir}/${name}.debug)
  install(PROGRAMS ${dutch_release_dir}/${name} DESTINATION .
          COMPONENT release)
  install(FILES ${dutch_release_dir}/${name}.debug DESTINATION .
          COMPONENT debug)
endfunction()

dutch_release_binary(dutch ${dutch_module_file})
dutch_release_binary(speak ${dutch_speak_file})

# What a host developer builds from: the C header, the export names and a
# sample host that uses nothing else.
install(FILES ${CMAKE_SOURCE_DIR}/LANGUAGE/dutch/exports/dutch.h
              ${CMAKE_SOURCE_DIR}/LANGUAGE/dutch/exports/dutch.def
        DESTINATION . COMPONENT release)
install(FILES ${CMAKE_SOURCE_DIR}/examples/host.c DESTINATION examples
        COMPONENT release)
# The import library for Microsoft's linker (and lld-link, and mingw-w64's
# ld): made from dutch.def by llvm-dlltool, whose archive carries no dates,
# so the same .def gives the same bytes.
if(WIN32)
  find_program(DUTCH_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
  dutch_require("llvm-dlltool, which makes the import library dutch.lib" llvm
                DUTCH_DLLTOOL)
  add_custom_command(
    OUTPUT ${dutch_release_dir}/dutch.lib
    COMMAND ${DUTCH_DLLTOOL} -m i386 -d ${CMAKE_SOURCE_DIR}/LANGUAGE/dutch/exports/dutch.def -D dutch.dll -l
            ${dutch_release_dir}/dutch.lib
    DEPENDS ${CMAKE_SOURCE_DIR}/LANGUAGE/dutch/exports/dutch.def
    COMMENT "Making the import library dutch.lib from dutch.def"
    VERBATIM)
  add_custom_target(dutch_import_library ALL
                    DEPENDS ${dutch_release_dir}/dutch.lib)
  install(FILES ${dutch_release_dir}/dutch.lib DESTINATION . COMPONENT release)
endif()

# The docs: the guide for host developers, speak's notation and MathML
# input, and a README of speak as this build has it (the source tree's
# README.md is about building it).
file(GLOB dutch_package_docs CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/tools/speak/*.md ${CMAKE_SOURCE_DIR}/docs/*.md)
list(FILTER dutch_package_docs EXCLUDE REGEX "/tools/speak/README\\.md$")
install(FILES ${dutch_package_docs} DESTINATION docs COMPONENT release)
if(WIN32)
  set(dutch_speak_readme ${CMAKE_CURRENT_LIST_DIR}/package/speak-windows.md.in)
else()
  set(dutch_speak_readme ${CMAKE_CURRENT_LIST_DIR}/package/speak-linux.md.in)
endif()
configure_file(${dutch_speak_readme} ${dutch_release_dir}/docs/README.md @ONLY)
install(FILES ${dutch_release_dir}/docs/README.md DESTINATION docs
        COMPONENT release)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/README.txt.in
               ${dutch_release_dir}/README.txt @ONLY)
install(FILES ${dutch_release_dir}/README.txt DESTINATION . COMPONENT release)
if(DUTCH_PACKAGE_EXTRAS)
  install(DIRECTORY ${DUTCH_PACKAGE_EXTRAS}/ DESTINATION . COMPONENT release
          OPTIONAL)
endif()

set(CPACK_PACKAGE_NAME dutch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Dutch language module")
set(CPACK_GENERATOR ${dutch_package_generator})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL release debug)
set(dutch_package_name dutch-${PROJECT_VERSION}-${dutch_package_system})
set(CPACK_ARCHIVE_RELEASE_FILE_NAME ${dutch_package_name})
set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${dutch_package_name}-debug)
set(CPACK_PACKAGE_FILE_NAME ${dutch_package_name})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Same bytes from the same files: no owner, a fixed order.
set(CPACK_THREADS 1)
include(CPack)

# The package made, unpacked into an empty folder and tried there.
set(dutch_package_test_runner "")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(dutch_package_test_runner -DRUNNER=${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
if(WIN32)
  set(dutch_archive ${dutch_package_name}.zip)
else()
  set(dutch_archive ${dutch_package_name}.tar.gz)
endif()
add_test(NAME package_runs_where_it_lands
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                 -DWORK=${CMAKE_BINARY_DIR}/package_test
                 -DARCHIVE=${dutch_archive} -DSPEAK=${dutch_speak_file}
                 ${dutch_package_test_runner}
                 -P ${CMAKE_CURRENT_LIST_DIR}/package/run_package.cmake)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set_tests_properties(package_runs_where_it_lands
                       PROPERTIES FIXTURES_REQUIRED wine)
endif()

# The package tried as a host developer tries it: unpacked into an empty
# folder, its links and layout tables checked, dutch.h compiled as C and
# C++, examples/host.c built with its own build line and run beside the
# module, its texts held against speak's (tests/package says how).
find_program(DUTCH_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
dutch_require("Python 3, which runs the package checks" python3 DUTCH_PYTHON)
set(dutch_integrate_args
    --archive ${CMAKE_BINARY_DIR}/package_test/package/${dutch_archive}
    --work ${CMAKE_BINARY_DIR}/package_integrate --speak ${dutch_speak_file}
    --objdump ${CMAKE_OBJDUMP})
if(WIN32)
  find_program(DUTCH_MINGW_GCC i686-w64-mingw32-gcc)
  dutch_require("i686-w64-mingw32-gcc, the C compiler of the sample host"
                gcc-mingw-w64-i686 DUTCH_MINGW_GCC)
  list(APPEND dutch_integrate_args
       --host-build mingw-w64 --runner ${CMAKE_CROSSCOMPILING_EMULATOR}
       --header-compiler ${DUTCH_MINGW_GCC}
       # The Microsoft ABI: the header alone, with no C library, and the
       # sample host linked against msvcrt.dll (tests/package/msvc_c_shim).
       "--header-compiler=${DUTCH_CLANG} --target=i686-pc-windows-msvc -ffreestanding"
       "--msvc-abi=${DUTCH_CLANG} ${DUTCH_LLD_LINK} ${CMAKE_FIND_ROOT_PATH}/lib")
else()
  list(APPEND dutch_integrate_args --host-build Linux
       "--header-compiler=${CMAKE_C_COMPILER} -m32")
endif()
# Not in a sanitized build: its module loads only into a program linked
# with the sanitizers' runtime, which a host built by the package's own
# build line is not. (Packages are made from the linux and windows presets.)
if(NOT DUTCH_SANITIZE)
  add_test(NAME package_integrates_as_a_host
           COMMAND ${DUTCH_PYTHON}
                   ${CMAKE_SOURCE_DIR}/tests/package/integrate_from_package.py
                   ${dutch_integrate_args})
  # It takes the package that package_runs_where_it_lands made.
  set_tests_properties(package_runs_where_it_lands PROPERTIES
                       FIXTURES_SETUP package)
  set_tests_properties(package_integrates_as_a_host PROPERTIES
                       FIXTURES_REQUIRED "package;wine")
endif()
