# Shared build rules: the application folder layout, warnings, sanitizers, ccache,
# and the helpers every library and test program uses.

find_program(TESSARO_CCACHE ccache)
if(TESSARO_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${TESSARO_CCACHE})
    # C++ units go through cached-compile.sh, which gives ccache a small
    # checksum for each precompiled header in place of the header's image.
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/cached-compile.sh ${CMAKE_SOURCE_DIR} ${TESSARO_CCACHE})
endif()
# __FILE__ (in GoogleTest's and Qt's check macros) names sources relative to
# the checkout, so a clone in another folder reuses the cache's objects.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

# The build tree has the shape of the installed application folder, so the
# program and its tests run from the build without installing.
set(TESSARO_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Tessaro.app)
set(TESSARO_SHARE_DIR ${TESSARO_BUNDLE_DIR}/share/Tessaro)
set(TESSARO_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${TESSARO_BUNDLE_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${TESSARO_BUNDLE_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/archive)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
# Debug information is kept small: it dominates link time and ccache size.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

# Links go through lld where the toolchain has it, else gold: the default
# linker takes four to five times their processor time for each of the many
# libraries and test programs, in every build kind. lld takes about half of
# gold's time for an AddressSanitizer program, and gold warned for each of
# those that it cannot export the sanitizer's local symbols (about 130 lines
# a program). Sanitizer reports name the same lines.
option(TESSARO_FAST_LINKER "Link with lld, or gold, when the compiler can" ON)
if(TESSARO_FAST_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" TESSARO_HAS_LLD)
    if(TESSARO_HAS_LLD)
        add_link_options(-fuse-ld=lld)
    else()
        check_linker_flag(CXX "-fuse-ld=gold" TESSARO_HAS_GOLD)
        if(TESSARO_HAS_GOLD)
            add_link_options(-fuse-ld=gold)
        endif()
    endif()
endif()

# TESSARO_SANITIZE: address (with undefined behaviour) or thread. Sanitizer
# builds keep only line tables, so the reports still name file and line.
if(TESSARO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
elseif(TESSARO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(TESSARO_SANITIZE)
    add_compile_options(-g1 -fno-omit-frame-pointer)
endif()
# Instrumented code compiles in about half the time unoptimised, which is
# most of a sanitizer build. Only the code whose tests work through whole
# pictures is optimised a little (tessaro_sanitizer_optimise in its folder),
# so those tests run at a useful speed; settings, file formats, windows and
# the platform layers' glue stay unoptimised. Fuzzing optimises everything.
if(TESSARO_SANITIZE AND TESSARO_FUZZ)
    add_compile_options(-O1)
endif()
macro(tessaro_sanitizer_optimise)
    if(TESSARO_SANITIZE AND NOT TESSARO_FUZZ)
        add_compile_options(-O1)
    endif()
endmacro()

# tessaro_no_undefined(<shared library>): links it with --no-undefined, so a
# call it makes into a library it does not link (a higher area, say) fails
# at link time. Not under fuzzing, where the coverage hooks live in the fuzz
# program, nor in clang's sanitizer builds, where the sanitizer runtime is
# linked only into programs; the plain build still checks every library.
function(tessaro_no_undefined target)
    if(NOT TESSARO_FUZZ AND NOT (TESSARO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
        target_link_options(${target} PRIVATE LINKER:--no-undefined)
    endif()
endfunction()

# Test code is compiled for a quick build rather than a quick run: the code
# under test keeps its build kind's optimisation, while the test programs'
# own files (GoogleTest's macros, fixtures, reference formulas) took about
# half of each build when optimised like it. -Og compiles them in about 60 %
# of -O1's time with GCC (and faster than -O0, whose output is larger);
# sanitizer builds, compiled with Clang where it is installed, leave them
# unoptimised, which costs their runs little.
# The colour conversion tests compare every 24-bit triple with reference
# formulas written in the tests themselves, so they keep the optimisation.
if(TESSARO_SANITIZE)
    set(TESSARO_TEST_OPTIMISE -O0)
else()
    set(TESSARO_TEST_OPTIMISE -Og)
endif()
set(TESSARO_TESTS_OPTIMISED ZeltTests)

# Unity builds: every target's files are compiled in batches, each batch one
# translation unit, so Qt's, GoogleTest's and the libraries' headers are
# parsed once per batch rather than once per file. This holds for every
# target defined after this point (libraries, areas, tests, tools). Names a
# file keeps to itself (anonymous namespaces, static functions) must then
# differ from those of the other files of its target: a singleton's slot is
# named for its class; a file whose helpers would meet another's is kept out
# of the batches (SKIP_UNITY_BUILD_INCLUSION), and so is, by CMake itself, a
# file with compile options of its own. TESSARO_UNITY=OFF compiles every file
# alone, which also shows a file that leans on another's includes.
option(TESSARO_UNITY "Compile targets in batches of files" ON)
set(TESSARO_UNITY_BATCH 8 CACHE STRING "Files per batch in unity builds")
set(CMAKE_UNITY_BUILD ${TESSARO_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TESSARO_UNITY_BATCH})

# Precompiled headers: most of a test unit's compile time went to parsing
# GoogleTest's, Qt's and the standard library's headers again in every
# batch. Each kind of target gets one precompiled header, built once in a
# target of its kind and reused by every target compiled with the same
# options and Qt modules (tessaro_precompiled_headers, called once every
# target exists): the test programs take theirs from the shared test
# support library (or, without Qt's headers, from TessaroTestHeaders), the
# Qt libraries theirs from TessaroQtHeaders. Other targets have none. Headers
# are named with angle brackets only, so no checkout path reaches the
# compiler cache's keys. TESSARO_PCH=OFF compiles every unit from its own
# includes, which shows a file that leans on the precompiled ones.
# CMake adds -Winvalid-pch for GCC, which would otherwise parse a header it
# cannot use (other options or macros) from text again without a word.
option(TESSARO_PCH "Precompile the headers most units parse" ON)
# Clang reads the image through the same -include as GCC (its driver takes
# "<header>.pch" when it exists) rather than CMake's "-Xclang -include",
# whose absolute path the compiler cache cannot make relative: every unit of
# a sanitizer build in another clone would miss the cache.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
endif()
set(TESSARO_TEST_PCH_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstdlib> <cstring> <functional>
    <map> <memory> <optional> <random> <set> <string> <thread> <vector>
    <gtest/gtest.h>
    <QApplication> <QCheckBox> <QComboBox> <QCoreApplication> <QDialog> <QDir> <QFile>
    <QFileInfo> <QImage> <QLabel> <QLineEdit> <QPainter> <QProcess> <QPushButton>
    <QString> <QTemporaryDir> <QTest> <QUrl> <QWidget>)
set(TESSARO_QT_PCH_HEADERS
    <algorithm> <array> <cmath> <cstring> <memory> <mutex> <optional> <vector>
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDir> <QFile> <QFileInfo>
    <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit> <QLoggingCategory> <QMouseEvent>
    <QPainter> <QPixmap> <QPushButton> <QUrl> <QVBoxLayout>)

# Test programs compiled one file per unit: the library they test names
# record members after words Qt's headers define as macros (slots), so its
# header must not follow a Qt header in one unit.
set(TESSARO_NO_UNITY
    PluvTests PluvTestsSupport)

# Libraries whose headers name members after words Qt's headers define as
# macros (slots): a unit that reads them must not begin with Qt's headers,
# so their tests get a precompiled header without Qt's.
set(TESSARO_QT_KEYWORD_NAMES ShelfwrightImage PluvCore)

# tessaro_unity(<target>): keeps the targets named above out of the batches.
function(tessaro_unity target)
    if(target IN_LIST TESSARO_NO_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
endfunction()

# Test programs, for the sanitizer builds' aggregate targets (tests/CMakeLists.txt).
set_property(GLOBAL PROPERTY TESSARO_LOGIC_TESTS "")
set_property(GLOBAL PROPERTY TESSARO_TEST_PROGRAMS "")
set_property(GLOBAL PROPERTY TESSARO_THREADS_TESTS "")
set_property(GLOBAL PROPERTY TESSARO_TEST_SUPPORT_LIBS "")

# tessaro_qpdf_sources(<source>...)
# qpdf 11.3's headers do not compile as C++20 under clang (JSON.hh keeps a
# vector of its own, still incomplete, class); there the sources that include
# them are compiled as C++17. Call it in the folder that builds them.
function(tessaro_qpdf_sources)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -std=c++17 SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# tessaro_library(<name> [SHARED|OBJECT] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library's public headers live in its own folder; headers ending in _p.h stay private.
function(tessaro_library name)
    cmake_parse_arguments(ARG "OBJECT" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_OBJECT)
        add_library(${name} OBJECT ${ARG_SOURCES})
    else()
        add_library(${name} SHARED ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# Test programs whose cases still run in a process each, because a case
# leaves something behind that the next case meets: the one-click job
# tests a started mail program that reports back later, the widget kit's
# tests a changed shared title style (the classic controls' shared styles
# case fails after them).
set(TESSARO_CASE_PER_PROCESS
    TessaroCoreTestsThreads TessaroWidgetsTestsWidget)

# Without timings of an earlier run in the build folder, CTest starts the
# tests in the order they were added, and the heaviest programs, added late,
# ran last, one of them alone while the other processors idled. These costs
# (about their seconds on one processor, per build kind) start them first;
# once a run has timed them, CTest's own record takes over.
if(TESSARO_SANITIZE STREQUAL "thread")
    set(TESSARO_TEST_COSTS
        PlatenryTestsThreads 80 ShelfwrightSequenceTestsThreads 75 ShelfwrightIndexTestsThreads 70
        ShelfwrightCorrectionEffectsTestsThreads 50 TessaroScanTestsThreads 45)
else()
    set(TESSARO_TEST_COSTS
        ZeltTests 200 ShelfwrightCorrectionEffectsTests 180 ShelfwrightSequenceTests 90
        ShelfwrightWrapperTests 90 ShelfwrightCorrectionAutoTests 85 TessaroCoreTestsDbus 65
        ShelfwrightImageTests 60 ShelfwrightCorrectionRetouchTests 55 KVDTests 50
        TessaroSettingsTestsWidget 45 ShelfwrightIndexTests 40 TessaroScanTestsThreads 40)
endif()

# tessaro_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One program per tests/ folder. LABELS: logic (no widgets), widget, dbus,
# scanner, threads (also run under ThreadSanitizer). Every kind runs under
# AddressSanitizer and UndefinedBehaviorSanitizer too, and every test program
# has a session bus of its own (tests/support/TestMain.cpp). One case alone:
# tests/bin/<name> --gtest_filter=<Suite>.<Case>.
function(tessaro_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TESSARO_TEST_BIN_DIR})
    target_link_libraries(${name} PRIVATE TsrTestSupport ${ARG_LIBS})
    if(NOT name IN_LIST TESSARO_TESTS_OPTIMISED)
        target_compile_options(${name} PRIVATE ${TESSARO_TEST_OPTIMISE})
    endif()
    tessaro_unity(${name})
    if(NOT ARG_LABELS)
        set(ARG_LABELS logic)
    endif()
    # One CTest test per program: the program runs its cases in order in one
    # process and names each failed case in its output. A process per case
    # (with its application object and session bus) cost more than most cases
    # take. The test main ends the program when one case runs longer than
    # TESSARO_TEST_CASE_TIMEOUT seconds (300 unless set), naming the case;
    # the program's own limit only catches a hang outside any case.
    if(name IN_LIST TESSARO_CASE_PER_PROCESS)
        # Parameterised cases carry their names through the name generator,
        # not through printed parameter bytes, which differ between builds.
        gtest_discover_tests(${name}
            NO_PRETTY_VALUES
            DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 300)
        # The labels are set once the tests are known: the properties given
        # to gtest_discover_tests pass through several list expansions, and a
        # list of labels would reach CTest as separate words.
        set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
        file(WRITE ${labels_file}
            "if(DEFINED ${name}_TESTS)\n"
            "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
            "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 3600)
        list(FIND TESSARO_TEST_COSTS ${name} at)
        if(at GREATER -1)
            math(EXPR at "${at} + 1")
            list(GET TESSARO_TEST_COSTS ${at} cost)
            set_tests_properties(${name} PROPERTIES COST ${cost})
        endif()
    endif()
    set_property(GLOBAL APPEND PROPERTY TESSARO_TEST_PROGRAMS ${name})
    if("logic" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY TESSARO_LOGIC_TESTS ${name})
    endif()
    if("threads" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY TESSARO_THREADS_TESTS ${name})
    endif()
endfunction()

# tessaro_layer(<name> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [TEST_LIBS ...] [TEST_LABELS ...])
# A library made of every .cpp in the calling folder, and, when tests/ holds
# sources, one test program <name>Tests made of them. Nothing is built while
# the folder has no source yet.
function(tessaro_layer name)
    cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS;TEST_LIBS;TEST_LABELS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    tessaro_library(${name} SOURCES ${sources} PUBLIC_LIBS ${ARG_PUBLIC_LIBS} PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
    tessaro_test_folder(${name}Tests ${CMAKE_CURRENT_SOURCE_DIR}/tests LIBS ${name} ${ARG_TEST_LIBS})
endfunction()

# tessaro_test_folder(<program> <folder> LIBS ...)
# <folder>/*.cpp            -> <program>        label logic
# <folder>/widget/*.cpp     -> <program>Widget  label widget
# <folder>/dbus/*.cpp       -> <program>Dbus    label dbus
# <folder>/scanner/*.cpp    -> <program>Scanner label scanner
# <folder>/threads/*.cpp    -> <program>Threads labels logic and threads (tests of
#                              threaded code; also run under ThreadSanitizer)
# Support files shared by a folder's programs go in <folder>/support/*.cpp.
function(tessaro_test_folder program folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB support CONFIGURE_DEPENDS ${folder}/support/*.cpp)
    # The support files are compiled once and linked into each program of the
    # folder (and into others that name <program>Support).
    set(support_lib "")
    if(support)
        set(support_lib ${program}Support)
        add_library(${support_lib} OBJECT ${support})
        target_link_libraries(${support_lib} PUBLIC TsrTestSupport ${ARG_LIBS})
        target_include_directories(${support_lib} PUBLIC ${folder}/support)
        target_compile_options(${support_lib} PRIVATE ${TESSARO_TEST_OPTIMISE})
        tessaro_unity(${support_lib})
        set_property(GLOBAL APPEND PROPERTY TESSARO_TEST_SUPPORT_LIBS ${support_lib})
    endif()
    foreach(kind IN ITEMS logic widget dbus scanner threads)
        if(kind STREQUAL "logic")
            set(sub "")
            set(suffix "")
        else()
            set(sub "/${kind}")
            string(SUBSTRING ${kind} 0 1 first)
            string(TOUPPER ${first} first)
            string(SUBSTRING ${kind} 1 -1 rest)
            set(suffix "${first}${rest}")
        endif()
        file(GLOB sources CONFIGURE_DEPENDS ${folder}${sub}/*.cpp)
        if(sources)
            set(labels ${kind})
            if(kind STREQUAL "threads")
                set(labels logic threads)
            endif()
            tessaro_test(${program}${suffix} SOURCES ${sources} LIBS ${support_lib} ${ARG_LIBS} LABELS ${labels})
        endif()
    endforeach()
endfunction()

# tessaro_fuzz_target(<parser> SOURCE <file> LIBS ... [CORPUS <folder>] [PREFIX <name>])
# A fuzz target defines LLVMFuzzerTestOneInput. Ordinary builds link it to the
# standalone runner, and CTest replays <folder> (default: corpus/<parser>
# beside the source; label fuzz-corpus, also run under the sanitizers with the
# logic tests). A clang build with -DTESSARO_FUZZ=ON links it to libFuzzer
# instead, for runs by hand.
option(TESSARO_FUZZ "Link fuzz targets to libFuzzer (clang only)" OFF)
if(TESSARO_FUZZ)
    # Coverage for libFuzzer in every library the targets reach.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
function(tessaro_fuzz_target parser)
    cmake_parse_arguments(ARG "" "SOURCE;CORPUS;PREFIX" "LIBS" ${ARGN})
    if(NOT ARG_CORPUS)
        set(ARG_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${parser})
    endif()
    if(NOT ARG_PREFIX)
        set(ARG_PREFIX ${PROJECT_NAME})
    endif()
    set(target ${ARG_PREFIX}_${parser}_fuzzer)
    string(TOLOWER ${target} target)
    if(TESSARO_FUZZ)
        add_executable(${target} ${ARG_SOURCE})
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
        if(NOT TARGET TessaroFuzzRunner)
            add_library(TessaroFuzzRunner OBJECT ${PROJECT_SOURCE_DIR}/tests/support/FuzzRunner.cpp)
            target_link_libraries(TessaroFuzzRunner PUBLIC Qt6::Core)
        endif()
        add_executable(${target} ${ARG_SOURCE})
        target_link_libraries(${target} PRIVATE TessaroFuzzRunner)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TESSARO_TEST_BIN_DIR})
    # Where `setup.sh fuzz` finds the target's seed corpus.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${target}.corpus "${ARG_CORPUS}\n")
    add_test(NAME ${ARG_PREFIX}.FuzzCorpus.${parser} COMMAND ${target} ${ARG_CORPUS})
    set_tests_properties(${ARG_PREFIX}.FuzzCorpus.${parser} PROPERTIES LABELS "fuzz-corpus;logic" TIMEOUT 300)
    set_property(GLOBAL APPEND PROPERTY TESSARO_LOGIC_TESTS ${target})
endfunction()

# The targets, compile definitions and options a target passes on to those
# that link it (itself and its usage requirements, through its interface
# links), memoised.
function(tessaro_pch_usage target out_qt out_definitions)
    get_property(done GLOBAL PROPERTY TESSARO_PCH_QT_${target} SET)
    if(NOT done)
        set(qt ${target})
        get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
        if(NOT definitions)
            set(definitions "")
        endif()
        # Options such as -pthread define macros the system headers read.
        get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
        if(options)
            list(APPEND definitions ${options})
        endif()
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        if(links)
            tessaro_pch_links("${links}" link_qt link_definitions)
            list(APPEND qt ${link_qt})
            list(APPEND definitions ${link_definitions})
        endif()
        set_property(GLOBAL PROPERTY TESSARO_PCH_QT_${target} "${qt}")
        set_property(GLOBAL PROPERTY TESSARO_PCH_DEFINITIONS_${target} "${definitions}")
    endif()
    get_property(qt GLOBAL PROPERTY TESSARO_PCH_QT_${target})
    get_property(definitions GLOBAL PROPERTY TESSARO_PCH_DEFINITIONS_${target})
    set(${out_qt} "${qt}" PARENT_SCOPE)
    set(${out_definitions} "${definitions}" PARENT_SCOPE)
endfunction()

# The usage requirements of a list of links. A link-only entry passes none.
function(tessaro_pch_links links out_qt out_definitions)
    set(qt "")
    set(definitions "")
    foreach(link IN LISTS links)
        if(link MATCHES "^\\$<" OR NOT TARGET ${link})
            continue()
        endif()
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
            set(link ${aliased})
        endif()
        tessaro_pch_usage(${link} link_qt link_definitions)
        list(APPEND qt ${link_qt})
        list(APPEND definitions ${link_definitions})
    endforeach()
    list(REMOVE_DUPLICATES qt)
    list(SORT qt)
    list(REMOVE_DUPLICATES definitions)
    set(${out_qt} "${qt}" PARENT_SCOPE)
    set(${out_definitions} "${definitions}" PARENT_SCOPE)
endfunction()

# What a precompiled header depends on besides its headers: the options of
# the target that builds it (the last optimisation level counts), its
# visibility, its Qt modules and the macros the system headers read. Two
# targets with the same key can share one.
function(tessaro_pch_key target out out_clash)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
        set(options "")
    endif()
    set(level "")
    set(kept "")
    foreach(option IN LISTS options)
        if(option MATCHES "^-O")
            set(level ${option})
        else()
            list(APPEND kept ${option})
        endif()
    endforeach()
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(links ${target} LINK_LIBRARIES)
    tessaro_pch_links("${links}" reached definitions)
    get_target_property(own ${target} COMPILE_DEFINITIONS)
    if(own)
        list(APPEND definitions ${own})
    endif()
    set(qt ${reached})
    list(FILTER qt INCLUDE REGEX "^Qt6::[A-Za-z]+$")
    # Macros that change what the system's headers declare.
    set(macros "")
    foreach(definition IN LISTS definitions)
        if(definition MATCHES "^(-pthread|_.*)$")
            list(APPEND macros ${definition})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES macros)
    list(SORT macros)
    set(${out} "${kept}|${level}|${visibility}|${qt}|${macros}" PARENT_SCOPE)
    # Whether the target's own headers must not follow Qt's keyword macros:
    # it turns them off, or it reads the headers of a library that names
    # members after them.
    set(clash OFF)
    if("QT_NO_KEYWORDS" IN_LIST definitions OR target IN_LIST TESSARO_NO_UNITY)
        set(clash ON)
    endif()
    foreach(library IN LISTS TESSARO_QT_KEYWORD_NAMES)
        if(library IN_LIST reached)
            set(clash ON)
        endif()
    endforeach()
    set(${out_clash} ${clash} PARENT_SCOPE)
endfunction()

# tessaro_project_targets(<out>): every target the project's folders define.
function(tessaro_project_targets out)
    set(folders ${PROJECT_SOURCE_DIR})
    set(all "")
    while(folders)
        list(POP_FRONT folders folder)
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND all ${targets})
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
    endwhile()
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# tessaro_targets_of_type(<out> <type pattern>): those of them whose type
# matches the pattern.
function(tessaro_targets_of_type out pattern)
    tessaro_project_targets(targets)
    set(matching "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "${pattern}")
            list(APPEND matching ${target})
        endif()
    endforeach()
    set(${out} ${matching} PARENT_SCOPE)
endfunction()
set(TESSARO_LIBRARY_TYPES "^(SHARED|MODULE|STATIC|OBJECT)_LIBRARY$")
set(TESSARO_COMPILED_TYPES "${TESSARO_LIBRARY_TYPES}|^EXECUTABLE$")

# tessaro_moc_reads(<source> <out>): whether moc needs the source, that is
# whether it or the header beside it (where moc itself looks) declares a
# meta-object.
function(tessaro_moc_reads path out)
    cmake_path(REMOVE_EXTENSION path LAST_ONLY OUTPUT_VARIABLE stem)
    foreach(file IN ITEMS ${path} ${stem}.h ${stem}.hpp ${stem}_p.h)
        tessaro_declares_meta_objects(${file} declares)
        if(declares)
            set(${out} ON PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} OFF PARENT_SCOPE)
endfunction()

# tessaro_automoc_where_needed(): called once at the end of the top folder.
# Qt's project set-up turns moc and uic on for every target, but only a few
# declare meta-objects. For each of the others, every build ran a generator
# step and compiled an empty unit on its precompiled header: about a fifth
# of a cold build's processor time, and most of a warm one in a new folder.
# A target keeps them when one of its files, or the header beside a source
# (as moc itself looks), declares a meta-object, or it lists a form.
function(tessaro_automoc_where_needed)
    tessaro_targets_of_type(targets "${TESSARO_COMPILED_TYPES}")
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(autouic ${target} AUTOUIC)
        if(NOT automoc AND NOT autouic)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(folder ${target} SOURCE_DIR)
        set(needed OFF)
        foreach(source IN LISTS sources)
            if(source MATCHES "^\\$<TARGET_OBJECTS:")
                continue()
            elseif(source MATCHES "^\\$<|\\.ui$")
                # A form, or sources named by expression: leave it to moc.
                set(needed ON)
                break()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE path)
            tessaro_moc_reads(${path} needed)
            if(needed)
                break()
            endif()
        endforeach()
        if(NOT needed)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
        endif()
    endforeach()
endfunction()

# tessaro_relocatable_batches(): called once at the end of the top folder,
# after moc is settled. CMake's batch files include each source by its
# absolute path, so in another clone every batch differs from the cached
# one and the compiler cache must preprocess it again to find a match: most
# of a warm build's time. Here each target's batches are written by this
# project instead, the same files in the same order and number as CMake's,
# each named from the checkout's root (found through -iquote on it). moc
# reads a target's own sources and the headers beside them, so in a target
# that runs moc the files that declare meta-objects stay in the target and
# in CMake's batches.
function(tessaro_relocatable_batches)
    if(NOT TESSARO_UNITY)
        return()
    endif()
    tessaro_targets_of_type(targets "${TESSARO_COMPILED_TYPES}")
    foreach(target IN LISTS targets)
        get_target_property(unity ${target} UNITY_BUILD)
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(autouic ${target} AUTOUIC)
        if(NOT unity)
            continue()
        endif()
        set(moc OFF)
        if(automoc OR autouic)
            set(moc ON)
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(folder ${target} SOURCE_DIR)
        get_target_property(binary ${target} BINARY_DIR)
        set(kept "")
        set(batched "")
        foreach(source IN LISTS sources)
            if(source MATCHES "^\\$<")
                list(APPEND kept ${source})
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE path)
            set(alone OFF)
            if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
                set(alone ON)
            else()
                cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE inside)
                cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE generated)
                if(NOT inside OR generated)
                    set(alone ON)
                endif()
                if(moc AND NOT alone)
                    tessaro_moc_reads(${path} alone)
                endif()
                foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED
                        COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
                    get_source_file_property(value ${path} DIRECTORY ${folder} ${property})
                    if(value)
                        set(alone ON)
                    endif()
                endforeach()
            endif()
            if(alone)
                list(APPEND kept ${path})
            else()
                list(APPEND batched ${path})
            endif()
        endforeach()
        set(files "")
        set(number 0)
        while(batched)
            list(LENGTH batched left)
            if(left GREATER TESSARO_UNITY_BATCH)
                list(SUBLIST batched 0 ${TESSARO_UNITY_BATCH} batch)
                list(SUBLIST batched ${TESSARO_UNITY_BATCH} -1 batched)
            else()
                set(batch ${batched})
                set(batched "")
            endif()
            set(content "")
            foreach(path IN LISTS batch)
                cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE name)
                string(APPEND content "#include \"${name}\"\n")
            endforeach()
            set(file ${binary}/batches/${target}/batch_${number}.cpp)
            file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
            list(APPEND files ${file})
            math(EXPR number "${number} + 1")
        endwhile()
        set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
        if(moc)
            # The files left to moc are still batched by CMake.
            set_source_files_properties(${files} DIRECTORY ${folder}
                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_AUTOGEN ON)
        else()
            set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
        endif()
        target_compile_options(${target} PRIVATE "SHELL:-iquote ${PROJECT_SOURCE_DIR}")
    endforeach()
endfunction()

# tessaro_declares_meta_objects(<file> <out>): whether a file needs moc; each
# file is read once however many targets list it.
function(tessaro_declares_meta_objects file out)
    string(MAKE_C_IDENTIFIER "${file}" key)
    get_property(known GLOBAL PROPERTY TESSARO_MOC_${key} SET)
    if(NOT known)
        set(declares OFF)
        if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
            file(STRINGS ${file} lines LIMIT_COUNT 1
                REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include [\"<](moc_[^\">]*\\.cpp|[^\">]*\\.moc)[\">]")
            if(lines)
                set(declares ON)
            endif()
        endif()
        set_property(GLOBAL PROPERTY TESSARO_MOC_${key} ${declares})
    endif()
    get_property(declares GLOBAL PROPERTY TESSARO_MOC_${key})
    set(${out} ${declares} PARENT_SCOPE)
endfunction()

# tessaro_precompiled_headers(): called once at the end of the top folder.
function(tessaro_precompiled_headers)
    if(NOT TESSARO_PCH)
        return()
    endif()
    # Every library of the project, to find the Qt libraries among them.
    tessaro_targets_of_type(libraries "${TESSARO_LIBRARY_TYPES}")

    get_property(programs GLOBAL PROPERTY TESSARO_TEST_PROGRAMS)
    get_property(support GLOBAL PROPERTY TESSARO_TEST_SUPPORT_LIBS)
    set(tests ${programs} ${support})

    # The test programs' header, built in the shared test support library.
    target_precompile_headers(TsrTestSupport PRIVATE ${TESSARO_TEST_PCH_HEADERS})
    tessaro_pch_key(TsrTestSupport test_key test_clash)
    # The same without Qt's headers, for tests whose headers must not follow
    # Qt's keyword macros: compiled like the test support library.
    add_library(TessaroTestHeaders OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchAnchor.cpp)
    target_link_libraries(TessaroTestHeaders PRIVATE TsrTestSupport)
    target_compile_options(TessaroTestHeaders PRIVATE ${TESSARO_TEST_OPTIMISE})
    set(plain_test_headers ${TESSARO_TEST_PCH_HEADERS})
    list(FILTER plain_test_headers EXCLUDE REGEX "^<Q")
    target_precompile_headers(TessaroTestHeaders PRIVATE ${plain_test_headers})
    tessaro_pch_key(TessaroTestHeaders plain_test_key plain_test_clash)
    # The Qt libraries' header, built in a target of its own with the
    # modules every widget library links.
    add_library(TessaroQtHeaders OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchAnchor.cpp)
    target_link_libraries(TessaroQtHeaders PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus Qt6::PrintSupport)
    target_precompile_headers(TessaroQtHeaders PRIVATE ${TESSARO_QT_PCH_HEADERS})
    tessaro_pch_key(TessaroQtHeaders qt_key qt_clash)
    set(donors TsrTestSupport TessaroTestHeaders TessaroQtHeaders)

    set(users "")
    foreach(target IN LISTS tests libraries)
        if(target IN_LIST donors)
            continue()
        endif()
        tessaro_pch_key(${target} key clash)
        set(donor "")
        if(target IN_LIST tests)
            if(key STREQUAL test_key AND NOT clash)
                set(donor TsrTestSupport)
            elseif(key STREQUAL plain_test_key)
                set(donor TessaroTestHeaders)
            endif()
        elseif(key STREQUAL qt_key AND NOT clash)
            set(donor TessaroQtHeaders)
        endif()
        if(donor)
            target_precompile_headers(${target} REUSE_FROM ${donor})
            list(APPEND users ${target})
        endif()
    endforeach()
    # Clang writes the headers' times into a precompiled header, which keeps
    # the compiler cache from reusing what was built from it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        foreach(target IN ITEMS ${donors} ${users})
            target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        endforeach()
    endif()
endfunction()
