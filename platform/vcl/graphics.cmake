# Fonts, colours, bitmaps and the canvas over QImage/QPainter; needs no GUI application except
# for drawing and measuring text.
find_package(Qt6 REQUIRED COMPONENTS Gui)
set(CMAKE_AUTOMOC OFF)
add_library(platform_vcl_graphics STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Colors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GraphicsObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Raster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bitmaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapResources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageList.cpp)
target_link_libraries(platform_vcl_graphics PUBLIC platform_rtl Qt6::Gui)
target_precompile_headers(platform_vcl_graphics PRIVATE <QImage> <QPainter>)
# These parts need no Qt: built without the Qt precompiled header so that stays true.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Colors.cpp ${CMAKE_CURRENT_LIST_DIR}/GraphicsObjects.cpp
  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
