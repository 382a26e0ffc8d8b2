// The parameters file KV5270.PAR: the main window's entry parameters kept from one run to the
// next, ten lines read once at start-up and written once at exit, with defaults whenever the
// file cannot be read or holds anything unexpected.
#pragma once

#include "common/Prompts.h"
#include "common/SeriesSettings.h"
#include "storage/StorageView.h"

#include <QString>

class QFile;

class ParametersFile {
public:
    // path: where the file lives, KV5270.PAR in the folder of the program's files. sitePath: a
    // site's defaults for users who have no file of their own yet, or empty.
    ParametersFile(StorageView &view, Prompts &prompts, const QString &path,
                   const QString &sitePath = QString());

    // Fills the entry controls from the file (from the site's defaults while there is none),
    // or applies the defaults with their messages. Temporary files that an earlier run's write
    // left beside the file are removed first.
    void RestoParameters();
    // Writes the entry controls to the file; an earlier file stays whole when writing fails.
    void MemoParameters();
    // The defaults message, the file closed, the defaults of every control but the two check
    // boxes.
    void GetDefParameters(QFile &canal);

private:
    // Reads the file's lines into settings, line by line; false at the first line that is
    // missing or bad, settings then holding what was read before it.
    bool ReadSettings(QFile &canal, SeriesSettings &settings);
    void Critical(const QString &title, const QString &text);

    StorageView &m_view;
    Prompts &m_prompts;
    const QString m_path;
    const QString m_sitePath;
};
