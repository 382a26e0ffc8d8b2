// Detects a copy of the program that already runs for the same user, by a lock file in the
// user's runtime folder that the running copy holds.
#pragma once

#include <QLockFile>
#include <QString>

class SingleInstance {
public:
    // The lock lives in folder; by default the runtime folder (XDG_RUNTIME_DIR, else temp).
    explicit SingleInstance(const QString &folder = DefaultFolder());

    // True when another living process holds the lock. Otherwise this instance takes it and
    // keeps it until it ends; a lock left by a crashed copy is taken over. When no lock can be
    // made at all (the folder cannot be written) the program still runs.
    bool AnotherIsRunning();

    static QString DefaultFolder();

private:
    QLockFile m_lock;
};
