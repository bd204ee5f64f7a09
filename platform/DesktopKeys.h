#pragma once
// The desktop's keys that Qt leaves to the program:
// - Shift+F10 and the Menu key open the focused control's context menu
//   with its first item current, so that a screen reader reads it as it
//   opens (a menu with no current item is silent until an arrow key). Qt
//   opens the Menu key's menu itself and knows nothing of Shift+F10.
// - Ctrl+Tab and Ctrl+Shift+Tab move the focus on as Tab and Shift+Tab do,
//   also out of a control that would take Tab itself.
void InstallDesktopKeys();
