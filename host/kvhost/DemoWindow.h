#pragma once
// What the windows of kvhost's programs share: plain panels, the splitter
// beside a left panel, and running or picturing a form.
#include <functional>
#include <string>

#include "paint/TkvSplitter.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"

namespace kvhost {

// A panel on the window colour with a caption, aligned in parent and freed by owner.
kv::TPanel* NewPanel(kv::TWinControl& parent, kv::TComponent* owner, const char* caption, kv::TAlign align);
// A bevelled splitter of the form, just right of left, that resizes it.
kv::TkvSplitter* NewSplitterBeside(kv::TForm& form, const kv::TControl& left);
// Handles every message waiting, painting included, without blocking.
void PumpPending();
// Draws what waits and writes a picture of the form; false when the file cannot be written.
bool WritePicture(kv::TForm& form, const std::string& path);
// The arguments of a program that shows one window, "[--window] [--png FILE]",
// from argv[2] on. False, with the usage or the failure printed and
// exitCode set, for any other argument or when --window finds no display.
bool ParseWindowArguments(int argc, char** argv, const char* program, bool& window, std::string& png,
                          int& exitCode);
// The message loop, until the form is closed, hidden or gone.
void RunUntilClosed(kv::TForm& form);

// The command line of a program that shows a window or draws pictures:
//   [--window [--png FILE] | --png-dir DIR]
// Runs window(png) on the X display (png empty: until the window is closed),
// else pictures(dir); without either option, the window when $DISPLAY opens,
// else the pictures in out/. Answers the exit code, 2 for a bad command line.
int RunWindowOrPictures(const char* program, int argc, char** argv,
                        const std::function<int(const std::string& dir)>& pictures,
                        const std::function<int(const std::string& png)>& window);

} // namespace kvhost
