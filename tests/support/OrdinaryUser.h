// Permission checks as an ordinary user meets them, for tests that may run as root (CI does):
// root may read and write everywhere, so while this lives a root process acts as "nobody". It
// changes nothing for an ordinary user.
#pragma once

#include <QtGlobal>

#include <unistd.h>

class AsOrdinaryUser {
public:
    enum class Acts {
        // Only the checks that follow the real user (access(), QFileInfo::isWritable).
        InChecks,
        // Every file operation as well (the effective user).
        InEverything,
    };

    explicit AsOrdinaryUser(Acts acts)
        : m_changed(::getuid() == 0 &&
                    ::setresuid(Nobody, acts == Acts::InEverything ? Nobody : -1, -1) == 0) {}
    ~AsOrdinaryUser() {
        // The saved user is still root, which lets it come back.
        if (m_changed && ::setresuid(0, 0, -1) != 0)
            qFatal("cannot become root again");
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    const bool m_changed;
};
