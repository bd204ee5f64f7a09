#pragma once
// The small text rules of the boxes. Plain C++, no Qt.
#include <string>

// A fault's message as the error box shows it: a "." is appended when the last
// byte compares greater than '.'.
std::string ErrorBoxText(const std::string& message);

// The application title from the executable's path: the file name cut at
// the first ".", every character after the first in lower case, at most 255.
std::string ApplicationTitle(const std::string& executablePath);
