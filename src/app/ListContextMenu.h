// The measurement list's context menu (right click, or the Menu key): copy the selected lines
// (or all) as text, export the list's readings as CSV, open the live plot.
#pragma once

#include "PlotWindow.h"

#include <QObject>

#include <functional>

class ListReadings;
class Prompts;
class QAction;
class QListWidget;
class QMenu;

class ListContextMenu : public QObject {
    Q_OBJECT
public:
    // folder: where the CSV export starts.
    ListContextMenu(QListWidget &list, const ListReadings &readings, Prompts &prompts,
                    std::function<PlotThresholds()> thresholds, const QString &folder);

    QMenu &Menu() { return *m_menu; }
    // The plot window once opened, else null.
    PlotWindow *Plot() { return m_plot; }

    void Copy();
    void ExportCsv();
    void ShowPlot();

private:
    void Popup(const QPoint &position);

    QListWidget &m_list;
    const ListReadings &m_readings;
    Prompts &m_prompts;
    std::function<PlotThresholds()> m_thresholds;
    const QString m_folder;
    QMenu *m_menu = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_export = nullptr;
    // A child window of the main window: it closes with it and never keeps the program alive.
    PlotWindow *m_plot = nullptr;
};
