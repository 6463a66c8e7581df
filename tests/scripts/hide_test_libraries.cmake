# Read before the project's first line: the libraries only the tests link (zstd, lzma,
# bz2) cannot be found, as on a machine that has GoogleTest but not their -dev packages.
# A configure that asks for one of them with REQUIRED stops, as it would there.
function(find_library quorvel_hidden_var)
  if("${ARGN}" MATCHES "(^|;)(zstd|lzma|bz2)(;|$)")
    if("${ARGN}" MATCHES "(^|;)REQUIRED(;|$)")
      message(FATAL_ERROR "Could not find ${quorvel_hidden_var}: a test library was asked for")
    endif()
    set(${quorvel_hidden_var} "${quorvel_hidden_var}-NOTFOUND" PARENT_SCOPE)
    return()
  endif()
  _find_library(${quorvel_hidden_var} ${ARGN})
  set(${quorvel_hidden_var} "${${quorvel_hidden_var}}" PARENT_SCOPE)
endfunction()
