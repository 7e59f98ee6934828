# Unity builds: with QUORVEL_UNITY each target compiles its sources in
# batches, one translation unit a batch, so the headers every file includes
# are read once a batch instead of once a file; ./check's two builds take a
# fraction of the CPU they would.
#
# A source whose file-local names (anonymous namespaces, statics, macros)
# clash with another source of its target is compiled alone: it is listed
# in cmake/unity-alone.txt, one path a line from the repository root.
# quorvel_unity_alone() applies the list to every folder of the tree, so
# that the property reaches the targets wherever they are made.

function(quorvel_unity_folders dir out)
  set(folders ${dir})
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subs})
    quorvel_unity_folders(${sub} more)
    list(APPEND folders ${more})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

function(quorvel_unity_alone)
  file(STRINGS ${QUORVEL_ROOT}/cmake/unity-alone.txt lines)
  set(files)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line AND NOT line MATCHES "^#")
      list(APPEND files ${QUORVEL_ROOT}/${line})
    endif()
  endforeach()
  if(NOT files)
    return()
  endif()
  quorvel_unity_folders(${QUORVEL_ROOT} folders)
  set_source_files_properties(${files} DIRECTORY ${folders} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
