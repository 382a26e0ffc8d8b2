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
    const SeriesSettings settings = m_view.Settings();
    const int port = settings.portIndex;
    file.WriteLine(m_view.WindowTitle());
    file.WriteLine(QStringLiteral("Title : Measurements parameters"));
    file.WriteLine(port >= 0 && port <= 3 ? IntegerLine(port) : QStringLiteral("0"));
    file.WriteLine(settings.delay);
    file.WriteLine(settings.count);
    file.WriteLine(settings.maximum);
    file.WriteLine(settings.minimum);
    file.WriteLine(IntegerLine(settings.maxChecked ? 1 : 0));
    file.WriteLine(IntegerLine(settings.minChecked ? 1 : 0));
    file.WriteLine(IntegerLine(settings.actionIndex));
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
    // What was read before a bad line is shown before the defaults replace it: the check boxes,
    // which have no defaults, keep it.
    SeriesSettings settings = m_view.Settings();
    const bool whole = ReadSettings(canal, settings);
    m_view.ApplySettings(settings);
    if (!whole)
        GetDefParameters(canal);
}

bool ParametersFile::ReadSettings(QFile &canal, SeriesSettings &settings) {
    LineReader reader(canal);

    const std::optional<QString> title = reader.Next();
    if (!title || !title->contains(WithoutLeadingBlanks(m_view.WindowTitle())))
        return false;
    reader.Next(); // the file's own title, not used

    const std::optional<QString> portLine = NextNumericLine(reader);
    if (!portLine) {
        Critical(ReadingTitle, QStringLiteral("Error while reading or bad format,"));
        return false;
    }
    const std::optional<int> port = LeadingInteger(*portLine, 0, 3);
    if (!port)
        return false;
    settings.portIndex = *port;

    // The delay is read under the user's locale and rounded half up, unlike the other numbers.
    const std::optional<QString> delayLine = NextNumericLine(reader);
    if (!delayLine)
        return false;
    const std::optional<qint16> delay = ToInt16(std::trunc(*TextToDouble(*delayLine) + 0.5));
    if (!delay || *delay < 1 || *delay > 65)
        return false;
    settings.delay = QString::number(*delay);

    const std::optional<QString> countLine = NextNumericLine(reader);
    const std::optional<int> count = countLine ? LeadingInteger(*countLine, 1, 9999) : std::nullopt;
    if (!count)
        return false;
    settings.count = QString::number(*count);

    // The thresholds are kept exactly as read, blanks included.
    for (QString *threshold : {&settings.maximum, &settings.minimum}) {
        const std::optional<QString> line = NextNumericLine(reader);
        if (!line)
            return false;
        *threshold = *line;
    }

    for (bool *checked : {&settings.maxChecked, &settings.minChecked}) {
        const std::optional<QString> line = NextNumericLine(reader);
        if (!line)
            return false;
        *checked = LeadingNumber(*line) != 0.0;
    }

    const std::optional<QString> action = NextNumericLine(reader);
    if (!action)
        return false;
    settings.actionIndex = LeadingNumber(*action) != 0.0 ? 1 : 0;
    return true;
}

void ParametersFile::GetDefParameters(QFile &canal) {
    Critical(ReadingTitle, QStringLiteral("Bad format of file ,\rdefault values assumed."));
    canal.close();
    // The check boxes have no defaults: they stay as they are.
    SeriesSettings defaults = m_view.Settings();
    defaults.portIndex = 0;
    defaults.delay = QStringLiteral("1");
    defaults.count = QStringLiteral("100");
    defaults.maximum = QStringLiteral("10");
    defaults.minimum = QStringLiteral("-10");
    defaults.actionIndex = 0;
    m_view.ApplySettings(defaults);
}
