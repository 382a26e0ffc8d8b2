/*
 * Stores the measurement list after the user picks a file in the chooser. SavePath is the
 * chooser's output: cleared when the chooser opens and filled only on OK, so SaveMeasurements
 * receives "" after a cancel. Questions come in a fixed order: replace an existing file, then the
 * header, then the optional title. A failed open or write returns Failed after its message.
 */
#include "storage/MeasurementFile.h"

#include "common/PlainFile.h"
#include "common/TextFile.h"
#include "storage/FormFile.h"

#include <QDateTime>
#include <QLocale>

namespace {

const QString StoringTitle = QStringLiteral("Storing measures");

} // namespace

MeasurementFile::MeasurementFile(StorageView &view, Prompts &prompts, const QString &folder)
    : m_view(view)
    , m_prompts(prompts)
    , m_folder(folder) {}

StoreOutcome MeasurementFile::BoutonSauveClick() {
    // An empty list never opens the chooser and leaves SavePath as it was.
    if (m_view.ListLines().isEmpty()) {
        m_prompts.MessageBox(PromptIcon::Information, PromptButtons::Ok,
                             QStringLiteral("Storing the measures"),
                             QStringLiteral("The measurements list is empty."));
        return StoreOutcome::NotStored;
    }
    {
        FormFile chooser(m_prompts, SavePath, m_folder);
        m_prompts.ShowModal(chooser);
    }
    return SaveMeasurements(SavePath);
}

StoreOutcome MeasurementFile::SaveMeasurements(const QString &path) {
    if (path.isEmpty())
        return StoreOutcome::NotStored;
    QFile existing(path);
    // A file counts as existing when OpenForReading succeeds on it; otherwise no replace question
    // is asked and the write goes ahead.
    if (OpenForReading(existing)) {
        const PromptAnswer answer = m_prompts.MessageBox(
            PromptIcon::Question, PromptButtons::YesNo, StoringTitle,
            QStringLiteral("Existing file, do you really want to replace data ?"));
        // The reading handle is closed before the writer opens the same path.
        existing.close();
        if (answer != PromptAnswer::Yes)
            return StoreOutcome::NotStored;
    }

    TextFileWriter file(path);
    if (!file.Open()) {
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, StoringTitle,
                             QStringLiteral("Can't open the file : ") + path);
        return StoreOutcome::Failed;
    }
    // The header questions come only after the file opened, so a failed open asks nothing more.
    const QStringList header = HeaderLines();
    for (const QString &line : header)
        file.WriteLine(line);
    const QStringList lines = m_view.ListLines();
    for (const QString &line : lines)
        file.WriteLine(line);
    if (!file.Commit()) {
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, StoringTitle,
                             QStringLiteral("Writing error in the file : ") + path);
        return StoreOutcome::Failed;
    }
    return StoreOutcome::Stored;
}

QStringList MeasurementFile::HeaderLines() {
    const PromptAnswer wanted =
        m_prompts.MessageBox(PromptIcon::Question, PromptButtons::YesNo, StoringTitle,
                             QStringLiteral("Do you wish a file header ?"));
    if (wanted != PromptAnswer::Yes)
        return {};
    // The title is trimmed, so one made only of blanks is left out like an empty one.
    const QString title =
        m_prompts
            .InputBox(StoringTitle,
                      QStringLiteral("Title (optional) included in the file header,\rchoose "
                                     "\"Cancel\" for continuing without title."),
                      QString())
            .trimmed();
    const QDateTime now = QDateTime::currentDateTime();
    // The second line is the date in the user's short locale format, then " - " and the 24-hour
    // time, for example "14:05:09".
    QStringList header{m_view.WindowTitle(), QLocale().toString(now.date(), QLocale::ShortFormat) +
                                                 QStringLiteral(" - ") +
                                                 now.time().toString(QStringLiteral("HH:mm:ss"))};
    if (!title.isEmpty())
        header << QStringLiteral("Title : ") + title;
    // The list title comes last, directly above the list lines written next.
    header << m_view.ListTitle();
    return header;
}
