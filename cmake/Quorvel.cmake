# Shared build helpers.

# Warnings every target of ours is built with.
function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt,
# in name order, so each area and each subsystem folder owns its own build file.
function(quorvel_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(child IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# quorvel_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [CYCLE_LIBS ...] [APP])
# A static library of one area or subsystem folder. Its folder's parent chain up to
# the project root is the include root, so headers are included as
# "app/core/db/database.h" or "platform/engine/method_channel.h".
# APP marks a library that belongs in libquorvel-app.so.
# CYCLE_LIBS are libraries of ours that in turn depend on this one.
# A sanitized tree makes the libraries shared: a test program that takes in the sanitized
# libraries' code and checks' data whole weighs half a gigabyte or more, and every
# screen's would not fit the disk. Shared libraries may not link in a cycle, so there the
# cycles' libraries are linked to every program instead (quorvel_link_cycle_libraries).
function(quorvel_library name)
  cmake_parse_arguments(ARG "APP" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;CYCLE_LIBS" ${ARGN})
  if(QUORVEL_SANITIZE)
    add_library(${name} SHARED ${ARG_SOURCES})
    if(ARG_CYCLE_LIBS)
      set_property(GLOBAL APPEND PROPERTY QUORVEL_CYCLE_LIBRARIES ${ARG_CYCLE_LIBS})
      set_property(GLOBAL APPEND PROPERTY QUORVEL_LIBRARIES_IN_CYCLES ${name})
    endif()
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    list(APPEND ARG_PUBLIC_LIBS ${ARG_CYCLE_LIBS})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  quorvel_warnings(${name})
  if(ARG_APP)
    set_property(GLOBAL APPEND PROPERTY QUORVEL_APP_LIBRARIES ${name})
  endif()
endfunction()

# quorvel_folder_in(<result> <folders>): whether the current source folder is one of the
# folders (paths from the project's root) or lies below one.
function(quorvel_folder_in result folders)
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(inside OFF)
  foreach(folder IN LISTS folders)
    if(here STREQUAL folder OR here MATCHES "^${folder}/")
      set(inside ON)
    endif()
  endforeach()
  set(${result} ${inside} PARENT_SCOPE)
endfunction()

# quorvel_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One GoogleTest executable, registered with CTest case by case.
# Tests run headless: Qt's offscreen platform and a private QUORVEL_HOME.
function(quorvel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  # A sanitized tree builds and registers only the tests of its folders, labelled
  # "sanitized", or "sanitized_leaks" where their leaks are reports too.
  if(QUORVEL_SANITIZE)
    quorvel_folder_in(chosen "${QUORVEL_SANITIZED_FOLDERS}")
    if(NOT chosen)
      # Still defined, unbuilt: the folder's own build file may name the target.
      add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
      target_link_libraries(${name} PRIVATE ${ARG_LIBS} quorvel_test_support GTest::gtest GTest::gmock)
      return()
    endif()
    # One label each: a list of labels does not pass whole through the discovered tests'
    # properties.
    quorvel_folder_in(leaks_checked "${QUORVEL_LEAK_CHECKED_FOLDERS}")
    if(leaks_checked)
      set(ARG_LABELS sanitized_leaks)
    else()
      set(ARG_LABELS sanitized)
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVEL_SANITIZED_TESTS ${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quorvel_test_support GTest::gtest GTest::gmock)
  quorvel_warnings(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # A sanitized program runs two to five times slower, and its waits get three times the
  # room (tests/sanitized/run.sh): so does the whole test, which then fails at the wait
  # that did not end, with its message, rather than at the timeout.
  if(QUORVEL_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  # Tests that take a fixed port of this computer do not run at once.
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# quorvel_benchmark(<name> SOURCES ... LIBS ...)
function(quorvel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quorvel_bench_reporter benchmark::benchmark)
  quorvel_warnings(${name})
endfunction()

# quorvel_fuzz_target(<name> SOURCE <file> LIBRARIES <targets...> [QT] [LINK <libs...>]
#                     [CORPUS <folders...>] [SECONDS <n>])
# A libFuzzer program built with clang (whatever compiles the rest), from its own source
# and every source of the listed libraries, so the fuzzer sees their branches; run for a
# bounded time as a test labelled "fuzz". Nothing happens where clang is missing.
function(quorvel_fuzz_target name)
  cmake_parse_arguments(ARG "QT" "SOURCE;SECONDS" "LIBRARIES;LINK;CORPUS" ${ARGN})
  find_program(QUORVEL_CLANGXX clang++)
  # The fuzz targets carry their own sanitizers; a sanitized tree leaves them out.
  if(NOT QUORVEL_CLANGXX OR QUORVEL_SANITIZE)
    return()
  endif()
  set(sources ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE})
  foreach(library IN LISTS ARG_LIBRARIES)
    get_target_property(folder ${library} SOURCE_DIR)
    get_target_property(library_sources ${library} SOURCES)
    foreach(source IN LISTS library_sources)
      if(source MATCHES "\\.(cpp|c)$")
        if(NOT IS_ABSOLUTE ${source})
          set(source ${folder}/${source})
        endif()
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()
  set(flags -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC
            -I${PROJECT_SOURCE_DIR} -I${PROJECT_BINARY_DIR}/generated)
  set(link ${ARG_LINK})
  if(ARG_QT)
    list(APPEND flags "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>")
    list(APPEND link $<TARGET_FILE:Qt6::Core>)
  endif()
  set(program ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(
    OUTPUT ${program}
    COMMAND ${QUORVEL_CLANGXX} ${flags} ${sources} ${link} -o ${program}
    DEPENDS ${sources}
    COMMAND_EXPAND_LISTS
    COMMENT "Building the fuzz target ${name} with clang")
  add_custom_target(${name}_build ALL DEPENDS ${program})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  # New inputs go to a folder of the build; the corpus folders only seed it.
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${found})
  add_test(NAME ${name}
           COMMAND ${program} -max_total_time=${ARG_SECONDS} -timeout=10 -rss_limit_mb=2048 ${found} ${ARG_CORPUS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 180 LABELS fuzz)
endfunction()

# Whether <target> links, itself or through the libraries it links, a library that names
# CYCLE_LIBS. Each target's answer is kept, so every library is looked at once.
function(quorvel_reaches_a_cycle result target)
  get_property(known GLOBAL PROPERTY "QUORVEL_REACHES_CYCLE_${target}" SET)
  if(known)
    get_property(reaches GLOBAL PROPERTY "QUORVEL_REACHES_CYCLE_${target}")
    set(${result} ${reaches} PARENT_SCOPE)
    return()
  endif()
  # Kept before the walk, so a loop of interface libraries ends.
  set_property(GLOBAL PROPERTY "QUORVEL_REACHES_CYCLE_${target}" OFF)
  get_property(in_cycles GLOBAL PROPERTY QUORVEL_LIBRARIES_IN_CYCLES)
  set(reaches OFF)
  if(target IN_LIST in_cycles)
    set(reaches ON)
  else()
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET "${link}")
        quorvel_reaches_a_cycle(inner "${link}")
        if(inner)
          set(reaches ON)
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "QUORVEL_REACHES_CYCLE_${target}" ${reaches})
  set(${result} ${reaches} PARENT_SCOPE)
endfunction()

# In a sanitized tree: links the libraries named as CYCLE_LIBS to every program of the
# project that reaches one of those cycles, and to the app library, so what the shared
# libraries of a cycle leave undefined is loaded beside them.
function(quorvel_link_cycle_libraries)
  get_property(cycle_libraries GLOBAL PROPERTY QUORVEL_CYCLE_LIBRARIES)
  if(NOT cycle_libraries)
    return()
  endif()
  list(REMOVE_DUPLICATES cycle_libraries)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE" OR target STREQUAL "quorvel-app")
        quorvel_reaches_a_cycle(reaches ${target})
        if(reaches)
          target_link_libraries(${target} PRIVATE ${cycle_libraries})
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()
