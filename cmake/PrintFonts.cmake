# The fonts of the printed documents, derived from the installed IPAex fonts
# into the program's folder (tools/derive_print_fonts.py says why and how).
# Without them the program prints with the installed IPAex fonts.
set(PRINT_FONTS_DIR ${PROGRAM_DIR}/fonts)
set(PRINT_FONTS
  ${PRINT_FONTS_DIR}/hoseikyu-gothic.ttf ${PRINT_FONTS_DIR}/hoseikyu-mincho.ttf
  ${PRINT_FONTS_DIR}/LICENSE.txt ${PRINT_FONTS_DIR}/README.txt)
# An installed font by its family name, through fontconfig, else at the path
# Debian installs it to.
function(find_ipaex_font variable family debian_path)
  set(found "")
  find_program(FC_LIST fc-list)
  if(FC_LIST)
    execute_process(COMMAND ${FC_LIST} -f "%{file}\n" ${family}
                    OUTPUT_VARIABLE files ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" files "${files}")
    list(SORT files)
    foreach(file IN LISTS files)
      if(file MATCHES "\\.(ttf|otf)$" AND EXISTS "${file}")
        set(found "${file}")
        break()
      endif()
    endforeach()
  endif()
  if(NOT found AND EXISTS ${debian_path})
    set(found ${debian_path})
  endif()
  if(found)
    file(REAL_PATH "${found}" found)
  endif()
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()
find_ipaex_font(IPAEX_GOTHIC IPAexGothic /usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf)
find_ipaex_font(IPAEX_MINCHO IPAexMincho /usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf)
file(GLOB IPAEX_COPYRIGHT /usr/share/doc/fonts-ipaexfont*/copyright)
if(IPAEX_COPYRIGHT)
  list(SORT IPAEX_COPYRIGHT)
  list(GET IPAEX_COPYRIGHT 0 IPAEX_COPYRIGHT)
endif()
# A Python that has fontTools: Debian's python3-fonttools goes with
# /usr/bin/python3, which another python3 first on the path may not see.
if(NOT PRINT_FONTS_PYTHON)
  find_program(PATH_PYTHON3 python3)
  foreach(candidate /usr/bin/python3 ${PATH_PYTHON3})
    if(EXISTS ${candidate})
      execute_process(COMMAND ${candidate} -c "import fontTools"
                      RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
      if(status EQUAL 0)
        set(PRINT_FONTS_PYTHON ${candidate} CACHE FILEPATH "Python with fontTools, for the print fonts")
        break()
      endif()
    endif()
  endforeach()
endif()
if(IPAEX_GOTHIC AND IPAEX_MINCHO AND IPAEX_COPYRIGHT AND PRINT_FONTS_PYTHON)
  add_custom_command(
    OUTPUT ${PRINT_FONTS}
    COMMAND ${PRINT_FONTS_PYTHON} ${CMAKE_SOURCE_DIR}/tools/derive_print_fonts.py
            ${PRINT_FONTS_DIR} ${IPAEX_GOTHIC} ${IPAEX_MINCHO} ${IPAEX_COPYRIGHT}
    DEPENDS tools/derive_print_fonts.py ${IPAEX_GOTHIC} ${IPAEX_MINCHO} ${IPAEX_COPYRIGHT}
    COMMENT "Deriving the print fonts into ${PRINT_FONTS_DIR}"
    VERBATIM)
  add_custom_target(print_fonts ALL DEPENDS ${PRINT_FONTS})
else()
  message(WARNING "The print fonts are not made (IPAex fonts: '${IPAEX_GOTHIC}' '${IPAEX_MINCHO}', "
                  "licence: '${IPAEX_COPYRIGHT}', Python with fontTools: '${PRINT_FONTS_PYTHON}'): "
                  "install fonts-ipaexfont and python3-fonttools.  Prints then use the installed "
                  "IPAex fonts.")
endif()
