// Location of the program's own files (parameters, instrument setup).
#pragma once

#include <QString>

// The folder of the program's own files: programFolder when the user may write there (a build
// tree, an unpacked folder), else dataFolder (an installed program), created when first needed.
QString ProgramFilesFolder(const QString &programFolder, const QString &dataFolder);
// ProgramFilesFolder for this program: its executable's folder, else the per-user data folder.
QString AppFolder();
// folder, a separator unless the folder already ends with one, then name.
QString JoinPath(const QString &folder, const QString &name);
// AppFolder joined with name.
QString AppFilePath(const QString &name);
// A file name beside an installed program, whose files are kept per user: where a site keeps
// that file's defaults for users who have none yet. Empty when the files are kept beside the
// program anyway.
QString SiteFilePath(const QString &name);
