# The plain C++ text conversions of the platform layer, with no Qt. The
# program's build and the standalone fuzzing build both take this list.
set(platform_text_sources TextConvert.cpp NumberText.cpp BoxText.cpp)
