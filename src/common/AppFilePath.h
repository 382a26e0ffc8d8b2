// Location of the program's own files (parameters, instrument setup, guide).
#pragma once

#include <QString>

// The program's folder, a separator unless the folder already ends with one, then name.
QString AppFilePath(const QString &name);
