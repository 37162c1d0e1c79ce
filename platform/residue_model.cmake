# The residue model the surface modules work on, and its loader from a
# structure read by structfile.
set(protkit_residues_sources residue_model.cpp)
set(protkit_residues_links)
if(EXISTS ${PROJECT_SOURCE_DIR}/structfile/CMakeLists.txt)
  list(APPEND protkit_residues_sources residue_model_loader.cpp)
  set(protkit_residues_links structfile)
endif()
protkit_library(protkit_residues
  HEADERS residue_model.h
  SOURCES ${protkit_residues_sources}
  LINK ${protkit_residues_links}
  REQUIRES ${protkit_residues_links}
  DESCRIPTION "protkit residue model: residues and atoms for the surface modules")
