#include "panel/InstrumentSetupFile.h"

#include "common/NumberText.h"
#include "common/PlainFile.h"
#include "common/Prompts.h"
#include "common/TextFile.h"

#include <QFile>
#include <QStringList>

namespace {

const QString AccessFailed = QStringLiteral("Can't access to the instrument state file");
const QString RestoreTitle = QStringLiteral("Restoring");
// Manual ranges are 1 to 10; a range code above 10 means autoranging.
constexpr int MaxManualRange = 10;

// Position of the first character from "from" on that is not a blank.
qsizetype LeadingBlanks(const QString &text, qsizetype from) {
    while (from < text.size() && text.at(from) == QLatin1Char(' '))
        ++from;
    return from;
}

// Reads a file item by item: an item ends at a comma or at the end of a line, and its leading
// blanks are skipped. Reading past the end, or a line beyond any setup's, is an error that stays
// remembered.
class ItemReader {
public:
    explicit ItemReader(QFile &file)
        : m_lines(file) {}

    bool Failed() const { return m_failed; }

    QString Next() {
        if (!m_lineOpen) {
            const std::optional<QString> line = m_lines.Next();
            if (!line) {
                m_failed = true;
                return QString();
            }
            m_line = *line;
            while (m_line.endsWith(QLatin1Char('\r')))
                m_line.chop(1);
            m_position = 0;
            m_lineOpen = true;
        }
        m_position = LeadingBlanks(m_line, m_position);
        const qsizetype comma = m_line.indexOf(QLatin1Char(','), m_position);
        const qsizetype end = comma < 0 ? m_line.size() : comma;
        const QString item = m_line.mid(m_position, end - m_position);
        m_position = end + 1;
        // After a comma the line goes on with the next item.
        m_lineOpen = comma >= 0;
        return item;
    }

private:
    LineReader m_lines;
    QString m_line;
    qsizetype m_position = 0;
    bool m_lineOpen = false;
    bool m_failed = false;
};

QStringList SetupLines(const QString &panelTitle, const InstrumentCodes &codes) {
    const bool autoranging = codes.RangeCode > 10;
    QString rangeKind = QStringLiteral("AN(MANUEL)");
    if (autoranging)
        rangeKind = QStringLiteral("AY(AUTO)");
    else if (codes.HasFixedRange())
        rangeKind = QStringLiteral("FIXED");
    const int rangeNumber = autoranging ? codes.RangeCode - 10 : codes.RangeCode;
    return {panelTitle, codes.FunctionName(),         codes.ModeName(),
            rangeKind,  QString::number(rangeNumber), codes.BeepName()};
}

} // namespace

InstrumentSetupFile::InstrumentSetupFile(const QString &path, const InstrumentCodes &codes,
                                         Prompts &prompts)
    : m_path(path)
    , m_codes(codes)
    , m_prompts(prompts) {
    // Made once, at start-up: what a save cut short left behind goes.
    RemoveLeftoverTemporaries(m_path);
}

void InstrumentSetupFile::SaveInstrumentSetup(const QString &panelTitle) {
    if (m_codes.FunctionName().isEmpty())
        return;
    TextFileWriter file(m_path);
    bool saved = file.Open();
    if (saved) {
        for (const QString &line : SetupLines(panelTitle, m_codes))
            file.WriteLine(line);
        saved = file.Commit();
    }
    if (!saved) {
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                             QStringLiteral("Storing instrument state"), AccessFailed);
    }
}

void InstrumentSetupFile::RestoreInstrumentSetup(const QString &panelTitle, CommandSender &panel) {
    QFile file(m_path);
    if (!OpenForReading(file)) {
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, RestoreTitle, AccessFailed);
        return;
    }
    ItemReader items(file);
    if (!items.Next().contains(panelTitle.mid(LeadingBlanks(panelTitle, 0)))) {
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, RestoreTitle,
                             QStringLiteral("Bad format of file ,"));
        return;
    }
    // Items 2 to 5 must all be there and not empty, else the restore ends quietly.
    QStringList stored;
    for (int k = 0; k < 4; ++k) {
        stored << items.Next();
        if (items.Failed() || stored.last().isEmpty())
            return;
    }
    const QString &function = stored.at(0);
    const QString &mode = stored.at(1);
    const QString &rangeKind = stored.at(2);
    // A range beyond 16 bits comes from no save: the restore ends quietly.
    const std::optional<qint16> range = ToInt16(LeadingNumber(stored.at(3)));
    if (!range)
        return;
    const QString rangeCommand = rangeKind.left(2);
    const QString question = QStringLiteral("State stored : ") + function + QStringLiteral(", ") +
                             mode + QStringLiteral(", ") + rangeKind + QLatin1Char('\r') +
                             QStringLiteral("Do you wish to resume ?");
    if (m_prompts.MessageBox(PromptIcon::Question, PromptButtons::YesNo, RestoreTitle, question) ==
        PromptAnswer::No)
        return;

    panel.SendCommand(function.left(2));
    if (mode != QLatin1String("NoMode"))
        panel.SendCommand(mode.left(2));
    if (rangeCommand == QLatin1String("AN")) {
        panel.SendCommand(rangeCommand);
        // The count is fixed from the range the instrument reports after "AN". A stored range
        // beyond the instrument's ten is none it was in (0 is what a failed range query
        // leaves): no step, where stepping towards it could send thousands of commands.
        const bool known = *range >= 1 && *range <= MaxManualRange;
        const int difference = known ? *range - m_codes.RangeCode : 0;
        const QString step = difference > 0 ? QStringLiteral("R+") : QStringLiteral("R-");
        for (int k = 0; k < qAbs(difference); ++k)
            panel.SendCommand(step);
    } else if (rangeCommand == QLatin1String("AY")) {
        panel.SendCommand(rangeCommand);
    }
    const QString beep = items.Next();
    if (!items.Failed() && !beep.isEmpty())
        panel.SendCommand(beep.left(2));
}
