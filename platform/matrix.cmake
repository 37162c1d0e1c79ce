# The matrix toolkit that the embedding and superposition modules call,
# a thin layer over LAPACK. Its interface sits in embed/ with its callers.
find_package(LAPACK REQUIRED)
protkit_library(protkit_matrix
  HEADERS ../embed/matrix.h
  SOURCES matrix.cpp
  PRIVATE_LINK LAPACK::LAPACK
  REQUIRES lapack
  DESCRIPTION "protkit matrix toolkit: row-pointer matrices, eigen and singular value decompositions over LAPACK")
