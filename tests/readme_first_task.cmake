# The file that the README's first task asks the user to write is the
# fixture of the driver case that runs the task, line for line.
#   README   the README
#   FIXTURE  tests/scripts/val2circle/first_task/trees.csv
file(READ ${README} _readme)
string(FIND "${_readme}" "### A first task" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "README: no first task")
endif()
string(SUBSTRING "${_readme}" ${_at} -1 _task)
string(FIND "${_task}" "\n\n    " _start)
if(_start EQUAL -1)
  message(FATAL_ERROR "README: the first task shows no file")
endif()
math(EXPR _start "${_start} + 2")
string(SUBSTRING "${_task}" ${_start} -1 _task)
string(FIND "${_task}" "\n\n" _end)
string(SUBSTRING "${_task}" 0 ${_end} _block)
string(REGEX REPLACE "(^|\n)    " "\\1" _block "${_block}")
file(READ ${FIXTURE} _fixture)
if(NOT "${_block}\n" STREQUAL "${_fixture}")
  message(FATAL_ERROR "README's first-task file differs from ${FIXTURE}:\n${_block}\n---\n${_fixture}")
endif()
