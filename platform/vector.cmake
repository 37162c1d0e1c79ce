# Norm and Distance, the vector functions the sphere tessellation calls.
protkit_library(protkit_vector
  HEADERS vector.h
  SOURCES vector.cpp
  DESCRIPTION "protkit vector helpers: Norm and Distance")
