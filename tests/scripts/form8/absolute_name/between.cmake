# The second run's script: full.txt with the folder's full path in place of
# %FOLDER%.
file(REAL_PATH ${WORK} _real)
file(READ ${WORK}/full.txt _script)
string(REPLACE "%FOLDER%" "${_real}" _script "${_script}")
file(WRITE ${WORK}/script.txt "${_script}")
