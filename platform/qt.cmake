# The Qt side of the platform layer: application object, boxes, controls, chart.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
find_package(QCustomPlotQt6 REQUIRED)

add_library(platform_qt STATIC
  Application.cpp
  MessageBoxes.cpp
  Controls.cpp
  Chart.cpp
  ChartView.cpp
  ChartReadout.cpp
  ChartMenu.cpp
  ChartExport.cpp
  Marks.cpp
  Series.cpp
  SeriesStorage.cpp
  SeriesGraph.cpp
  Background.cpp
  KeptInput.cpp
  Accessible.cpp
  FieldAccessible.cpp
  DesktopKeys.cpp
  WholeFile.cpp
  Termination.cpp
  PointsExport.cpp
  Clipboard.cpp
  HelpWindow.cpp
  QtInternals.cpp
  DigitsDelegate.cpp
)
set_target_properties(platform_qt PROPERTIES AUTOMOC ON)
# Compiled once, and used by the windows too (ui/CMakeLists.txt).
target_precompile_headers(platform_qt PRIVATE <qcustomplot.h>)
target_include_directories(platform_qt PUBLIC ${CMAKE_BINARY_DIR}/layers/platform)
target_link_libraries(platform_qt PUBLIC platform_text Qt6::Widgets QCustomPlotQt6::QCustomPlotQt6)

# The fonts the window is laid out with, built into the program from the
# distribution's font package with its licence, so that the layout does
# not depend on the fonts of the machine it runs on.
find_file(LIBERATION_SANS_REGULAR LiberationSans-Regular.ttf
  PATHS /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH REQUIRED)
find_file(LIBERATION_COPYRIGHT copyright PATHS /usr/share/doc/fonts-liberation NO_DEFAULT_PATH REQUIRED)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/fonts.qrc CONTENT [[
<RCC>
  <qresource prefix="/fonts">
    <file alias="LiberationSans-Regular.ttf">${LIBERATION_SANS_REGULAR}</file>
    <file alias="LICENSE">${LIBERATION_COPYRIGHT}</file>
  </qresource>
</RCC>
]])
qt_add_resources(font_resources ${CMAKE_CURRENT_BINARY_DIR}/fonts.qrc)
target_sources(platform_qt PRIVATE ${font_resources})
