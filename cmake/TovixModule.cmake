# One static library per module folder; tests are QtTest programs run by CTest.
#
# Adding a module (say src/app/shell):
#   1. Put its name in TOVIX_MODULES in the top CMakeLists.txt at its place in the dependency order
#      (the name is the folder below src/). A module uses only modules listed before it; core
#      modules (TOVIX_CORE_MODULES) link no Qt Widgets.
#   2. src/app/shell/CMakeLists.txt calls tovix_add_module(tovix_shell DEPS ...); the target is
#      tovix_<last folder name> and the executable in src/app links it by itself.
#   3. Its suites go into tests/app/shell/CMakeLists.txt (found through the same list).
# Configuring fails when a listed module has no folder, when a folder under src/ with a
# CMakeLists.txt is not listed, or when one module folder sits inside another that does not come
# after it. A module may keep a lower layer of its own in a subfolder (src/AppAccountLogin/hanko,
# listed before AppAccountLogin): its files are that module's, never the outer one's. The layout
# check (tests/layout) fails on an include or a link that points down the list.

# tovix_add_module(<target> [SOURCES files...] DEPS targets... [PRIVATE_DEPS targets...])
# Without SOURCES, every .cpp/.h of the calling folder (not its subfolders) is used.
function(tovix_add_module target)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  file(RELATIVE_PATH module ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT module IN_LIST TOVIX_MODULES)
    message(FATAL_ERROR "src/${module} is not in TOVIX_MODULES (top CMakeLists.txt)")
  endif()
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(${target} STATIC ${M_SOURCES})
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_property(TARGET ${target} PROPERTY TOVIX_MODULE ${module})
  set_property(GLOBAL APPEND PROPERTY TOVIX_MODULE_TARGETS ${target})
  # A deferred call reads its arguments when it runs: put the name in now.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _tovix_record_links [[${target}]])")
endfunction()

# Every listed module has its folder, every module folder is listed, and a module inside another's
# folder comes before it in the list.
function(tovix_check_module_folders)
  foreach(module IN LISTS TOVIX_MODULES)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${module}/CMakeLists.txt)
      message(FATAL_ERROR "Module ${module} is listed in TOVIX_MODULES but src/${module}/CMakeLists.txt is missing")
    endif()
    list(FIND TOVIX_MODULES ${module} outer_rank)
    foreach(other IN LISTS TOVIX_MODULES)
      string(FIND "${other}" "${module}/" at)
      list(FIND TOVIX_MODULES ${other} inner_rank)
      if(at EQUAL 0 AND inner_rank GREATER outer_rank)
        message(FATAL_ERROR "Module ${other} sits inside module ${module} but comes after it; "
                            "list it before ${module} or give it its own folder under src/")
      endif()
    endforeach()
  endforeach()
  file(GLOB_RECURSE lists RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*/CMakeLists.txt)
  foreach(list IN LISTS lists)
    get_filename_component(folder ${list} DIRECTORY)
    if(NOT folder STREQUAL "app" AND NOT folder IN_LIST TOVIX_MODULES)
      message(FATAL_ERROR "src/${folder} has a CMakeLists.txt but is not in TOVIX_MODULES (top CMakeLists.txt)")
    endif()
  endforeach()
endfunction()

# The direct link dependencies of a target, genexes other than $<LINK_ONLY:...> left out.
function(_tovix_direct_links target out)
  set(links)
  get_target_property(type ${target} TYPE)
  set(props INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      list(APPEND props LINK_LIBRARIES)
    endif()
  endif()
  foreach(prop IN LISTS props)
    get_target_property(values ${target} ${prop})
    if(NOT values)
      continue()
    endif()
    foreach(value IN LISTS values)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" value "${value}")
      if(value MATCHES "^\\$<" OR value MATCHES "^::@")
        continue()
      endif()
      list(APPEND links ${value})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Records the links reachable from a module target, at the end of the module's folder, where the
# packages it found are still visible.
function(_tovix_record_links start)
  get_property(seen GLOBAL PROPERTY TOVIX_LINKS_SEEN)
  set(pending ${start})
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen OR NOT TARGET ${target})
      continue()
    endif()
    list(APPEND seen ${target})
    _tovix_direct_links(${target} links)
    set(entry "\"${target}\": [")
    set(sep "")
    foreach(link IN LISTS links)
      string(APPEND entry "${sep}\"${link}\"")
      set(sep ", ")
      list(APPEND pending ${link})
    endforeach()
    string(APPEND entry "]")
    set_property(GLOBAL APPEND PROPERTY TOVIX_LINK_ENTRIES "${entry}")
  endwhile()
  set_property(GLOBAL PROPERTY TOVIX_LINKS_SEEN ${seen})
endfunction()

# Writes build/tovix_modules.json: the order, the core, each module's target and the link graph
# reachable from the modules.
function(tovix_write_module_graph)
  get_property(module_targets GLOBAL PROPERTY TOVIX_MODULE_TARGETS)
  get_property(link_entries GLOBAL PROPERTY TOVIX_LINK_ENTRIES)
  set(widgets_dir "")
  get_target_property(qt_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir IN LISTS qt_dirs)
    if(dir MATCHES "/QtWidgets$")
      set(widgets_dir ${dir})
    endif()
  endforeach()
  list(TRANSFORM TOVIX_MODULES REPLACE "(.+)" "\"\\1\"" OUTPUT_VARIABLE modules)
  list(TRANSFORM TOVIX_CORE_MODULES REPLACE "(.+)" "\"\\1\"" OUTPUT_VARIABLE core)
  set(targets)
  foreach(target IN LISTS module_targets)
    get_target_property(module ${target} TOVIX_MODULE)
    list(APPEND targets "\"${target}\": \"${module}\"")
  endforeach()
  list(JOIN modules ", " modules)
  list(JOIN core ", " core)
  list(JOIN targets ", " targets)
  list(JOIN link_entries ",\n    " links)
  file(WRITE ${CMAKE_BINARY_DIR}/tovix_modules.json "{
  \"modules\": [${modules}],
  \"core\": [${core}],
  \"targets\": {${targets}},
  \"links\": {
    ${links}
  },
  \"widgets_include_dir\": \"${widgets_dir}\"
}
")
endfunction()

# tovix_add_qtest(<name> SOURCES files... LIBS targets... [TIMEOUT s] [LABELS l...])
function(tovix_add_qtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;TOVIX_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};${T_ENV}")
endfunction()
