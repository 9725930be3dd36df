#pragma once
// Turns a station's playlist link into the stream URL the player opens. Downloads the link into
// "Temp.pls" in the working directory (left there afterwards) and reads it through the shared
// TextFileReader, so it must not run while another text file is open. Blocks until the download
// and the scan are over; call it from the event loop's thread.
#include <string>

// The first line of the playlist that holds "File" (case-sensitive, anywhere in the line) gives
// the result: "http" followed by the line from behind its first "http" up to its first "~" or its
// end. So a usable line gives its URL unchanged, and one without a usable URL gives "http" alone.
// Empty when the download fails, the file cannot be opened, or no line holds "File".
std::string ResolveStreamUrl(const std::string& link);
