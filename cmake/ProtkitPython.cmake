# Whether the Python module can be built: pybind11, the Python headers and
# NumPy for one interpreter. Sets PROTKIT_PYTHON_AVAILABLE and, when it is
# TRUE, the Python3:: targets and PROTKIT_PYBIND11_INCLUDE.
#
# Without a Python3_EXECUTABLE of the caller's, the interpreter is the first
# python3 that imports numpy: the one on the PATH, else /usr/bin/python3,
# for which Debian's python3-numpy is installed (a python3 of its own
# earlier on the PATH, as pyenv gives, may lack it).
set(PROTKIT_PYTHON_AVAILABLE FALSE)
if(NOT Python3_EXECUTABLE)
  find_program(PROTKIT_PATH_PYTHON3 python3)
  foreach(candidate ${PROTKIT_PATH_PYTHON3} /usr/bin/python3)
    if(EXISTS "${candidate}")
      execute_process(COMMAND "${candidate}" -c "import numpy"
                      RESULT_VARIABLE has_numpy OUTPUT_QUIET ERROR_QUIET)
      if(has_numpy EQUAL 0)
        set(Python3_EXECUTABLE "${candidate}" CACHE FILEPATH "The Python interpreter of the module")
        break()
      endif()
    endif()
  endforeach()
endif()
find_package(Python3 COMPONENTS Interpreter Development.Module NumPy QUIET)
find_path(PROTKIT_PYBIND11_INCLUDE pybind11/pybind11.h)
if(Python3_FOUND AND Python3_NumPy_FOUND AND PROTKIT_PYBIND11_INCLUDE)
  set(PROTKIT_PYTHON_AVAILABLE TRUE)
endif()
