/*
 * Gives a list widget a context menu whose actions copy its lines, export the readings as CSV or
 * open plot windows. Popup enables Copy and Export only when the list has lines and places the
 * menu at the request's point, with the keyboard-or-mouse origin that the event filter noted just
 * before. Copy works on the widget's texts, Export and the live plot on the readings object; the
 * plot library is asked for each time a plot action needs it, and the live plot is made once and
 * then fed by the readings' signals for as long as its window lives.
 */
#include "app/window/ListContextMenu.h"

#include "app/program/PlotLoader.h"
#include "app/window/StatusArea.h"
#include "common/AppFilePath.h"
#include "common/MenuPopup.h"
#include "common/Prompts.h"
#include "plot/PlotPlugin.h"
#include "record/CsvExport.h"
#include "record/ListReadings.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

namespace {

const QString ExportTitle = QStringLiteral("Export CSV");

} // namespace

// Parented to the list, so this object and its menu go with it.
ListContextMenu::ListContextMenu(QListWidget &list, const ListReadings &readings, Prompts &prompts,
                                 StatusArea &status, std::function<PlotThresholds()> thresholds,
                                 const QString &folder)
    : QObject(&list)
    , m_list(list)
    , m_readings(readings)
    , m_prompts(prompts)
    , m_status(status)
    , m_thresholds(std::move(thresholds))
    , m_folder(folder)
    , m_menu(new QMenu(&list)) {
    m_menu->setObjectName(QStringLiteral("ListMenu"));
    m_copy = m_menu->addAction(QStringLiteral("Copy"), this, &ListContextMenu::Copy);
    m_export = m_menu->addAction(QStringLiteral("Export CSV…"), this, &ListContextMenu::ExportCsv);
    m_menu->addAction(QStringLiteral("Plot…"), this, &ListContextMenu::ShowPlot);
    m_menu->addAction(QStringLiteral("Open recording…"), this, &ListContextMenu::OpenRecording);

    // Several lines can be selected for copying (Shift, Ctrl, Ctrl+A).
    m_list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Right click and the Menu key both come as a context-menu request.
    m_list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_list, &QWidget::customContextMenuRequested, this, &ListContextMenu::Popup);
    // The request's signal does not say where it came from; its event does.
    m_list.installEventFilter(this);
    // Both the list and its viewport are watched: a mouse request's event arrives at the viewport,
    // a Menu key one at the list.
    m_list.viewport()->installEventFilter(this);
}

bool ListContextMenu::eventFilter(QObject *watched, QEvent *event) {
    // Filters run before the widget handles the event and emits the request signal, so Popup reads
    // the origin of the request it answers; the event itself goes on.
    if (event->type() == QEvent::ContextMenu)
        m_byKeyboard =
            static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    return QObject::eventFilter(watched, event);
}

void ListContextMenu::Popup(const QPoint &position) {
    const bool empty = m_list.count() == 0;
    m_copy->setEnabled(!empty);
    m_export->setEnabled(!empty);
    // The request's position is in viewport coordinates.
    PopupMenu(*m_menu, m_list.viewport()->mapToGlobal(position), m_byKeyboard);
}

void ListContextMenu::Copy() {
    QList<QListWidgetItem *> items = m_list.selectedItems();
    // No selection: the wildcard "*" matches every item, so the whole list is copied.
    if (items.isEmpty())
        items = m_list.findItems(QStringLiteral("*"), Qt::MatchWildcard);
    // The list's order, whatever the order of selecting.
    std::sort(items.begin(), items.end(), [this](QListWidgetItem *a, QListWidgetItem *b) {
        return m_list.row(a) < m_list.row(b);
    });
    QStringList lines;
    for (const QListWidgetItem *item : std::as_const(items))
        lines << item->text();
    // Every line ends with a newline, the last one too: lines a and b give "a\nb\n".
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void ListContextMenu::ExportCsv() {
    // A name of its own for each export, in the folder where lists are stored.
    const QString name =
        QStringLiteral("measurements-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
        QStringLiteral(".csv");
    QString path = m_prompts.SaveFileName(ExportTitle, JoinPath(m_folder, name),
                                          QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // Only a name without any extension gets .csv; "data.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // An empty error text means the file was written.
    const QString error = ::ExportCsv(path, m_readings.Readings());
    if (error.isEmpty())
        m_status.AppendFileLine(QStringLiteral("Exported to"), path);
    else
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, ExportTitle,
                             QStringLiteral("Can't write the file : ") + path + QLatin1Char('\r') +
                                 error);
}

PlotPlugin *ListContextMenu::Plugin() {
    QString error;
    PlotPlugin *plugin =
        LoadPlotPlugin(PlotLibraryPath(QCoreApplication::applicationDirPath()), &error);
    if (!plugin)
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, QStringLiteral("Plot"),
                             QStringLiteral("The plot cannot be shown: ") + error);
    return plugin;
}

void ListContextMenu::ShowPlot() {
    // The QPointer turns null once the window is destroyed, so the next call builds a new plot
    // from the readings as they are then.
    if (!m_plotWindow) {
        PlotPlugin *plugin = Plugin();
        if (!plugin)
            return;
        m_plot =
            plugin->CreateListPlot(m_readings.Readings(), m_thresholds, m_prompts, m_list.window());
        m_plotWindow = m_plot->Window();
        // Through the window, so that the connections end with it.
        connect(&m_readings, &ListReadings::ReadingAdded, m_plotWindow,
                [this](const RecordedReading &reading) { m_plot->Add(reading); });
        connect(&m_readings, &ListReadings::Cleared, m_plotWindow, [this] { m_plot->Clear(); });
    }
    m_plotWindow->show();
    m_plotWindow->raise();
    m_plotWindow->activateWindow();
}

void ListContextMenu::OpenRecording() {
    if (PlotPlugin *plugin = Plugin())
        plugin->OpenRecording(m_prompts, m_list.window());
}
