// The user's choice of the device behind each of the port entries "Com1" to "Com4", kept per
// user in a small settings file, so that a USB adapter need not be typed at every start.
#pragma once

#include <QMap>
#include <QString>

class PortAssignments {
public:
    // Reads the assignments kept in filePath. A file that is damaged, far larger than any
    // assignments, or cannot be read is ignored with one line on standard error, and replaced by
    // the next assignment; a pipe or a device under that name is neither read nor written.
    // Temporary files that an earlier run's write left beside it are removed.
    explicit PortAssignments(const QString &filePath = DefaultFile());

    // <per-user config folder>/Ampelio/ports.conf
    static QString DefaultFile();
    static constexpr int PortCount = 4;

    // The device assigned to ComN (1 to 4); empty when the entry opens its default.
    QString AssignedPath(int comNumber) const;
    // Keeps path for ComN at once; an empty path gives the entry its default back. False, with
    // ErrorString(), when the file cannot be written (the assignment then lasts for this run).
    bool Assign(int comNumber, const QString &path);
    QString ErrorString() const { return m_error; }

private:
    QString m_filePath;
    QMap<int, QString> m_paths;
    bool m_fileDamaged = false;
    QString m_error;
};
