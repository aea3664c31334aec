# Fails when a file of a core folder includes a window header: a Qt Widgets,
# Gui or PrintSupport header (by module path or by class name) or a header
# of a GUI folder (src/ui/, any gui/ folder). Such an include would compile
# in a GUI file's company and fail only at link time, if at all.
#
#   cmake -DFILE_LIST=core-files.txt -DQT_WINDOW_DIRS=dir|dir|... [-DSTAMP=file]
#         -P CheckCoreIncludes.cmake
# FILE_LIST names one file a line; QT_WINDOW_DIRS are the module include
# folders whose class headers (QWidget, QColor, ...) core must not use.
if(NOT FILE_LIST)
  message(FATAL_ERROR "FILE_LIST is not set")
endif()
string(REPLACE "|" ";" window_dirs "${QT_WINDOW_DIRS}")
file(STRINGS ${FILE_LIST} files)
set(problems "")
foreach(file IN LISTS files)
  if(file STREQUAL "")
    continue()
  endif()
  file(STRINGS ${file} lines)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(quote ${CMAKE_MATCH_1})
    set(header ${CMAKE_MATCH_2})
    set(bad FALSE)
    if(header MATCHES "^Qt(Widgets|Gui|PrintSupport|OpenGL|OpenGLWidgets|Svg|SvgWidgets)/")
      set(bad TRUE)
    elseif(quote STREQUAL "\"" AND header MATCHES "^(ui/|.*/gui/)")
      set(bad TRUE)
    elseif(quote STREQUAL "<" AND header MATCHES "^Q[A-Za-z0-9]+$")
      foreach(dir IN LISTS window_dirs)
        if(EXISTS ${dir}/${header})
          set(bad TRUE)
        endif()
      endforeach()
    endif()
    if(bad)
      string(APPEND problems "  ${file}:${line_number}: #include ${header}\n")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "A core folder includes window headers; move the file into a GUI "
                      "folder (src/ui/ or a gui/ subfolder) or drop the include:\n${problems}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
