# Writes the source file that holds the viewer page's style sheet, body markup and bundled
# script, with the base64 of their SHA-256 for the page's content security policy:
#   cmake -DPAGE=<page folder> -DTEMPLATE=<PageAssets.cpp.in> -DOUTPUT=<PageAssets.cpp> -P EmbedPage.cmake

# The base64 of the bytes that a hexadecimal text spells, for the page's content security policy.
function(hex_to_base64 hex result)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(text "")
  set(at 0)
  while(at LESS length)
    # Three bytes (six digits) make four letters; one or two bytes at the end make two or three,
    # padded with "=".
    string(SUBSTRING "${hex}" ${at} 6 group)
    string(LENGTH "${group}" digits)
    math(EXPR value "0x${group} << (4 * (6 - ${digits}))")
    math(EXPR letters "${digits} / 2 + 1")
    foreach(i RANGE 1 4)
      if(i GREATER letters)
        string(APPEND text "=")
      else()
        math(EXPR index "(${value} >> (24 - 6 * ${i})) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 letter)
        string(APPEND text "${letter}")
      endif()
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${PAGE}/viewer.css VIEWER_STYLE)
file(READ ${PAGE}/viewer.html VIEWER_BODY)
file(READ ${PAGE}/dist/viewer.js VIEWER_SCRIPT)
string(SHA256 style_hash "${VIEWER_STYLE}")
string(SHA256 script_hash "${VIEWER_SCRIPT}")
hex_to_base64(${style_hash} VIEWER_STYLE_HASH)
hex_to_base64(${script_hash} VIEWER_SCRIPT_HASH)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
# configure_file leaves an unchanged file as it was; the build compares times, so the output
# must be newer than the page it was made from.
file(TOUCH ${OUTPUT})
