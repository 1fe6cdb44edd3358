# The record is a file of its own, not the link found beside it, and the
# link still points at the user's file.
if(IS_SYMLINK ${WORK}/work-files.txt OR NOT EXISTS ${WORK}/work-files.txt)
  message(FATAL_ERROR "between.cmake: the record is a link or missing")
endif()
if(NOT IS_SYMLINK ${WORK}/work-files.txt.new)
  message(FATAL_ERROR "between.cmake: the link beside the record was replaced")
endif()
file(SHA256 ${WORK}/mine.txt _mine)
file(SHA256 ${CASE}/mine.txt _given)
if(NOT _mine STREQUAL _given)
  message(FATAL_ERROR "between.cmake: the user's file changed")
endif()
