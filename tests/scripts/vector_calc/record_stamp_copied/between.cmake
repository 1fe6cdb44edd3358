# The user's file takes the size and the modification time of the work file
# "temp1.tmp" and is copied over it in place: a moment later, as a user
# would, so that the change time differs on every clock.
execute_process(COMMAND sleep 0.1)
execute_process(COMMAND touch -r temp1.tmp mine.txt WORKING_DIRECTORY ${WORK} RESULT_VARIABLE _touched)
execute_process(COMMAND cp -p mine.txt temp1.tmp WORKING_DIRECTORY ${WORK} RESULT_VARIABLE _copied)
if(NOT _touched EQUAL 0 OR NOT _copied EQUAL 0)
  message(FATAL_ERROR "between.cmake: touch -r or cp -p failed")
endif()
