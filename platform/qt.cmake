# The Qt side of the platform layer: application object, boxes, controls, chart.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
find_package(QCustomPlotQt6 REQUIRED)

add_library(platform_qt STATIC
  Application.cpp
  MessageBoxes.cpp
  Controls.cpp
  Chart.cpp
  Background.cpp
  Samples.cpp
)
set_target_properties(platform_qt PROPERTIES AUTOMOC ON)
target_include_directories(platform_qt PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(platform_qt PUBLIC platform_text Qt6::Widgets QCustomPlotQt6::QCustomPlotQt6)
