#pragma once
// A file as the reader's callers take it in: ReadLine while not AtEndOfFile.
#include <string>
#include <vector>

#include "shell/text_file_reader.h"

using Lines = std::vector<std::string>;

// The lines of the file at path, or the one line "<not opened>" when it cannot be opened.
inline Lines ReadAllLines(const std::string& path) {
  TextFileReader reader;
  Lines lines;
  if (!OpenTextFile(reader, path)) return {"<not opened>"};
  while (!AtEndOfFile(reader)) lines.push_back(ReadLine(reader));
  CloseTextFile(reader);
  return lines;
}
