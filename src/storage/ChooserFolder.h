// Where the file chooser opens and the CSV export starts: the folder of the program's files, as
// long as that is the program's own folder (a build tree, an unpacked folder). An installed
// program keeps its files in the hidden per-user data folder, where nobody looks for a stored
// list, and that folder may not even exist when it cannot be made: there the user's documents
// folder is used instead, else the home folder.
#pragma once

#include <QString>

// filesFolder as the program's files use it; dataFolder the per-user data folder.
QString ChooserFolder(const QString &filesFolder, const QString &dataFolder);
// ChooserFolder for this program's per-user data folder.
QString ChooserFolder(const QString &filesFolder);
// The user's documents folder when there is one, else the home folder, else the root.
QString UserDocumentsFolder();
