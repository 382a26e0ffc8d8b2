// The measurement list's context menu (right click, or the Menu key): copy the selected lines
// (or all) as text, export the list's readings as CSV, open the live plot, open a recording in a
// plot window of its own.
#pragma once

#include "record/PlotThresholds.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ListPlot;
class ListReadings;
class PlotPlugin;
class Prompts;
class QAction;
class QListWidget;
class QMenu;
class StatusArea;

class ListContextMenu : public QObject {
    Q_OBJECT
public:
    // folder: where the CSV export starts; status: where an export says where it went.
    ListContextMenu(QListWidget &list, const ListReadings &readings, Prompts &prompts,
                    StatusArea &status, std::function<PlotThresholds()> thresholds,
                    const QString &folder);

    QMenu &Menu() { return *m_menu; }
    // The plot window once opened, else null.
    QWidget *Plot() { return m_plotWindow; }

    void Copy();
    void ExportCsv();
    void ShowPlot();
    void OpenRecording();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Popup(const QPoint &position);
    // The plot windows' library, opened on first use; null when it cannot be (said).
    PlotPlugin *Plugin();

    QListWidget &m_list;
    const ListReadings &m_readings;
    Prompts &m_prompts;
    StatusArea &m_status;
    std::function<PlotThresholds()> m_thresholds;
    const QString m_folder;
    QMenu *m_menu = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_export = nullptr;
    // The request being answered came from the keyboard (the Menu key, Shift+F10).
    bool m_byKeyboard = false;
    // A child window of the main window: it closes with it and never keeps the program alive.
    ListPlot *m_plot = nullptr;
    QPointer<QWidget> m_plotWindow;
};
