#pragma once
// The title as the window system shows it. GUI thread only.
class QString;
class QWindow;

// Gives the window system exactly this title: an empty one stays empty and "[*]" stays as it
// stands. The toolkit alone would fill an empty title with the program's name.
void SetWindowSystemTitle(QWindow& window, const QString& title);
