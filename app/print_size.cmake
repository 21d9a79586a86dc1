file(SIZE "${FILE}" size)
math(EXPR kib "(${size} + 1023) / 1024")
get_filename_component(name "${FILE}" NAME)
message(STATUS "${name}: ${size} bytes (${kib} KiB)")
# The x86_64 exe has a byte budget (docs/DEVELOPING.md, Footprint): a build
# that grows past it fails here rather than in a release.
if(LIMIT AND size GREATER LIMIT)
  message(FATAL_ERROR "${name} is ${size} bytes, over its limit of ${LIMIT}: see where the "
    "bytes go with a map file of the unstripped link (docs/DEVELOPING.md, Footprint)")
endif()
