# The file that the README's first task asks the user to write is the
# fixture of the driver case that runs the task, line for line, and what the
# README says the window makes is what that case's result holds: the number
# of sides of each polygon and the angle between its nodes.
#   README   the README
#   FIXTURE  tests/scripts/val2circle/first_task/trees.csv
#   RESULT   tests/scripts/val2circle/first_task/expected/crowns.csv
file(READ ${README} _readme)
string(FIND "${_readme}" "## A first task" _at)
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

# The polygons of the result: the node count of every figure (the field
# under "NodeNum" in the header).
# The file is Shift_JIS: only its ASCII lines are taken, the header and
# the figures.
file(STRINGS ${RESULT} _header REGEX "NodeNum")
string(REPLACE "," ";" _header "${_header}")
list(FIND _header "NodeNum" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "${RESULT}: no NodeNum in the header")
endif()
file(STRINGS ${RESULT} _figures REGEX ",(polygon|point),")
set(_nodes "")
foreach(_f ${_figures})
  string(REPLACE "," ";" _f "${_f}")
  list(GET _f ${_at} _n)
  string(STRIP "${_n}" _n)
  list(APPEND _nodes ${_n})
endforeach()
list(LENGTH _figures _count)
list(REMOVE_DUPLICATES _nodes)
list(LENGTH _nodes _kinds)
if(NOT _count EQUAL 2 OR NOT _kinds EQUAL 1)
  message(FATAL_ERROR "${RESULT}: expected two polygons of one node count, found ${_count} with ${_nodes}")
endif()
# The nodes lie evenly round the circle: 360 / nodes degrees apart, to one
# decimal.
math(EXPR _tenths "(36000 / ${_nodes} + 5) / 10")
math(EXPR _whole "${_tenths} / 10")
math(EXPR _tenth "${_tenths} % 10")
# The task's text up to the next section, its lines joined.
string(FIND "${_readme}" "## A first task" _at)
string(SUBSTRING "${_readme}" ${_at} -1 _section)
string(FIND "${_section}" "\n## " _end)
string(SUBSTRING "${_section}" 0 ${_end} _section)
string(REGEX REPLACE "[ \n]+" " " _section "${_section}")
foreach(_said "two polygons of ${_nodes} sides" "${_whole}.${_tenth} degrees apart")
  string(FIND "${_section}" "${_said}" _found)
  if(_found EQUAL -1)
    message(FATAL_ERROR "README's first task does not say \"${_said}\", which is what ${RESULT} holds")
  endif()
endforeach()
