# Writes a man page and its gzip copy. Either -DEXE=program (the page is what
# `program --man` prints) or -DSOURCE=file (a page as written); -DOUT=page.1.
if(DEFINED EXE)
  # A sanitizer build: leaks at exit are no reason to stop the build.
  set(ENV{ASAN_OPTIONS} detect_leaks=0)
  execute_process(COMMAND ${EXE} --man OUTPUT_FILE ${OUT}.new RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${EXE} --man failed: ${rc}")
  endif()
  file(RENAME ${OUT}.new ${OUT})
else()
  configure_file(${SOURCE} ${OUT} COPYONLY)
endif()
# -n: no name or time stamp, so the same page gives the same bytes.
execute_process(COMMAND gzip -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${OUT} failed: ${rc}")
endif()
