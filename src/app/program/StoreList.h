// The one store of the measurement list, for the Store button and the exit alike: once the list
// is stored, it no longer counts as not stored, the recorder has nothing of it left to give back,
// and the status area says where it went.
#pragma once

#include "acquisition/AcquisitionState.h"
#include "storage/MeasurementFile.h"

class Recorder;
class StatusArea;

StoreOutcome StoreList(MeasurementFile &store, AcquisitionState &state, Recorder &recorder,
                       StatusArea &status);
