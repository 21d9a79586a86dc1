# Each target sees only the headers of its own folder and of the layers it
# links: a folder's headers are published through a directory of its own in
# the build tree that links to that folder alone. An #include that crosses a
# wall against the direction app -> desktop, power, autostart -> components
# -> platform therefore finds no file, and the build says which.

# nimbrel_publish(<target> <folder> [FILES <header>...])
#   Publishes <folder> (relative to the source root) to the users of <target>
#   as "<folder>/...". With FILES, only those headers of the folder are seen,
#   so a folder's sub-folders (a backend under platform/) stay private.
function(nimbrel_publish target folder)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/published/${target})
  set(link ${root}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(ARG_FILES)
    file(MAKE_DIRECTORY ${link})
    foreach(header IN LISTS ARG_FILES)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${link}/${header} SYMBOLIC)
    endforeach()
  else()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
