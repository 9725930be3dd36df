#pragma once
// Where a Windows-1251 text reaches the toolkit.
#include <QString>
#include <string>

#include "shell/cp1251.h"

inline QString QtText(const std::string& cp1251) { return QString::fromStdString(Utf8FromCp1251(cp1251)); }
