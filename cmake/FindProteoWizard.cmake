# ProteoWizard's msdata library as Debian packages it (libpwiz-dev): headers under
# include/proteowizard, one libpwiz, no CMake or pkg-config file. Its Boost libraries are linked by
# libpwiz itself; their headers come from libboost-dev.
#   ProteoWizard::ProteoWizard   imported target
find_path(ProteoWizard_INCLUDE_DIR pwiz/data/msdata/MSDataFile.hpp PATH_SUFFIXES proteowizard)
find_library(ProteoWizard_LIBRARY NAMES pwiz)
find_path(ProteoWizard_BOOST_INCLUDE_DIR boost/shared_ptr.hpp)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(ProteoWizard REQUIRED_VARS ProteoWizard_LIBRARY ProteoWizard_INCLUDE_DIR ProteoWizard_BOOST_INCLUDE_DIR)
if(ProteoWizard_FOUND AND NOT TARGET ProteoWizard::ProteoWizard)
  add_library(ProteoWizard::ProteoWizard UNKNOWN IMPORTED)
  set_target_properties(ProteoWizard::ProteoWizard PROPERTIES IMPORTED_LOCATION ${ProteoWizard_LIBRARY})
  # System headers: theirs draw warnings our flags would show.
  target_include_directories(ProteoWizard::ProteoWizard SYSTEM INTERFACE ${ProteoWizard_INCLUDE_DIR} ${ProteoWizard_BOOST_INCLUDE_DIR})
endif()
mark_as_advanced(ProteoWizard_INCLUDE_DIR ProteoWizard_BOOST_INCLUDE_DIR ProteoWizard_LIBRARY)
