#pragma once
// What screen readers are told of the window and the chart beyond Qt's own.
void InstallAccessibility();
