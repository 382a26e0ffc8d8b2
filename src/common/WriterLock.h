// One writer per recording, any number of readers: a writer holds a BSD lock (flock) on its own
// descriptor for as long as it writes, which closing another descriptor of the same file does
// not release; a second writer is refused, told which program holds the file.
#pragma once

#include <QString>

// Takes the writer's lock on fd, an open descriptor of the file called name. Empty when it was
// taken (or the file system keeps no locks); else why not, for the user ("name is being written
// by ampelio-cli (pid 4242)").
QString TakeWriterLock(int fd, const QString &name);
