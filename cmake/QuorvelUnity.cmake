# Unity builds: with QUORVEL_UNITY each target compiles its sources in
# batches, one translation unit a batch, so the headers every file includes
# are read once a batch instead of once a file; ./check's two builds take a
# fraction of the CPU they would.
#
# The batches are made here rather than by CMake's own unity builds: CMake
# writes each source's absolute path into its batch file, so a clone in
# another folder compiles batches whose text differs and ccache (which keys
# on that text) never reuses them. Ours name each source from the
# repository root, which every batched target has on its include path.
#
# A source whose file-local names (anonymous namespaces, statics, macros)
# clash with another source of its target is compiled alone: it is listed
# in cmake/unity-alone.txt, one path a line from the repository root. A
# source with options of its own (COMPILE_OPTIONS and the like) and a
# target whose UNITY_BUILD property is OFF are compiled file by file too.

set(QUORVEL_UNITY_BATCH 16)

function(quorvel_unity_folders dir out)
  set(folders ${dir})
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subs})
    quorvel_unity_folders(${sub} more)
    list(APPEND folders ${more})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The sources of cmake/unity-alone.txt, as absolute paths.
function(quorvel_unity_alone_list out)
  file(STRINGS ${QUORVEL_ROOT}/cmake/unity-alone.txt lines)
  set(files)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line AND NOT line MATCHES "^#")
      list(APPEND files ${QUORVEL_ROOT}/${line})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Writes a batch file only when its text changes, so that a new configure
# does not recompile what it has not changed.
function(quorvel_unity_write path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

function(quorvel_unity_target target folder alone)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  # CMAKE_UNITY_BUILD starts every target at ON; a target set OFF stays
  # file by file.
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  if(NOT sources)
    return()
  endif()

  set(kept)
  set(batch)
  set(batches)
  set(count 0)
  foreach(source ${sources})
    set(batched FALSE)
    if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
      string(FIND "${path}" "${QUORVEL_ROOT}/" at)
      if(at EQUAL 0 AND NOT path IN_LIST alone)
        set(own)
        foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES GENERATED
                         SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY)
          get_source_file_property(value ${path} DIRECTORY ${folder} ${property})
          if(value AND NOT value STREQUAL "NOTFOUND")
            list(APPEND own ${property})
          endif()
        endforeach()
        if(NOT own)
          file(RELATIVE_PATH relative ${QUORVEL_ROOT} ${path})
          list(APPEND batch ${relative})
          set(batched TRUE)
        endif()
      endif()
    endif()
    if(NOT batched)
      list(APPEND kept ${source})
    endif()
    list(LENGTH batch size)
    # A batch is kept as one entry, its members joined by '|'.
    if(size EQUAL QUORVEL_UNITY_BATCH)
      string(REPLACE ";" "|" joined "${batch}")
      list(APPEND batches "${joined}")
      set(batch)
    endif()
  endforeach()
  if(batch)
    string(REPLACE ";" "|" joined "${batch}")
    list(APPEND batches "${joined}")
  endif()

  set(dir ${CMAKE_BINARY_DIR}/unity/${target})
  file(MAKE_DIRECTORY ${dir})
  set(index 0)
  set(files)
  foreach(entry IN LISTS batches)
    string(REPLACE "|" ";" members "${entry}")
    set(text "/* the sources of ${target}, batch ${index}: written by cmake/QuorvelUnity.cmake */\n")
    foreach(member ${members})
      string(APPEND text "#include \"${member}\"\n")
    endforeach()
    quorvel_unity_write(${dir}/unity_${index}.cpp "${text}")
    list(APPEND files ${dir}/unity_${index}.cpp)
    math(EXPR index "${index} + 1")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
  if(files)
    target_include_directories(${target} PRIVATE ${QUORVEL_ROOT})
  endif()
  set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
endfunction()

function(quorvel_unity)
  # A change to the list makes the next build configure again.
  set_property(DIRECTORY ${QUORVEL_ROOT} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                         ${QUORVEL_ROOT}/cmake/unity-alone.txt)
  quorvel_unity_alone_list(alone)
  quorvel_unity_folders(${QUORVEL_ROOT} folders)
  foreach(folder ${folders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      quorvel_unity_target(${target} ${folder} "${alone}")
    endforeach()
  endforeach()
endfunction()
