#include "storage/ParametersFile.h"

#include "common/LeadingBlanks.h"
#include "common/NumberText.h"
#include "common/PlainFile.h"
#include "common/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace {

const QString ReadingTitle = QStringLiteral("Reading parameters");
const QString StoringTitle = QStringLiteral("Storing parameters");
const QString CantOpen = QStringLiteral("Can't open the file.");

// An integer line: a blank (a minus sign for a negative number), the digits, a blank.
QString IntegerLine(int value) {
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) +
           QString::number(std::abs(value)) + QLatin1Char(' ');
}

// The next line when it was read and is numeric under the user's locale.
std::optional<QString> NextNumericLine(LineReader &reader) {
    std::optional<QString> line = reader.Next();
    if (line && !IsNumericText(*line))
        return std::nullopt;
    return line;
}

// The leading number of a line as a 16-bit integer within [low, high].
std::optional<int> LeadingInteger(const QString &line, int low, int high) {
    const std::optional<qint16> value = ToInt16(LeadingNumber(line));
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return *value;
}

} // namespace

ParametersFile::ParametersFile(StorageView &view, Prompts &prompts, const QString &path,
                               const QString &sitePath)
    : m_view(view)
    , m_prompts(prompts)
    , m_path(path)
    , m_sitePath(sitePath) {}

void ParametersFile::Critical(const QString &title, const QString &text) {
    m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, title, text);
}

void ParametersFile::MemoParameters() {
    TextFileWriter file(m_path);
    if (!file.Open()) {
        Critical(StoringTitle, CantOpen);
        return;
    }
    const int port = m_view.PortIndex();
    file.WriteLine(m_view.WindowTitle());
    file.WriteLine(QStringLiteral("Title : Measurements parameters"));
    file.WriteLine(port >= 0 && port <= 3 ? IntegerLine(port) : QStringLiteral("0"));
    file.WriteLine(m_view.EntryText(EntryBox::Delay));
    file.WriteLine(m_view.EntryText(EntryBox::Count));
    file.WriteLine(m_view.EntryText(EntryBox::Max));
    file.WriteLine(m_view.EntryText(EntryBox::Min));
    file.WriteLine(IntegerLine(m_view.MaxThresholdChecked() ? 1 : 0));
    file.WriteLine(IntegerLine(m_view.MinThresholdChecked() ? 1 : 0));
    file.WriteLine(IntegerLine(m_view.ActionIndex()));
    if (!file.Commit())
        Critical(StoringTitle, QStringLiteral("Error while updating."));
}

void ParametersFile::RestoParameters() {
    // A run ended while writing the file (killed, power cut) left its temporary file beside it.
    RemoveLeftoverTemporaries(m_path);
    QFile canal(m_sitePath.isEmpty() || QFileInfo::exists(m_path) ? m_path : m_sitePath);
    if (!OpenForReading(canal)) {
        Critical(ReadingTitle, CantOpen);
        GetDefParameters(canal);
        return;
    }
    LineReader reader(canal);

    const std::optional<QString> title = reader.Next();
    if (!title || !title->contains(WithoutLeadingBlanks(m_view.WindowTitle())))
        return GetDefParameters(canal);
    reader.Next(); // the file's own title, not used

    const std::optional<QString> portLine = NextNumericLine(reader);
    if (!portLine) {
        Critical(ReadingTitle, QStringLiteral("Error while reading or bad format,"));
        return GetDefParameters(canal);
    }
    const std::optional<int> port = LeadingInteger(*portLine, 0, 3);
    if (!port)
        return GetDefParameters(canal);
    m_view.SetPortIndex(*port);

    // The delay is read under the user's locale and rounded half up, unlike the other numbers.
    const std::optional<QString> delayLine = NextNumericLine(reader);
    if (!delayLine)
        return GetDefParameters(canal);
    const std::optional<qint16> delay = ToInt16(std::trunc(*TextToDouble(*delayLine) + 0.5));
    if (!delay || *delay < 1 || *delay > 65)
        return GetDefParameters(canal);
    m_view.SetEntryText(EntryBox::Delay, QString::number(*delay));

    const std::optional<QString> countLine = NextNumericLine(reader);
    const std::optional<int> count = countLine ? LeadingInteger(*countLine, 1, 9999) : std::nullopt;
    if (!count)
        return GetDefParameters(canal);
    m_view.SetEntryText(EntryBox::Count, QString::number(*count));

    // The thresholds are kept exactly as read, blanks included.
    for (const EntryBox box : {EntryBox::Max, EntryBox::Min}) {
        const std::optional<QString> threshold = NextNumericLine(reader);
        if (!threshold)
            return GetDefParameters(canal);
        m_view.SetEntryText(box, *threshold);
    }

    const std::optional<QString> maxChecked = NextNumericLine(reader);
    if (!maxChecked)
        return GetDefParameters(canal);
    m_view.SetMaxThresholdChecked(LeadingNumber(*maxChecked) != 0.0);
    const std::optional<QString> minChecked = NextNumericLine(reader);
    if (!minChecked)
        return GetDefParameters(canal);
    m_view.SetMinThresholdChecked(LeadingNumber(*minChecked) != 0.0);

    const std::optional<QString> action = NextNumericLine(reader);
    if (!action)
        return GetDefParameters(canal);
    m_view.SetActionIndex(LeadingNumber(*action) != 0.0 ? 1 : 0);
}

void ParametersFile::GetDefParameters(QFile &canal) {
    Critical(ReadingTitle, QStringLiteral("Bad format of file ,\rdefault values assumed."));
    canal.close();
    m_view.SetPortIndex(0);
    m_view.SetEntryText(EntryBox::Delay, QStringLiteral("1"));
    m_view.SetEntryText(EntryBox::Count, QStringLiteral("100"));
    m_view.SetEntryText(EntryBox::Max, QStringLiteral("10"));
    m_view.SetEntryText(EntryBox::Min, QStringLiteral("-10"));
    m_view.SetActionIndex(0);
}
