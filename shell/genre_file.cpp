/*
 * Streams the genre file through a TextFileReader straight onto the end of the list, without
 * collecting the lines first.
 */
#include "shell/genre_file.h"

#include "shell/cp1251.h"
#include "shell/text_file_reader.h"
#include "shell/window.h"

std::string GenreFileName() { return Cp1251("стили.txt"); }

void LoadGenreFile() {
  TextFileReader reader;
  if (!OpenTextFile(reader, GenreFileName())) return;
  while (!AtEndOfFile(reader)) InsertRow(GenreListView, -1, ReadLine(reader), PlainStarIcon);
  CloseTextFile(reader);
}
