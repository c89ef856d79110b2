# Writes the Linux windows' icons (assets/icon, PNG) into a source file as byte arrays.
set(NLETTER_WINDOW_ICON_SIZES 16 24 32 48 64 128)
set(icons_source ${CMAKE_BINARY_DIR}/generated/window_icons.cpp)
set(arrays "")
set(table "")
foreach(size ${NLETTER_WINDOW_ICON_SIZES})
  set(png ${CMAKE_SOURCE_DIR}/assets/icon/nletter-${size}.png)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
  file(READ ${png} bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "const unsigned char icon${size}[] = {${bytes}};\n")
  string(APPEND table "    {icon${size}, sizeof icon${size}},\n")
endforeach()
file(CONFIGURE OUTPUT ${icons_source} CONTENT
"// Made by cmake/window_icons.cmake from assets/icon.
#include \"dialogs/window_icons.h\"

namespace {
@arrays@}  // namespace

const WindowIcon kWindowIcons[kWindowIconCount] = {
@table@};
" @ONLY)
