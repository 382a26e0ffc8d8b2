// Recordings in plot windows of their own: any file that the recorder or the command-line
// logger wrote, titled with its name, with the same tools and statistics, the count of damaged
// lines skipped, and new lines drawn as the file grows.
#pragma once

#include <QString>

class Prompts;
class QWidget;

// Asks for a recording (the chooser opens on the folder of the last one opened, else on the
// recordings folder) and opens it, a window of `owner`.
void ChooseRecording(Prompts &prompts, QWidget *owner);
// Opens the recording at path; a file that cannot be read is said in a message box.
void OpenRecordingWindow(const QString &path, Prompts &prompts, QWidget *owner);
