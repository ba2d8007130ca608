# FindRDKit: RDKit's C++ libraries as the imported target RDKit::RDKit.
# Debian's librdkit-dev ships headers and libraries but no CMake package file, so the headers
# and the few libraries the structure layer uses are found here; a package file, where one is
# installed, is taken first.
find_package(RDKit CONFIG QUIET)
if(TARGET RDKit::SmilesParse)
  if(NOT TARGET RDKit::RDKit)
    add_library(RDKit::RDKit INTERFACE IMPORTED)
    target_link_libraries(RDKit::RDKit INTERFACE RDKit::SmilesParse RDKit::FileParsers RDKit::SubstructMatch
                                                 RDKit::GraphMol RDKit::RDGeneral)
  endif()
  set(RDKit_FOUND TRUE)
  return()
endif()

find_path(RDKit_INCLUDE_DIR GraphMol/ROMol.h PATH_SUFFIXES rdkit)
# RDKit's headers include Boost's (graph, iostreams, smart pointers): headers only.
find_path(RDKit_BOOST_INCLUDE_DIR boost/graph/adjacency_list.hpp)
set(_rdkit_components SmilesParse FileParsers SubstructMatch GraphMol RDGeneral)
set(_rdkit_libraries)
set(_rdkit_vars RDKit_INCLUDE_DIR RDKit_BOOST_INCLUDE_DIR)
foreach(c ${_rdkit_components})
  find_library(RDKit_${c}_LIBRARY NAMES RDKit${c})
  list(APPEND _rdkit_libraries ${RDKit_${c}_LIBRARY})
  list(APPEND _rdkit_vars RDKit_${c}_LIBRARY)
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RDKit REQUIRED_VARS ${_rdkit_vars})

if(RDKit_FOUND AND NOT TARGET RDKit::RDKit)
  add_library(RDKit::RDKit INTERFACE IMPORTED)
  # Imported include folders are system folders: RDKit's headers stay out of our warnings.
  set_target_properties(RDKit::RDKit PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${RDKit_INCLUDE_DIR};${RDKit_BOOST_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${_rdkit_libraries}")
endif()
