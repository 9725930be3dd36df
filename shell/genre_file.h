#pragma once
#include <string>

// The genre list file in the working directory, as Windows-1251 bytes ("стили.txt").
std::string GenreFileName();

// Appends one GenreListView row per line of the genre file, in file order, each with the plain
// star. A missing or unreadable file leaves the list empty.
void LoadGenreFile();
